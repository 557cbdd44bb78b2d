#include "chart/Tvissec.h"

#include "ui_Tvissec.h"

#include "chart/ImageControl.h"
#include "comparison/Dictionary.h"
#include "comparison/ResultsTable.h"
#include "controls/SpinEdit.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/gui/ErrorReport.h"
#include "controls/Translator.h"
#include "reports/ReportAction.h"

#include <QLabel>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>

Tvissec *vissec = nullptr;

const QImage *chartPicture() { return vissec ? &vissec->picture() : nullptr; }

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

    // The scale comes first in the tab order, so it has the focus when the
    // window opens.
    m_ui->se1->setFocus();

    m_translator = new Translator(this, Dictionary::instance(), {QStringLiteral("Hint"), QStringLiteral("Caption")});

    // The scale's caption was laid out for a narrower font than the one
    // substituted here: shrink it to end where the spin edit begins.
    QLabel *caption = m_ui->Label1;
    const int room = m_ui->se1->x() - caption->x();
    QFont narrow = caption->font();
    while (QFontMetrics(narrow).horizontalAdvance(caption->text()) > room && narrow.pointSizeF() > 6)
        narrow.setPointSizeF(narrow.pointSizeF() - 0.25);
    caption->setFont(narrow);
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
    }
}

void Tvissec::Button1Click() { previewChartReport(this); }

void Tvissec::Button2Click() { QGuiApplication::clipboard()->setImage(picture()); }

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

void Tvissec::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the chart; only "Sair" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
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
