#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class ResultsTable;

// The field names of the report pipelines and how a field's text becomes the
// value handed to the report engine. No widgets: the report host asks these
// rules for every value, the tests ask them directly.
class ReportFields final
{
public:
    // "Cabecalho": ten fields, by position.
    static const QStringList &headerFieldNames();
    // "Detalhes": sixteen fields, by position; positions 0 to 14 are the
    // results-table columns, 15 the chart picture.
    static const QStringList &detailFieldNames();
    static const QString &chartPictureFieldName();

    // Position of a header field (exact, case-sensitive match), or -1.
    static int headerPosition(const QString &fieldName);
    // Results-table column of a detail field, or -1 (the picture field has
    // no column).
    static int detailColumn(const QString &fieldName);
    // 0, 1, 2 for the status fields of X, Y, Z; -1 for any other name.
    static int statusAxis(const QString &fieldName);

    // Whether a header value is handed over as a number: the name's 13th
    // character is X, Y or Z.
    static bool isHeaderNumber(const QString &fieldName);
    // Whether a detail value is handed over as a number: the name's 2nd or
    // 3rd character is X, Y or Z.
    static bool isDetailNumber(const QString &fieldName);

    // The value of a field whose text is text: for a numeric field a
    // non-empty text that converts becomes a double, an empty text stays
    // empty text and a text that does not convert stays text; any other
    // field's value is its text. Never raises.
    static QVariant convert(const QString &text, bool numeric);

    // The header value of fieldName; source gives the current text of the
    // field at a position. A name of no header field gives empty text.
    static QVariant headerValue(const QString &fieldName, const std::function<QString(int position)> &source);
    // The detail value of fieldName in table row row. A name of no detail
    // column gives empty text.
    static QVariant detailValue(const QString &fieldName, const ResultsTable &table, int row);

    // The colour of a status text: green for exactly "OK", red otherwise.
    static QRgb statusColor(const QString &statusText);
};
