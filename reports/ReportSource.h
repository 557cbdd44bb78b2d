#pragma once

#include <QString>

class QImage;
class ResultsTable;

// What the report host reads of the program while a report runs: the texts
// of the main window's fields, the results table and the open chart's
// picture. The main window answers it; the host never sees a window.
class ReportSource
{
public:
    virtual ~ReportSource() = default;

    // The main window's fields that the header record shows, as typed.
    enum class Field { Client, Work, Stretch, ReferencePath, SurveyPath, ToleranceX, ToleranceY, ToleranceZ };
    virtual QString fieldText(Field field) const = 0;
    // The results table whose rows the Detalhes records read.
    virtual const ResultsTable &table() const = 0;
    // The open chart window's picture, or nullptr when no chart is open.
    virtual const QImage *chartPicture() const = 0;
};
