/*
 * Lays a prepared report's non-empty texts out on one worksheet through libxlsxwriter. Columns
 * come from the left edges of the texts on all pages, merged when closer than ColumnSnapMm, so a
 * column means the same on every page; rows come from top edges page by page, with a blank row
 * between pages. Texts that land in one cell are joined with spaces, and a cell holding a single
 * finite number is written as a number. Cell formats are made once per distinct style and reused
 * from a cache.
 */
#include "reportengine/engine/XlsxExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/DisplayFormat.h"
#include "reportengine/engine/PreparedReport.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace report {

namespace {

// Edges closer than this share a column or a row.
constexpr double ColumnSnapMm = 1.0;
constexpr double RowSnapMm = 1.0;
constexpr int MaxSheetRows = 1048576;

std::vector<double> snappedEdges(std::vector<double> values, double snap)
{
    // Each value is compared with the last kept edge, not the previous value: 0, 0.6 and 1.2 with
    // a snap of 1 keep 0 and 1.2.
    std::sort(values.begin(), values.end());
    std::vector<double> edges;
    for (double v : values)
        if (edges.empty() || v - edges.back() >= snap)
            edges.push_back(v);
    return edges;
}

// The index of the last edge at or before v (within the snap), 0 at least.
int edgeIndex(const std::vector<double> &edges, double v, double snap)
{
    // Half the snap is allowed past an edge: with edges 0 and 10 and a snap of 1, v = 9.6 gives
    // index 1 and v = 9.4 gives index 0; values before the first edge give 0.
    auto it = std::upper_bound(edges.begin(), edges.end(), v + snap / 2);
    return it == edges.begin() ? 0 : int(it - edges.begin()) - 1;
}

struct Cell
{
    // The first text to land in the cell: its style sets the cell's format and its number is the
    // one written.
    const PreparedPrimitive *first = nullptr;
    QString text; // joined texts when more than one lands in the cell
    int count = 0;
};

class Formats
{
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}

    lxw_format *get(const PreparedPrimitive &p, bool number)
    {
        // The key holds every property the format uses; the display format counts only for numbers
        // and the fill only when opaque, so texts differing just in those share one format.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                .arg(p.font.family)
                                .arg(p.font.pointSize)
                                .arg(int(p.font.bold) | int(p.font.italic) << 1 | int(p.font.underline) << 2)
                                .arg(p.color.rgb())
                                .arg(int(p.alignment))
                                .arg(number ? p.displayFormat : QString())
                                .arg(p.transparent ? 0u : p.fillColor.rgb())
                                .arg(number);
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        lxw_format *f = workbook_add_format(m_wb);
        format_set_font_name(f, p.font.family.toUtf8().constData());
        format_set_font_size(f, p.font.pointSize);
        if (p.font.bold)
            format_set_bold(f);
        if (p.font.italic)
            format_set_italic(f);
        if (p.font.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        // The mask drops the alpha, leaving the 0xRRGGBB value libxlsxwriter takes.
        format_set_font_color(f, p.color.rgb() & 0xFFFFFF);
        format_set_align(f, p.alignment == TextAlignment::Center  ? LXW_ALIGN_CENTER
                            : p.alignment == TextAlignment::Right ? LXW_ALIGN_RIGHT
                                                                  : LXW_ALIGN_LEFT);
        if (!p.transparent)
            format_set_bg_color(f, p.fillColor.rgb() & 0xFFFFFF);
        if (number) {
            const QString excel = DisplayFormat(p.displayFormat).spreadsheetFormat();
            // An empty spreadsheet format leaves the cell in the general format.
            if (!excel.isEmpty())
                format_set_num_format(f, excel.toUtf8().constData());
        }
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
};

QString sheetName(const QString &documentName)
{
    QString name = documentName;
    // Removes the characters a worksheet name may not hold and keeps the 31 characters a name may
    // have, with a fixed name when nothing is left.
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.remove(bad);
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Relatório") : name;
}

} // namespace

void XlsxExporter::write(const PreparedReport &report, const QString &fileName)
{
    // Column edges come from all pages before any row is written, so every page shares one column
    // grid.
    std::vector<double> lefts;
    for (const PreparedPage &page : report.pages)
        for (const PreparedPrimitive &p : page.primitives)
            if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty())
                lefts.push_back(p.rectMm.left());
    const std::vector<double> columns = snappedEdges(lefts, ColumnSnapMm);

    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        throw EInOutError(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(report.pageSetup.documentName).toUtf8().constData());
    Formats formats(wb);

    for (size_t c = 0; c < columns.size(); ++c) {
        // A column spans to the next edge, the last one 25 mm: edges at 10 and 48 mm make column 0
        // 38 mm wide, or 20 units.
        const double widthMm = c + 1 < columns.size() ? columns[c + 1] - columns[c] : 25.0;
        // A spreadsheet column unit is about one digit of the default font,
        // close to 1.9 mm.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(1.0, widthMm / 1.9), nullptr);
    }

    int sheetRow = 0;
    for (const PreparedPage &page : report.pages) {
        std::vector<double> tops;
        for (const PreparedPrimitive &p : page.primitives)
            if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty())
                tops.push_back(p.rectMm.top());
        const std::vector<double> rows = snappedEdges(tops, RowSnapMm);
        std::map<std::pair<int, int>, Cell> cells;
        for (const PreparedPrimitive &p : page.primitives) {
            if (p.kind != PreparedPrimitive::Kind::Text || p.text.isEmpty())
                continue;
            // std::map orders cells by row, then column, so cells are written in sheet order.
            Cell &cell = cells[{edgeIndex(rows, p.rectMm.top(), RowSnapMm), edgeIndex(columns, p.rectMm.left(), ColumnSnapMm)}];
            if (cell.count++ == 0) {
                cell.first = &p;
                cell.text = p.text;
            } else {
                cell.text += QLatin1Char(' ') + p.text;
            }
        }
        // Checked before any of the page is written; workbook_close also frees the workbook, so it
        // runs before raising.
        if (sheetRow + int(rows.size()) > MaxSheetRows) {
            workbook_close(wb);
            throw EInOutError(QStringLiteral("Cannot write file \"%1\": the report has more rows than a spreadsheet holds.").arg(fileName));
        }
        for (const auto &[key, cell] : cells) {
            const lxw_row_t row = lxw_row_t(sheetRow + key.first);
            const lxw_col_t col = lxw_col_t(key.second);
            const PreparedPrimitive &p = *cell.first;
            // Joined texts and numbers that are NaN or infinite are written as text.
            if (cell.count == 1 && p.isNumber && std::isfinite(p.number))
                worksheet_write_number(ws, row, col, p.number, formats.get(p, true));
            else
                worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), formats.get(p, false));
        }
        sheetRow += int(rows.size()) + 1; // a blank row between pages
    }

    // The file itself is written here, so write errors surface at this point.
    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR)
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace report
