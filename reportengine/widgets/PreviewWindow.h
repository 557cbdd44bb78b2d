#pragma once

#include "reportengine/engine/PreparedReport.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <list>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

class PreviewPageView;

// The modal print preview: one page at a time, page navigation, zoom (whole
// page, page width or a percentage of the paper's real size) and a print
// button. Pages are drawn by the page painter only when shown, at the zoom's
// resolution times the screen's pixel ratio, so the first page shows at once
// and text stays sharp on scaled screens. Child widgets carry object names
// ("print", "first", "previous", "page", "next", "last", "zoom", "close") so
// tests can drive the window.
class PreviewWindow final : public QDialog
{
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    // report must outlive the window. onPrint runs when the print button is
    // pressed (nullptr hides the button).
    PreviewWindow(const PreparedReport &report, std::function<void(QWidget *)> onPrint, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int pageIndex() const { return m_page; }
    void setPageIndex(int index);
    int pageCount() const { return m_report.pageCount(); }

    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_percent; }
    void setZoom(ZoomMode mode, int percent = 100);

    // The current page as drawn, in device pixels (for tests and the view).
    QImage currentPageImage();
    // How many page pictures were drawn since the window opened.
    int renderCount() const { return m_renderCount; }

protected:
    // Page Up/Down and Home/End (with or without Ctrl) turn the pages
    // wherever the focus is; the arrow keys scroll the page where it is
    // larger than the view that way and turn the pages where it fits. The
    // keys that edit the page number or the zoom do so while their box has
    // the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Dots per inch of the page picture for the zoom, before the pixel ratio.
    double zoomDpi() const;
    void refresh();
    void zoomEdited();
    // Turns or scrolls the page for a navigation key; false when key is none.
    bool navigate(int key, Qt::KeyboardModifiers modifiers);

    const PreparedReport &m_report;
    std::function<void(QWidget *)> m_onPrint;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    int m_percent = 100;
    int m_renderCount = 0;

    struct CachedPage
    {
        int page;
        double dpi;
        QImage image;
    };
    std::list<CachedPage> m_cache; // a few recent pages, most recent first

    QToolBar *m_toolBar;
    QSpinBox *m_pageBox;
    QLabel *m_pageOf;
    QComboBox *m_zoom;
    QScrollArea *m_scroll;
    PreviewPageView *m_view;
};

} // namespace report
