/*
 * A modal print dialog that chooses the output device (a printer, a file format or the archive),
 * the printer, the file name, the page range and the number of copies. A PrintSettings seeds it,
 * and settings() reads the choices back. run builds the dialog, executes it and copies the
 * settings back only on acceptance. deviceChanged switches between the printer controls and the
 * file controls and gives the file name the device's extension. accept checks before closing: a
 * printer must exist, and a file device needs a name, asked for through browse, or a confirmed
 * overwrite.
 */
#include "reportengine/widgets/PrintDialog.h"

#include "platform/gui/Dialogs.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/ImageExporter.h"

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

namespace {
// When set, printerNames returns this list instead of the installed printers, and the constructor
// skips the system default printer. Only the pointer is kept, so the list must outlive every
// dialog built while it is set.
const QStringList *testPrinterNames = nullptr;
}

QStringList PrintDialog::printerNames()
{
    return testPrinterNames ? *testPrinterNames : QPrinterInfo::availablePrinterNames();
}

// Passing nullptr sends printerNames back to the installed printers.
void PrintDialog::setPrinterNamesForTests(const QStringList *names) { testPrinterNames = names; }

PrintDialog::PrintDialog(const PrintSettings &settings, int pageCount, bool allowPrintToFile, bool allowPrintToArchive,
                         QWidget *parent)
    : QDialog(parent), m_pageCount(qMax(1, pageCount))
{
    setWindowTitle(EngineText::pick("Imprimir", "Imprimir"));
    // Rebound to at least 1, so the spin box ranges below are never (1, 0): a report of 0 pages
    // offers pages 1 to 1.
    pageCount = m_pageCount;

    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("device"));
    m_device->addItem(OutputDeviceInfo::description(OutputDevice::Printer), int(OutputDevice::Printer));
    if (allowPrintToFile)
        for (OutputDevice d :
             {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Xlsx})
            m_device->addItem(OutputDeviceInfo::description(d), int(d));
    if (allowPrintToArchive)
        m_device->addItem(OutputDeviceInfo::description(OutputDevice::Archive), int(OutputDevice::Archive));
    // findData gives -1 for a device not offered, such as Xlsx when file output is not allowed,
    // and qMax then falls back to index 0, the printer.
    m_device->setCurrentIndex(qMax(0, m_device->findData(int(settings.device))));

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    const QStringList printers = printerNames();
    for (const QString &name : printers)
        m_printer->addItem(name);
    if (printers.isEmpty())
        m_printer->setPlaceholderText(
            EngineText::pick("(nenhuma impressora instalada)", "(ninguna impresora instalada)"));
    // With no printer saved, the system default is preselected. Under a test list it is not, so
    // tests do not depend on the machine. A wanted name missing from the list keeps the combo's
    // current choice, which is the first printer added or none.
    const QString wanted =
        settings.printerName.isEmpty() && !testPrinterNames ? QPrinterInfo::defaultPrinterName() : settings.printerName;
    if (m_printer->findText(wanted) >= 0)
        m_printer->setCurrentIndex(m_printer->findText(wanted));

    m_fileName = new QLineEdit(settings.fileName, this);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_browse = new QPushButton(EngineText::pick("Procurar...", "Examinar..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);

    m_allPages = new QRadioButton(EngineText::pick("Todas", "Todas"), this);
    m_allPages->setObjectName(QStringLiteral("allPages"));
    m_pageRange = new QRadioButton(EngineText::pick("Páginas", "Páginas"), this);
    m_pageRange->setObjectName(QStringLiteral("pageRange"));
    m_fromPage = new QSpinBox(this);
    m_fromPage->setObjectName(QStringLiteral("fromPage"));
    m_toPage = new QSpinBox(this);
    m_toPage->setObjectName(QStringLiteral("toPage"));
    m_fromPage->setRange(1, pageCount);
    m_toPage->setRange(1, pageCount);
    // A range counts only when both ends are positive. Otherwise all pages are chosen, and the
    // boxes are preset to 1 and pageCount. QSpinBox clamps saved ends beyond the report: to 50 on
    // a 10-page report shows 10.
    const bool ranged = settings.fromPage > 0 && settings.toPage > 0;
    m_fromPage->setValue(ranged ? settings.fromPage : 1);
    m_toPage->setValue(ranged ? settings.toPage : pageCount);
    (ranged ? m_pageRange : m_allPages)->setChecked(true);
    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(m_allPages);
    pagesRow->addWidget(m_pageRange);
    pagesRow->addWidget(m_fromPage);
    pagesRow->addWidget(new QLabel(EngineText::pick("a", "a"), this));
    pagesRow->addWidget(m_toPage);
    pagesRow->addStretch();

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 999);
    m_copies->setValue(qMax(1, settings.copies));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(EngineText::pick("Imprimir", "Imprimir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(EngineText::pick("Cancelar", "Cancelar"));

    auto *form = new QFormLayout(this);
    form->addRow(EngineText::pick("Destino:", "Destino:"), m_device);
    form->addRow(EngineText::pick("Impressora:", "Impresora:"), m_printer);
    form->addRow(EngineText::pick("Arquivo:", "Archivo:"), fileRow);
    form->addRow(EngineText::pick("Páginas:", "Páginas:"), pagesRow);
    form->addRow(EngineText::pick("Cópias:", "Copias:"), m_copies);
    form->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);
    connect(m_device, &QComboBox::currentIndexChanged, this, &PrintDialog::deviceChanged);
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_pageRange, &QRadioButton::toggled, this, [this](bool on) {
        m_fromPage->setEnabled(on);
        m_toPage->setEnabled(on);
    });
    // Set here because setChecked ran before the toggled connection existed, so that handler never
    // saw the first state.
    m_fromPage->setEnabled(ranged);
    m_toPage->setEnabled(ranged);
    // Called once by hand, because currentIndexChanged was connected after setCurrentIndex. This
    // makes the enabled states and the extension match the first device.
    deviceChanged();
}

OutputDevice PrintDialog::currentDevice() const { return OutputDevice(m_device->currentData().toInt()); }

void PrintDialog::deviceChanged()
{
    const bool printer = currentDevice() == OutputDevice::Printer;
    m_printer->setEnabled(printer);
    m_copies->setEnabled(printer);
    m_fileName->setEnabled(!printer);
    m_browse->setEnabled(!printer);
    if (!printer && !m_fileName->text().isEmpty()) {
        // Keep the name, change the extension to the device's.
        const QFileInfo info(m_fileName->text());
        const QString ext = OutputDeviceInfo::extension(currentDevice());
        // The compare ignores case, so Report.PDF stays as it is under Pdf. report.pdf switched to
        // Png becomes report.png, and a bare report becomes report.png. Going back to the printer
        // only disables the field and keeps the name.
        if (info.suffix().compare(ext, Qt::CaseInsensitive) != 0) {
            const QString path = info.suffix().isEmpty()
                                     ? m_fileName->text()
                                     : m_fileName->text().left(m_fileName->text().size() - info.suffix().size() - 1);
            m_fileName->setText(path + QLatin1Char('.') + ext);
        }
    }
}

// Returns false when the user cancels. The chosen name is remembered so that confirmOverwrite does
// not ask again about the name this save dialog, with its own overwrite prompt, has already
// accepted.
bool PrintDialog::browse()
{
    const OutputDevice device = currentDevice();
    dialogs::FileRequest request;
    request.title = EngineText::pick("Imprimir em arquivo", "Imprimir en archivo");
    request.filter = OutputDeviceInfo::fileFilter(device);
    request.defaultExt = OutputDeviceInfo::extension(device);
    request.fileName = m_fileName->text();
    request.overwritePrompt = true;
    if (!dialogs::saveFile(this, request))
        return false;
    m_fileName->setText(request.fileName);
    m_browsedName = request.fileName;
    return true;
}

QStringList PrintDialog::outputFiles() const
{
    const QString name = m_fileName->text().trimmed();
    // Only PNG writes one file per page. Every other device writes just the one name.
    if (currentDevice() != OutputDevice::Png)
        return {name};
    const PrintSettings s = settings();
    // For PNG the count is the pages to be written, and it sets how many names pageFileNames
    // derives: a range from 3 to 5 gives 3, and all pages gives m_pageCount.
    const int pages = s.fromPage > 0 ? s.toPage - s.fromPage + 1 : m_pageCount;
    return ImageExporter::pageFileNames(name, pages);
}

bool PrintDialog::confirmOverwrite()
{
    // The file dialog has asked already about the name it returned.
    if (m_fileName->text().trimmed() == m_browsedName)
        return true;
    // Asks once, about the first existing file only; the answer covers all of the listed files.
    for (const QString &file : outputFiles()) {
        if (!QFileInfo::exists(file))
            continue;
        const QString question = EngineText::pick("O arquivo \"%1\" já existe.\nDeseja substituí-lo?",
                                                  "El archivo \"%1\" ya existe.\n¿Desea reemplazarlo?")
                                     .arg(file);
        return dialogs::messageBox(this, question, windowTitle(), dialogs::MbYesNo | dialogs::MbIconQuestion)
               == dialogs::IdYes;
    }
    return true;
}

PrintSettings PrintDialog::settings() const
{
    PrintSettings s;
    s.device = currentDevice();
    s.printerName = m_printer->currentText();
    s.fileName = m_fileName->text();
    s.copies = m_copies->value();
    // Ends entered backwards are swapped, so from 7 to 3 yields 3 to 7. With All checked, fromPage
    // and toPage are left untouched, and outputFiles reads fromPage not above 0 as all pages.
    if (m_pageRange->isChecked()) {
        s.fromPage = qMin(m_fromPage->value(), m_toPage->value());
        s.toPage = qMax(m_fromPage->value(), m_toPage->value());
    }
    return s;
}

void PrintDialog::accept()
{
    // The printer path closes only when at least one printer is listed. The warning keeps the
    // dialog open so that a file device can still be chosen.
    if (currentDevice() == OutputDevice::Printer) {
        // Said now, before the report is laid out; the file devices remain.
        if (m_printer->count() == 0) {
            dialogs::messageBox(
                this,
                EngineText::pick(
                    "Não há impressora instalada.\nEscolha um arquivo como destino ou instale uma impressora.",
                    "No hay ninguna impresora instalada.\nElija un archivo como destino o instale una impresora."),
                windowTitle(), dialogs::MbOk | dialogs::MbIconWarning);
            return;
        }
        QDialog::accept();
        return;
    }
    // A file device needs a file: ask for one rather than print nowhere.
    if (m_fileName->text().trimmed().isEmpty()) {
        // A cancelled browse keeps the dialog open. A chosen name skips confirmOverwrite, since
        // the save dialog has already asked about it.
        if (!browse())
            return;
    } else if (!confirmOverwrite()) {
        return;
    }
    QDialog::accept();
}

// settings is both input and output: it seeds the dialog and is overwritten only on acceptance, so
// on cancel the caller keeps its own values.
bool PrintDialog::run(QWidget *parent, PrintSettings &settings, int pageCount, bool allowPrintToFile,
                      bool allowPrintToArchive)
{
    PrintDialog dialog(settings, pageCount, allowPrintToFile, allowPrintToArchive, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

} // namespace report
