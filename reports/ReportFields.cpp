/*
 * Maps report field names to header positions and result-table columns, reads a field's text from
 * a header source or a table row, and turns it into a double when the name marks it as a number.
 * The lookup tables are built once, on first use. A number field is recognised by an axis letter
 * at a fixed character position in its name.
 */
#include "reports/ReportFields.h"

#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

// The character at 1-based position pos, counted in characters rather than
// UTF-16 units (a surrogate pair is one character); 0 when the name is
// shorter. Only the characters up to pos are looked at.
char32_t charAt(const QString &name, int pos)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        // A pos of 0 or less never counts down to zero, so the result is 0.
        if (--pos == 0)
            return c;
    }
    return 0;
}

bool isAxisLetter(char32_t c) { return c == U'X' || c == U'Y' || c == U'Z'; }

QHash<QString, int> indexOf(const QStringList &names, int count)
{
    QHash<QString, int> h;
    for (int i = 0; i < count; ++i)
        h.insert(names.at(i), i);
    return h;
}

} // namespace

const QStringList &ReportFields::headerFieldNames()
{
    static const QStringList names = {
        QStringLiteral("$Empresa"),
        QStringLiteral("$Cliente"),
        QStringLiteral("$Obra"),
        QStringLiteral("$Trecho"),
        QStringLiteral("$Arquivo deformação"),
        QStringLiteral("$Arquivo de Referência"),
        QStringLiteral("$Arquivo de Levantamento"),
        QStringLiteral("$Tolerância X"),
        QStringLiteral("$Tolerância Y"),
        QStringLiteral("$Tolerância Z"),
    };
    return names;
}

const QStringList &ReportFields::detailFieldNames()
{
    static const QStringList names = {
        QStringLiteral("$Ponto"),
        QStringLiteral("$X Projeto"),
        QStringLiteral("$Y Projeto"),
        QStringLiteral("$Z Projeto"),
        QStringLiteral("$Descrição Projeto"),
        QStringLiteral("$X Levantamento"),
        QStringLiteral("$Y Levantamento"),
        QStringLiteral("$Z Levantamento"),
        QStringLiteral("$Descrição Levantamento"),
        QStringLiteral("$DX"),
        QStringLiteral("$DY"),
        QStringLiteral("$DZ"),
        QStringLiteral("$Situação X"),
        QStringLiteral("$Situação Y"),
        QStringLiteral("$Situação Z"),
        QStringLiteral("$Gráfico Deformação"),
    };
    return names;
}

// The chart picture field is the name at index 15 of the list, so that list and this index must
// change together.
const QString &ReportFields::chartPictureFieldName() { return detailFieldNames().at(15); }

int ReportFields::headerPosition(const QString &fieldName)
{
    static const QHash<QString, int> positions = indexOf(headerFieldNames(), 10);
    return positions.value(fieldName, -1);
}

int ReportFields::detailColumn(const QString &fieldName)
{
    // Only the first ResultsTable::ColCount names become columns; any other name gives -1.
    static const QHash<QString, int> columns = indexOf(detailFieldNames(), ResultsTable::ColCount);
    return columns.value(fieldName, -1);
}

int ReportFields::statusAxis(const QString &fieldName)
{
    const int column = detailColumn(fieldName);
    // A column at or after ColSitX gives its offset from it, so with "$Situação X" at ColSitX,
    // "$Situação Y" gives 1.
    return column >= ResultsTable::ColSitX ? column - ResultsTable::ColSitX : -1;
}

// In "$Tolerância X" the 13th character is X, so the tolerances are numbers; the other header
// names are shorter or have a different 13th character ("$Arquivo de Referência" has R) and stay
// text.
bool ReportFields::isHeaderNumber(const QString &fieldName) { return isAxisLetter(charAt(fieldName, 13)); }

bool ReportFields::isDetailNumber(const QString &fieldName)
{
    // "$X Projeto" has X at character 2 and "$DX" at 3, so coordinates and differences are
    // numbers, while "$Ponto" and "$Situação X" stay text.
    return isAxisLetter(charAt(fieldName, 2)) || isAxisLetter(charAt(fieldName, 3));
}

QVariant ReportFields::convert(const QString &text, bool numeric)
{
    // Non-numeric fields and empty texts pass through unchanged, so an empty number field stays an
    // empty string rather than zero.
    if (!numeric || text.isEmpty())
        return text;
    try {
        const long double number = rtl::strToFloat(text);
        // The engine takes a double: a number beyond its range cannot be
        // handed over, so it goes as its text like any other that fails.
        if (std::fabs(number) > std::numeric_limits<double>::max())
            return text;
        return double(number);
    } catch (const Exception &) {
        return text;
    }
}

QVariant ReportFields::headerValue(const QString &fieldName, const std::function<QString(int)> &source)
{
    const int position = headerPosition(fieldName);
    // An unknown name never calls source and reads as empty text.
    const QString text = position >= 0 ? source(position) : QString();
    return convert(text, isHeaderNumber(fieldName));
}

QVariant ReportFields::detailValue(const QString &fieldName, const ResultsTable &table, int row)
{
    const int column = detailColumn(fieldName);
    const QString text = column >= 0 ? table.cellText(column, row) : QString();
    return convert(text, isDetailNumber(fieldName));
}

QRgb ReportFields::statusColor(const QString &statusText)
{
    // Only the exact text "OK" gives green (0, 128, 0); any other text, empty included, gives red.
    return statusText == QLatin1String("OK") ? qRgb(0, 128, 0) : qRgb(255, 0, 0);
}
