#include "reportengine/widgets/PreviewWindow.h"

#include "platform/gui/ErrorReport.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PageSetup.h"
#include "reportengine/widgets/PreviewPageView.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace report {

namespace {

constexpr size_t CachedPages = 3;
constexpr int DeskMargin = 12;

QAction *addToolAction(QToolBar *bar, const QString &text, const QString &name, QKeySequence key = {})
{
    QAction *a = bar->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

} // namespace

PreviewWindow::PreviewWindow(const PreparedReport &report, std::function<void(QWidget *)> onPrint, QWidget *parent)
    : QDialog(parent), m_report(report), m_onPrint(std::move(onPrint))
{
    setWindowTitle(report.pageSetup.documentName.isEmpty()
                       ? EngineText::pick("Visualizar Impressão", "Visualizar Impresión")
                       : report.pageSetup.documentName);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(1000, 720);

    m_toolBar = new QToolBar(this);
    if (m_onPrint) {
        QAction *print = addToolAction(m_toolBar, EngineText::pick("Imprimir", "Imprimir"), QStringLiteral("print"),
                                       QKeySequence::Print);
        connect(print, &QAction::triggered, this, [this] { errorreport::guarded([this] { m_onPrint(this); }); });
        m_toolBar->addSeparator();
    }
    QAction *first = addToolAction(m_toolBar, QStringLiteral("|<"), QStringLiteral("first"));
    QAction *previous = addToolAction(m_toolBar, QStringLiteral("<"), QStringLiteral("previous"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    m_pageBox->setRange(1, qMax(1, report.pageCount()));
    m_pageBox->setKeyboardTracking(false);
    m_toolBar->addWidget(m_pageBox);
    m_pageOf = new QLabel(EngineText::pick(" de %1 ", " de %1 ").arg(qMax(1, report.pageCount())), this);
    m_toolBar->addWidget(m_pageOf);
    QAction *next = addToolAction(m_toolBar, QStringLiteral(">"), QStringLiteral("next"));
    QAction *last = addToolAction(m_toolBar, QStringLiteral(">|"), QStringLiteral("last"));
    m_toolBar->addSeparator();
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->addItem(EngineText::pick("Página inteira", "Página entera"));
    m_zoom->addItem(EngineText::pick("Largura da página", "Ancho de página"));
    for (int pct : {50, 75, 100, 150, 200, 400})
        m_zoom->addItem(QStringLiteral("%1%").arg(pct));
    m_toolBar->addWidget(m_zoom);
    m_toolBar->addSeparator();
    QAction *close = addToolAction(m_toolBar, EngineText::pick("Fechar", "Cerrar"), QStringLiteral("close"));

    m_view = new PreviewPageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    connect(first, &QAction::triggered, this, [this] { setPageIndex(0); });
    connect(previous, &QAction::triggered, this, [this] { setPageIndex(m_page - 1); });
    connect(next, &QAction::triggered, this, [this] { setPageIndex(m_page + 1); });
    connect(last, &QAction::triggered, this, [this] { setPageIndex(pageCount() - 1); });
    connect(close, &QAction::triggered, this, &QDialog::accept);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPageIndex(v - 1); });
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(ZoomMode::WholePage);
        else if (index == 1)
            setZoom(ZoomMode::PageWidth);
        else
            zoomEdited();
    });
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, [this] { zoomEdited(); });

    // The page has the focus when the window opens; the keys reach the
    // window through every child first.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_scroll);
    m_scroll->setFocus();
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

PreviewWindow::~PreviewWindow()
{
    // A window destroyed while shown takes the focus from the zoom or the
    // page number box, which then reports its edit: it must not reach this
    // half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void PreviewWindow::setPageIndex(int index)
{
    index = qBound(0, index, qMax(0, pageCount() - 1));
    if (index == m_page && m_renderCount > 0)
        return;
    m_page = index;
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(index + 1);
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    m_percent = qBound(10, percent, 800);
    const QSignalBlocker block(m_zoom);
    if (mode == ZoomMode::WholePage)
        m_zoom->setCurrentIndex(0);
    else if (mode == ZoomMode::PageWidth)
        m_zoom->setCurrentIndex(1);
    else
        m_zoom->setEditText(QStringLiteral("%1%").arg(m_percent));
    refresh();
}

void PreviewWindow::zoomEdited()
{
    QString text = m_zoom->currentText();
    if (text == m_zoom->itemText(0))
        return setZoom(ZoomMode::WholePage);
    if (text == m_zoom->itemText(1))
        return setZoom(ZoomMode::PageWidth);
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int pct = text.trimmed().toInt(&ok);
    if (ok && pct > 0)
        setZoom(ZoomMode::Percent, pct);
    else
        setZoom(m_zoomMode, m_percent);
}

double PreviewWindow::zoomDpi() const
{
    const QSizeF mm = m_report.pageSizeMm();
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    // The room the view has without scroll bars, so a fitted page does not
    // depend on the bars the zoom before it left.
    const QSize area = m_scroll->maximumViewportSize() - QSize(2 * DeskMargin + 4, 2 * DeskMargin + 4);
    const double widthInches = mm.width() / MmPerInch;
    const double heightInches = mm.height() / MmPerInch;
    double dpi = screenDpi * m_percent / 100.0;
    if (m_zoomMode == ZoomMode::PageWidth) {
        dpi = area.width() / widthInches;
        // A page taller than the view brings the vertical scroll bar, whose
        // width the page gives up: it must still fit across, or the arrows
        // would scroll it sideways instead of turning it.
        if (heightInches * dpi > area.height())
            dpi = (area.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / widthInches;
    } else if (m_zoomMode == ZoomMode::WholePage)
        dpi = std::min(area.width() / widthInches, area.height() / heightInches);
    return std::clamp(dpi, 8.0, 1200.0);
}

QImage PreviewWindow::currentPageImage()
{
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // Whole dots per inch: the device's DPI is an integer, and the page's
    // millimetres must convert with the same factor as its fonts. A page
    // fitted to the view rounds down, never to a few pixels more than fit.
    const double dpi = m_zoomMode == ZoomMode::Percent ? std::round(zoomDpi() * ratio) : std::floor(zoomDpi() * ratio);
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->page == m_page && it->dpi == dpi) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().image;
        }
    }
    QImage image = PagePainter::render(m_report, m_page, dpi);
    image.setDevicePixelRatio(ratio);
    ++m_renderCount;
    m_cache.push_front({m_page, dpi, image});
    if (m_cache.size() > CachedPages)
        m_cache.pop_back();
    return image;
}

void PreviewWindow::refresh() { m_view->setImage(currentPageImage()); }

bool PreviewWindow::navigate(int key, Qt::KeyboardModifiers)
{
    // Where the page is larger than the view, the arrows move it by the
    // scroll area's own step, as in any document viewer; where it fits they
    // turn the page. At the page's edge they stay: a key held down to reach
    // the bottom must not run on into the next page.
    const bool down = key == Qt::Key_Down || key == Qt::Key_Right;
    if (down || key == Qt::Key_Up || key == Qt::Key_Left) {
        QScrollBar *bar =
            key == Qt::Key_Up || key == Qt::Key_Down ? m_scroll->verticalScrollBar() : m_scroll->horizontalScrollBar();
        if (bar->maximum() > bar->minimum())
            bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        else
            setPageIndex(m_page + (down ? 1 : -1));
        return true;
    }
    switch (key) {
    case Qt::Key_PageDown: setPageIndex(m_page + 1); return true;
    case Qt::Key_PageUp: setPageIndex(m_page - 1); return true;
    case Qt::Key_Home: setPageIndex(0); return true;
    case Qt::Key_End: setPageIndex(pageCount() - 1); return true;
    default: return false;
    }
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    const bool edge = (key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                       || key->key() == Qt::Key_Down;
    // In the page number's and the zoom's boxes, Home, End and the arrows
    // edit or step the value; Page Up/Down and Ctrl+Home/End still turn the
    // pages (the page box would jump ten pages).
    QWidget *w = qobject_cast<QWidget *>(watched);
    const bool inBox = w && (w == m_pageBox || m_pageBox->isAncestorOf(w) || w == m_zoom || m_zoom->isAncestorOf(w));
    const bool ours = page || (edge && ctrl) || (!inBox && (edge || arrow));
    if (!ours || (!ctrl && !page && key->modifiers() & ~Qt::KeypadModifier))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, so the key arrives as a key press below.
        event->accept();
        return true;
    }
    return navigate(key->key(), key->modifiers());
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (!navigate(event->key(), event->modifiers()))
        QDialog::keyPressEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percent && isVisible())
        refresh();
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

} // namespace report
