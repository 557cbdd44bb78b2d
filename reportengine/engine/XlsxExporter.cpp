#include "reportengine/engine/XlsxExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/DisplayFormat.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTemporaryFile>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <xlsxwriter.h>

namespace report {

namespace {

// Edges closer than this share a column or a row.
constexpr double ColumnSnapMm = 1.0;
constexpr double RowSnapMm = 1.0;
constexpr int MaxSheetRows = 1048576;
// Room left on each side of a text in its cell.
constexpr double CellPaddingMm = 1.0;

std::vector<double> snappedEdges(std::vector<double> values, double snap)
{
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
    auto it = std::upper_bound(edges.begin(), edges.end(), v + snap / 2);
    return it == edges.begin() ? 0 : int(it - edges.begin()) - 1;
}

struct Cell
{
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
        format_set_font_color(f, p.color.rgb() & 0xFFFFFF);
        format_set_align(f, p.alignment == TextAlignment::Center  ? LXW_ALIGN_CENTER
                            : p.alignment == TextAlignment::Right ? LXW_ALIGN_RIGHT
                                                                  : LXW_ALIGN_LEFT);
        if (!p.transparent)
            format_set_bg_color(f, p.fillColor.rgb() & 0xFFFFFF);
        if (number) {
            const QString excel = DisplayFormat(p.displayFormat).spreadsheetFormat();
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

// The width of texts in millimetres as their font draws them.
class TextWidths
{
public:
    TextWidths()
    {
        // A device of known resolution, so millimetres come out the same on
        // every screen (or none).
        m_device = QImage(1, 1, QImage::Format_RGB32);
        m_device.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
        m_device.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    }
    double mm(const FontSpec &font, const QString &text)
    {
        const QString key = font.family + QLatin1Char('|') + QString::number(font.pointSize)
                            + QLatin1Char(font.bold ? 'b' : '-') + QLatin1Char(font.italic ? 'i' : '-');
        auto it = m_metrics.find(key);
        if (it == m_metrics.end())
            it = m_metrics.insert(key, std::make_shared<QFontMetricsF>(font.toQFont(), &m_device));
        return (*it)->horizontalAdvance(text) / Dpi * MmPerInch;
    }

private:
    static constexpr double Dpi = 1200.0;
    QImage m_device;
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_metrics;
};

// Spreadsheet programs measure a column in digits of the default font
// (Calibri 11: 7 pixels at 96 dpi, plus 5 pixels of margin, which the
// writer adds itself).
double columnUnits(double mm)
{
    const double pixels = mm / MmPerInch * 96.0;
    return std::clamp((pixels - 5.0) / 7.0, 1.0, 255.0);
}

QString sheetName(const QString &documentName)
{
    QString name = documentName;
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.remove(bad);
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Relatório") : name;
}

// Distinct edges of the texts of every page, and the rows the sheet takes;
// as many as the pages have distinct places, not records times elements.
struct SheetExtent
{
    std::set<double> lefts;
    qint64 rows = 0;
};

// The texts' top edges on one page, as sheet rows.
std::vector<double> pageRows(const PreparedPage &page)
{
    std::vector<double> tops;
    for (const PreparedPrimitive &p : page.primitives)
        if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty())
            tops.push_back(p.rectMm.top());
    return snappedEdges(std::move(tops), RowSnapMm);
}

[[noreturn]] void tooManyRows(const QString &fileName)
{
    throw EInOutError(EngineText::pick("Não foi possível gravar o arquivo \"%1\": o relatório tem mais linhas do que "
                                       "cabem numa planilha.",
                                       "No se pudo grabar el archivo \"%1\": el informe tiene más filas de las que "
                                       "caben en una hoja de cálculo.")
                          .arg(fileName));
}

} // namespace

void XlsxExporter::write(const PreparedReport &report, const QString &fileName)
{
    SheetExtent extent;
    for (int i = 0; i < report.pageCount(); ++i) {
        const std::shared_ptr<const PreparedPage> page = report.page(i);
        for (const PreparedPrimitive &p : page->primitives)
            if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty())
                extent.lefts.insert(p.rectMm.left());
        const qint64 rows = qint64(pageRows(*page).size());
        if (extent.rows + rows > MaxSheetRows)
            tooManyRows(fileName);
        extent.rows += rows + 1; // a blank row between pages
    }
    // Equal lefts snap alike, so the distinct ones give the columns all would.
    const std::vector<double> columns =
        snappedEdges(std::vector<double>(extent.lefts.begin(), extent.lefts.end()), ColumnSnapMm);
    extent.lefts.clear();

    // Written under a temporary name beside the file and renamed over it at
    // the end, so a failed or cancelled output leaves no partial file.
    QTemporaryFile temporary(fileName + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!temporary.open())
        EngineText::raiseCannotCreate(fileName, temporary);
    temporary.close();
    const QByteArray path = QFile::encodeName(temporary.fileName());
    // A large sheet is written a row at a time through a temporary file of
    // the output's folder rather than held whole; its strings then go inline
    // instead of to one shared table. Smaller sheets keep the shared table.
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *wb =
        extent.rows > m_rowsHeldWhole ? workbook_new_opt(path.constData(), &options) : workbook_new(path.constData());
    if (!wb)
        throw EInOutError(EngineText::cannotCreateFile(fileName));
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(report.pageSetup.documentName).toUtf8().constData());
    if (!ws) {
        // Row by row, the sheet needs a temporary file of its own.
        workbook_close(wb);
        throw EInOutError(EngineText::cannotCreateFile(fileName));
    }
    Formats formats(wb);
    TextWidths widths;
    std::vector<double> columnMm(columns.size(), 0.0);

    int sheetRow = 0;
    try {
        for (int i = 0; i < report.pageCount(); ++i) {
            const std::shared_ptr<const PreparedPage> page = report.page(i);
            const std::vector<double> rows = pageRows(*page);
            std::map<std::pair<int, int>, Cell> cells;
            for (const PreparedPrimitive &p : page->primitives) {
                if (p.kind != PreparedPrimitive::Kind::Text || p.text.isEmpty())
                    continue;
                Cell &cell = cells[{edgeIndex(rows, p.rectMm.top(), RowSnapMm),
                                    edgeIndex(columns, p.rectMm.left(), ColumnSnapMm)}];
                if (cell.count++ == 0) {
                    cell.first = &p;
                    cell.text = p.text;
                } else {
                    cell.text += QLatin1Char(' ') + p.text;
                }
            }
            if (sheetRow + int(rows.size()) > MaxSheetRows)
                tooManyRows(fileName);
            for (const auto &[key, cell] : cells) {
                const lxw_row_t row = lxw_row_t(sheetRow + key.first);
                const lxw_col_t col = lxw_col_t(key.second);
                const PreparedPrimitive &p = *cell.first;
                // The cell shows the text as the page does (a number in its
                // display format), so the widest text sizes its column.
                columnMm[size_t(key.second)] = std::max(columnMm[size_t(key.second)], widths.mm(p.font, cell.text));
                if (cell.count == 1 && p.isNumber && std::isfinite(p.number))
                    worksheet_write_number(ws, row, col, p.number, formats.get(p, true));
                else
                    worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), formats.get(p, false));
            }
            sheetRow += int(rows.size()) + 1; // a blank row between pages
            pageDone(progress(), i + 1, report.pageCount());
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }

    for (size_t c = 0; c < columns.size(); ++c) {
        // The layout's own column (up to the next text's edge), widened to the
        // widest text with a little room on both sides.
        const double gapMm = c + 1 < columns.size() ? columns[c + 1] - columns[c] : 0.0;
        const double mm = std::max(gapMm, columnMm[c] + 2 * CellPaddingMm);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnUnits(mm), nullptr);
    }

    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR)
        throw EInOutError(EngineText::cannotWriteFile(fileName, QFileDevice::WriteError));
    WholeFile::putInPlace(temporary.fileName(), fileName);
    temporary.setAutoRemove(false);
}

} // namespace report
