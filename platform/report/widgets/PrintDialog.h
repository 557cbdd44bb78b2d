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
// to files) a file device with its file name, the pages and the copies. File
// choices go through the dialog seam. Child widgets carry object names
// ("device", "printer", "fileName", "browse", "allPages", "pageRange",
// "fromPage", "toPage", "copies") so tests can drive the dialog.
class PrintDialog final : public QDialog
{
    Q_OBJECT
public:
    // pageCount: pages of the report (bounds of the page range).
    PrintDialog(const PrintSettings &settings, int pageCount, bool allowPrintToFile, QWidget *parent = nullptr);

    PrintSettings settings() const;

    // Shows the dialog modally; on confirmation stores the choices in settings
    // and returns true. Cancelling returns false and changes nothing.
    static bool run(QWidget *parent, PrintSettings &settings, int pageCount, bool allowPrintToFile);

    void accept() override;

private:
    OutputDevice currentDevice() const;
    void deviceChanged();
    bool browse();

    QComboBox *m_device;
    QComboBox *m_printer;
    QLineEdit *m_fileName;
    QPushButton *m_browse;
    QRadioButton *m_allPages;
    QRadioButton *m_pageRange;
    QSpinBox *m_fromPage;
    QSpinBox *m_toPage;
    QSpinBox *m_copies;
};

} // namespace report
