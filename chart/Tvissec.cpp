#include "chart/Tvissec.h"

#include "ui_Tvissec.h"

#include "chart/ImageControl.h"
#include "comparison/Dictionary.h"
#include "comparison/ResultsTable.h"
#include "controls/SpinEdit.h"
#include "controls/Translator.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/gui/DialogKeys.h"
#include "platform/gui/ErrorReport.h"

#include <QLabel>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>

Tvissec *vissec = nullptr;

const QImage *chartPicture() { return vissec ? &vissec->currentPicture() : nullptr; }

namespace {
constexpr int kToolBarHeight = 40;
}

Tvissec::Tvissec(const ResultsTable &table, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tvissec>()), m_table(table)
{
    vissec = this;
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    // Panel1's children are aligned by hand (tool bar on top, image below),
    // so that a draw made before the window is shown can size the image to
    // the whole panel, as the drawing expects.
    layout()->activate();
    m_ui->Panel1->installEventFilter(this);
    alignPanels();

    // Errors of the view buttons reach the application-level report, once
    // per click.
    auto reportingClick = [this] {
        try {
            bdxyzClick();
        } catch (const Exception &e) {
            m_drawErrorReported = true;
            errorreport::report(e);
        }
    };
    connect(m_ui->bxy, &QToolButton::clicked, this, reportingClick);
    connect(m_ui->bxyz, &QToolButton::clicked, this, reportingClick);
    connect(m_ui->se1, &SpinEdit::changed, this, &Tvissec::se1Change);
    errorreport::connectHandler(m_ui->Button1, &QPushButton::clicked, this, &Tvissec::Button1Click);
    errorreport::connectHandler(m_ui->Button2, &QPushButton::clicked, this, &Tvissec::Button2Click);
    errorreport::connectHandler(m_ui->Button3, &QPushButton::clicked, this, &Tvissec::Button3Click);
    // No button is the default or the cancel one: Escape does not close the
    // chart (only "Sair" and the close box do), Return presses only the
    // focused button.
    DialogKeys::install(this);

    // The scale comes first in the tab order, so it has the focus when the
    // window opens.
    m_ui->se1->setFocus();

    m_translator = new Translator(this, Dictionary::instance(), {QStringLiteral("Hint"), QStringLiteral("Caption")});

    fitScaleCaption();
}

void Tvissec::fitScaleCaption()
{
    // The scale's caption was laid out for a narrower face than the one
    // substituted here: where it would reach the spin edit, the narrow face
    // of the same size is used, and only when even that is too wide does the
    // size come down.
    constexpr int kGap = 4;
    QLabel *caption = m_ui->Label1;
    const int room = m_ui->se1->x() - caption->x() - kGap;
    QFont font = caption->font();
    if (QFontMetrics(font).horizontalAdvance(caption->text()) > room)
        font.setFamily(QStringLiteral("Arial Narrow"));
    while (QFontMetrics(font).horizontalAdvance(caption->text()) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    caption->setFont(font);
    caption->resize(room, caption->height());
}

Tvissec::~Tvissec()
{
    if (vissec == this)
        vissec = nullptr;
}

QToolButton *Tvissec::bxy() const { return m_ui->bxy; }
QToolButton *Tvissec::bxyz() const { return m_ui->bxyz; }
SpinEdit *Tvissec::se1() const { return m_ui->se1; }
ImageControl *Tvissec::Image() const { return m_ui->Image; }
const QImage &Tvissec::picture() const { return m_ui->Image->picture(); }

void Tvissec::InitVerticalScale() { m_ui->se1->setValue(ChartDrawing::InitialVerticalScale(m_table)); }

void Tvissec::DrawChart()
{
    // The image shows whatever was drawn, also when the drawing stopped early.
    const auto refresh = qScopeGuard([this] { m_ui->Image->update(); });
    // The background's frame is drawn at the control's size on the picture as
    // it stands: after the window has grown, the picture is still the old
    // size and would clip the frame's right and bottom edges. The control and
    // its picture take their current size first, as when nothing had changed.
    const QSize size = fitImage();
    m_ui->Image->canvas().resizePicture(size);
    m_pictureInputs.reset();
    m_pictureError.reset();
    try {
        m_chart.DrawChart();
    } catch (const Exception &e) {
        m_pictureInputs = drawInputs();
        m_pictureError = DrawError{e.className(), e.message()};
        throw;
    }
    m_pictureInputs = drawInputs();
}

Tvissec::DrawInputs Tvissec::drawInputs() const
{
    return {verticalScale(), xyDown(), xyzDown(), imageSize(), m_table.revision()};
}

void Tvissec::FormShow() { DrawChart(); }

void Tvissec::FormPaint()
{
    // The window also paints whenever a control of the tool bar repaints (a
    // caret blink, a button under the mouse), and a redraw of a large table
    // takes a good part of a second. When nothing the chart reads has changed
    // since the last drawing, the kept picture is what a redraw would give,
    // stopped at the same cell if that one stopped; only the separator that
    // every drawing sets is set again.
    if (m_pictureInputs && *m_pictureInputs == drawInputs()) {
        rtl::setDecimalSeparator('.');
        if (m_pictureError)
            reportPaintError(*m_pictureError);
        return;
    }
    try {
        DrawChart();
    } catch (const Exception &e) {
        reportPaintError({e.className(), e.message()});
    }
}

void Tvissec::reportPaintError(const DrawError &error)
{
    // Reporting from inside a paint would paint the window again, and every
    // paint meets the same cell: the first error of this opening is reported
    // once, after the paint, and later ones only stop the drawing.
    if (m_drawErrorReported)
        return;
    m_drawErrorReported = true;
    QMetaObject::invokeMethod(
        this, [error] { errorreport::report(error.className, error.message); }, Qt::QueuedConnection);
}

void Tvissec::bdxyzClick() { DrawChart(); }

void Tvissec::se1Change()
{
    if (m_ui->se1->value() > 1) {
        try {
            DrawChart();
        } catch (...) {
        }
        return;
    }
    // A scale of 1 or less redraws nothing now, and the paints that follow
    // (the spin edit's own, the caret's) must not draw it either: the picture
    // stands for this scale until something else the chart reads changes.
    if (m_pictureInputs)
        m_pictureInputs->scale = verticalScale();
}

const QImage &Tvissec::currentPicture()
{
    // What leaves the window (the clipboard, the chart report) is what a
    // paint would show now, even when no paint has come since the last change.
    if (!m_pictureInputs || *m_pictureInputs != drawInputs())
        FormPaint();
    return picture();
}

void Tvissec::Button1Click()
{
    if (m_chartReportPreview)
        m_chartReportPreview(this);
}

void Tvissec::Button2Click() { QGuiApplication::clipboard()->setImage(currentPicture()); }

void Tvissec::Button3Click() { close(); }

void Tvissec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    alignPanels();
    // The window system also "shows" the window when it comes back from
    // being minimised; that is no showing of the window, and the paint that
    // follows it draws what is needed.
    if (event->spontaneous())
        return;
    try {
        FormShow();
    } catch (const Exception &e) {
        m_drawErrorReported = true;
        errorreport::report(e);
    }
}

void Tvissec::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    FormPaint();
}

bool Tvissec::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Panel1 && event->type() == QEvent::Resize)
        alignPanels();
    return QDialog::eventFilter(watched, event);
}

void Tvissec::alignPanels()
{
    const QRect area = m_ui->Panel1->contentsRect();
    m_ui->Panel2->setGeometry(area.left(), area.top(), area.width(), kToolBarHeight);
    m_ui->Image->setGeometry(area.left(), area.top() + kToolBarHeight, area.width(),
                             std::max(0, area.height() - kToolBarHeight));
}

int Tvissec::verticalScale() const { return m_ui->se1->value(); }
bool Tvissec::xyDown() const { return m_ui->bxy->isChecked(); }
bool Tvissec::xyzDown() const { return m_ui->bxyz->isChecked(); }
QSize Tvissec::imageSize() const { return m_ui->Image->size(); }

QSize Tvissec::fitImage()
{
    // While the window shows, the alignment brings the image straight back
    // to its area below the tool bar; before that it keeps the panel's size.
    // Setting the aligned geometry directly avoids a resize round trip that
    // would make the window paint, and so redraw, again.
    if (isVisible())
        alignPanels();
    else
        m_ui->Image->resize(m_ui->Panel1->size());
    return m_ui->Image->size();
}

Canvas &Tvissec::imageCanvas() { return m_ui->Image->canvas(); }
