#pragma once

class QPainter;
class QImage;
class QPagedPaintDevice;

namespace report {

struct PreparedPage;
class PreparedReport;

// The one drawing code of the engine: preview, printer, PDF and picture files
// all draw a prepared page through it, so they agree to the device pixel.
class PagePainter final
{
public:
    // Draws page with (0, 0) at the paper's top-left corner. Millimetres
    // become device units through the painter's device logical DPI; fonts keep
    // their point sizes, which the device converts with the same DPI, so text
    // and rules scale together. The painter must not be scaled.
    static void paint(const PreparedPage &page, QPainter &painter);
    // Every page of report, each on a new page of device, which painter is
    // drawing on.
    static void paintPages(const PreparedReport &report, QPainter &painter, QPagedPaintDevice &device);

    // The page as a picture at dpi dots per inch on white; a page that would
    // take more than MaxPixels is drawn at the whole dpi that keeps it within
    // (the picture's dots per metre tell which).
    static QImage render(const PreparedReport &report, int pageIndex, double dpi);

    static constexpr double MaxPixels = 128.0 * 1024 * 1024;
};

} // namespace report
