#pragma once

#include "reportengine/widgets/PrintSettings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace report {

// The engine's print dialog: the printer, or (when the report allows printing
// to files or to the archive) a file device with its file name, the pages and
// the copies. File choices and questions go through the dialog seam; texts
// come in the engine's language. Child widgets carry object names
// ("device", "printer", "fileName", "browse", "allPages", "pageRange",
// "fromPage", "toPage", "copies") so tests can drive the dialog.
class PrintDialog final : public QDialog
{
    Q_OBJECT
public:
    // pageCount: pages of the report (bounds of the page range).
    PrintDialog(const PrintSettings &settings, int pageCount, bool allowPrintToFile, bool allowPrintToArchive = false,
                QWidget *parent = nullptr);

    PrintSettings settings() const;

    // Shows the dialog modally; on confirmation stores the choices in settings
    // and returns true. Cancelling returns false and changes nothing.
    static bool run(QWidget *parent, PrintSettings &settings, int pageCount, bool allowPrintToFile,
                    bool allowPrintToArchive = false);

    // Confirming refuses the printer when none is installed, and asks before
    // a typed file name replaces an existing file.
    void accept() override;

    // The installed printers and the default one; tests may set the list
    // (nullptr goes back to the system's).
    static QStringList printerNames();
    static void setPrinterNamesForTests(const QStringList *names);

private:
    OutputDevice currentDevice() const;
    void deviceChanged();
    bool browse();
    // Every file the chosen device would write for the chosen pages.
    QStringList outputFiles() const;
    bool confirmOverwrite();

    QComboBox *m_device;
    QComboBox *m_printer;
    QLineEdit *m_fileName;
    QPushButton *m_browse;
    QRadioButton *m_allPages;
    QRadioButton *m_pageRange;
    QSpinBox *m_fromPage;
    QSpinBox *m_toPage;
    QSpinBox *m_copies;
    int m_pageCount;
    // The file name the file dialog returned; it has asked about replacing.
    QString m_browsedName;
};

} // namespace report
