/*
 * Builds the about box and fills it each time the program shows it. The constructor loads the logo
 * with its background made see-through, centres the fixed-size dialog and watches the link label.
 * showEvent calls FormShow only for shows the program asks for; FormShow reads the version text
 * and free memory. eventFilter sends a left click on the label to a replaceable static opener, or
 * to the desktop browser when none is set. Form4 is only ever cleared here, and only by the box it
 * points to.
 */
#include "dialogs/TForm4.h"

#include "ui_TForm4.h"

#include "comparison/Dictionary.h"
#include "comparison/FileVersionText.h"
#include "controls/Translator.h"
#include "platform/gui/DialogKeys.h"
#include "platform/gui/ErrorReport.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>

TForm4 *Form4 = nullptr;

namespace {

TForm4::UrlOpener &urlOpener()
{
    static TForm4::UrlOpener opener;
    return opener;
}

// The logo is drawn on a background colour that stands for "transparent":
// the colour of its bottom-left pixel, as a transparent picture has it.
QPixmap transparentLogo()
{
    QImage image(QStringLiteral(":/forms/TForm4_logo.png"));
    if (image.isNull())
        return QPixmap();
    // Read before the conversion. Only pixels exactly equal to it turn transparent; near shades,
    // such as smoothed edges, keep their colour.
    const QRgb key = image.pixel(0, image.height() - 1);
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_ARGB32 stores one 32-bit QRgb per pixel, so a scan line can be walked as a QRgb
        // array.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

} // namespace

TForm4::TForm4(QWidget *parent, const QString &programFile)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm4>()), m_programFile(programFile)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Form4"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The size is fixed first, so rect() below already has the final size when the box is centred.
    setFixedSize(405, 498);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // A missing resource gives a null pixmap, and the label then shows no picture.
    m_ui->Image1->setPixmap(transparentLogo());
    // Lets eventFilter see the label's mouse events before the label does.
    m_ui->LMDSimpleLabel2->installEventFilter(this);
    errorreport::connectHandler(m_ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    // "OK" is neither default nor cancel: Return presses it while it has the
    // focus, Escape does nothing.
    DialogKeys::install(this);

    m_translator = new Translator(this, Dictionary::instance(), {QStringLiteral("Hint"), QStringLiteral("Caption")});
}

TForm4::~TForm4()
{
    // Clears the global only when it still points at this box, so a newer box stored there is left
    // alone.
    if (Form4 == this)
        Form4 = nullptr;
}

// fromUserInput guesses a scheme for text that has none, so a bare host name still becomes a web
// address.
QUrl TForm4::jumpUrl() const { return QUrl::fromUserInput(m_ui->LMDSimpleLabel2->property("Jump").toString()); }

void TForm4::setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

void TForm4::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example after a restore from the taskbar,
    // so the figures are measured only when the program shows the box; guarded keeps an exception
    // from leaving the event handler.
    if (!event->spontaneous())
        errorreport::guarded([this] { FormShow(); });
}

void TForm4::FormShow()
{
    m_ui->Label7->setText(GetFileVersionText(m_programFile));
    // 64-bit all the way: the figure passes 2 GB on most machines.
    const qint64 freeBytes = m_ss.MemPhysFree();
    // Integer division rounds down: 1536 bytes shows as "1 KB".
    m_ui->Label5->setText(QString::number(freeBytes / 1024) + QStringLiteral(" KB"));
}

void TForm4::Button1Click() { close(); }

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->LMDSimpleLabel2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QUrl url = jumpUrl();
        // The opener is looked up on each click, so a test can replace it at any time.
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
