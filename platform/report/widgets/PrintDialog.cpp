/*
 * Builds and runs the print dialog, seeding every control from a PrintSettings and reading them
 * back into a new one on confirmation. The device combo stores each OutputDevice as item data, and
 * deviceChanged switches between the printer controls and the file controls, rewriting the file
 * name's extension to match the device. browse fills the name through the dialogs seam. accept
 * will not close on a file device with a blank name unless browse supplies one. run copies
 * settings() into the caller's settings only when the dialog is accepted.
 */
#include "reportengine/widgets/PrintDialog.h"

#include "platform/gui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace report {

PrintDialog::PrintDialog(const PrintSettings &settings, int pageCount, bool allowPrintToFile, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Imprimir"));
    // Clamped so the page spin boxes always have a usable range of at least 1 to 1, even for an
    // empty or negative page count.
    pageCount = qMax(1, pageCount);

    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("device"));
    // Each item's data is the device's enum value as an int, and currentDevice casts it back, so
    // the order of the items does not matter.
    m_device->addItem(OutputDeviceInfo::description(OutputDevice::Printer), int(OutputDevice::Printer));
    if (allowPrintToFile)
        for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Xlsx})
            m_device->addItem(OutputDeviceInfo::description(d), int(d));
    // findData returns -1 when the saved device is not offered, for instance a file device while
    // allowPrintToFile is off. The index then falls back to 0, the printer.
    m_device->setCurrentIndex(qMax(0, m_device->findData(int(settings.device))));

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        m_printer->addItem(name);
    // An empty saved name means the system default. When the wanted name is not installed, the
    // combo keeps its first entry, or stays empty if no printer exists.
    const QString wanted = settings.printerName.isEmpty() ? defaultPrinter : settings.printerName;
    if (m_printer->findText(wanted) >= 0)
        m_printer->setCurrentIndex(m_printer->findText(wanted));

    m_fileName = new QLineEdit(settings.fileName, this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_browse = new QPushButton(QStringLiteral("Procurar..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);

    m_allPages = new QRadioButton(QStringLiteral("Todas"), this);
    m_allPages->setObjectName(QStringLiteral("allPages"));
    m_pageRange = new QRadioButton(QStringLiteral("Páginas"), this);
    m_pageRange->setObjectName(QStringLiteral("pageRange"));
    m_fromPage = new QSpinBox(this);
    m_fromPage->setObjectName(QStringLiteral("fromPage"));
    m_toPage = new QSpinBox(this);
    m_toPage->setObjectName(QStringLiteral("toPage"));
    m_fromPage->setRange(1, pageCount);
    m_toPage->setRange(1, pageCount);
    // A saved range counts only when both ends are positive; 0 on either end means all pages. For
    // example, fromPage 3 with toPage 0 opens on "Todas", showing 1 to pageCount.
    const bool ranged = settings.fromPage > 0 && settings.toPage > 0;
    // setValue clamps to the range set above, so a saved end beyond this report's page count
    // becomes its last page.
    m_fromPage->setValue(ranged ? settings.fromPage : 1);
    m_toPage->setValue(ranged ? settings.toPage : pageCount);
    (ranged ? m_pageRange : m_allPages)->setChecked(true);
    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(m_allPages);
    pagesRow->addWidget(m_pageRange);
    pagesRow->addWidget(m_fromPage);
    pagesRow->addWidget(new QLabel(QStringLiteral("a"), this));
    pagesRow->addWidget(m_toPage);
    pagesRow->addStretch();

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 999);
    m_copies->setValue(qMax(1, settings.copies));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Imprimir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Destino:"), m_device);
    form->addRow(QStringLiteral("Impressora:"), m_printer);
    form->addRow(QStringLiteral("Arquivo:"), fileRow);
    form->addRow(QStringLiteral("Páginas:"), pagesRow);
    form->addRow(QStringLiteral("Cópias:"), m_copies);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);
    connect(m_device, &QComboBox::currentIndexChanged, this, &PrintDialog::deviceChanged);
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    // The spin boxes are live only while the range button is checked. The two radio buttons share
    // a parent and are auto-exclusive, so checking "Todas" turns this button off.
    connect(m_pageRange, &QRadioButton::toggled, this, [this](bool on) {
        m_fromPage->setEnabled(on);
        m_toPage->setEnabled(on);
    });
    // setChecked ran before the toggled connection existed, so the initial enabled state has to be
    // set by hand here.
    m_fromPage->setEnabled(ranged);
    m_toPage->setEnabled(ranged);
    // Called once by hand because setCurrentIndex also ran before currentIndexChanged was
    // connected.
    deviceChanged();
}

OutputDevice PrintDialog::currentDevice() const
{
    return OutputDevice(m_device->currentData().toInt());
}

void PrintDialog::deviceChanged()
{
    const bool printer = currentDevice() == OutputDevice::Printer;
    m_printer->setEnabled(printer);
    m_copies->setEnabled(printer);
    m_fileName->setEnabled(!printer);
    m_browse->setEnabled(!printer);
    // Nothing is rewritten when the name is empty, so a blank name stays blank and accept will ask
    // for one later.
    if (!printer && !m_fileName->text().isEmpty()) {
        // Keep the name, change the extension to the device's.
        const QFileInfo info(m_fileName->text());
        const QString ext = OutputDeviceInfo::extension(currentDevice());
        // The comparison ignores case, so "REL.PDF" is kept as it is when the device's extension
        // is "pdf". For "c:/out/rel.pdf" and a device whose extension is "png", the suffix and its
        // dot are cut and the text becomes "c:/out/rel.png". A name with no suffix just gets
        // ".png" appended.
        if (info.suffix().compare(ext, Qt::CaseInsensitive) != 0) {
            const QString path = info.suffix().isEmpty() ? m_fileName->text()
                                                         : m_fileName->text().left(m_fileName->text().size() - info.suffix().size() - 1);
            m_fileName->setText(path + QLatin1Char('.') + ext);
        }
    }
}

bool PrintDialog::browse()
{
    const OutputDevice device = currentDevice();
    dialogs::FileRequest request;
    request.title = QStringLiteral("Imprimir em arquivo");
    request.filter = OutputDeviceInfo::fileFilter(device);
    request.defaultExt = OutputDeviceInfo::extension(device);
    request.fileName = m_fileName->text();
    request.overwritePrompt = true;
    // When saveFile returns false the name is left unchanged, and the false result tells accept to
    // keep the dialog open.
    if (!dialogs::saveFile(this, request))
        return false;
    m_fileName->setText(request.fileName);
    return true;
}

PrintSettings PrintDialog::settings() const
{
    PrintSettings s;
    s.device = currentDevice();
    s.printerName = m_printer->currentText();
    s.fileName = m_fileName->text();
    s.copies = m_copies->value();
    // The ends are written only for a checked range, and in order, so choosing 7 to 3 yields 3 to
    // 7.
    if (m_pageRange->isChecked()) {
        s.fromPage = qMin(m_fromPage->value(), m_toPage->value());
        s.toPage = qMax(m_fromPage->value(), m_toPage->value());
    }
    return s;
}

void PrintDialog::accept()
{
    // A file device needs a file: ask for one rather than print nowhere.
    if (currentDevice() != OutputDevice::Printer && m_fileName->text().trimmed().isEmpty() && !browse())
        return;
    QDialog::accept();
}

bool PrintDialog::run(QWidget *parent, PrintSettings &settings, int pageCount, bool allowPrintToFile)
{
    // The dialog lives on the stack for the modal exec, and the caller's settings are overwritten
    // only after acceptance.
    PrintDialog dialog(settings, pageCount, allowPrintToFile, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

} // namespace report
