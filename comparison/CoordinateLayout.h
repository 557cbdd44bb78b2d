#pragma once

// Where the fields of a point line sit in one kind of coordinate file, for
// one of the two readers. Positions count bytes from 1; a field is cut from
// its first character for its length.
class CoordinateLayout final
{
public:
    enum Field { Name, Y, X, Z, Description, FieldCount };

    struct Span
    {
        int first = 1;  // 1-based position of the field's first character
        int length = 0; // characters
    };

    // The file-type entries of the open dialog, by their 1-based index.
    enum Kind { Coordinates = 1, Traverse = 2, Radiation = 3 };

    // Layouts of the reference reader and of the survey reader for the entry
    // picked in the open dialog (1 ".coo", 2 ".pol", 3 ".irr"); any other
    // index reads as coordinates.
    static CoordinateLayout reference(int filterIndex);
    static CoordinateLayout survey(int filterIndex);

    Kind kind() const { return m_kind; }
    Span span(Field f) const { return m_spans[f]; }
    // Lines at the top of the file that carry no point (7 in traverse files).
    int headerLines() const { return m_kind == Traverse ? 7 : 0; }

private:
    CoordinateLayout(Kind kind, bool survey);

    Kind m_kind;
    Span m_spans[FieldCount];
};
