/*
 * Routes file dialogs and message boxes through a replaceable provider whose default drives real
 * Qt dialogs. A file request's pipe-separated filter is turned into Qt name filters and the dialog
 * is shown. On acceptance the chosen file and 1-based filter index are written back into the
 * request. Message box flags are split into an icon nibble and a button nibble, and the pressed
 * button is mapped back to the platform's answer codes.
 */
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace dialogs {
namespace {

class QtProvider final : public Provider
{
public:
    bool openFile(QWidget *parent, FileRequest &r) override { return run(parent, r, QFileDialog::AcceptOpen); }
    bool saveFile(QWidget *parent, FileRequest &r) override { return run(parent, r, QFileDialog::AcceptSave); }

    int messageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags) override
    {
        // Without a parent the box attaches to the active window, so window modality still has a
        // window to block.
        QMessageBox box(parent ? parent : QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(text);
        // The icon values sit in the second nibble, from 0x10 to 0x40. Any other value there
        // leaves the box without an icon.
        switch (flags & 0xF0) {
        case MbIconError: box.setIcon(QMessageBox::Critical); break;
        case MbIconQuestion: box.setIcon(QMessageBox::Question); break;
        case MbIconWarning: box.setIcon(QMessageBox::Warning); break;
        case MbIconInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // The low nibble picks the buttons. MbOk and any value not listed give a single Ok.
        switch (flags & 0xF) {
        case MbOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
        case MbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
        }
        // MbTaskModal blocks every window of the application; without it only the parent's window
        // is blocked.
        box.setWindowModality(flags & MbTaskModal ? Qt::ApplicationModal : Qt::WindowModal);
        // Any result other than Yes, No or Cancel, Ok included, is answered as IdOk.
        switch (box.exec()) {
        case QMessageBox::Yes: return IdYes;
        case QMessageBox::No: return IdNo;
        case QMessageBox::Cancel: return IdCancel;
        default: return IdOk;
        }
    }

private:
    static bool run(QWidget *parent, FileRequest &r, QFileDialog::AcceptMode mode)
    {
        QFileDialog dlg(parent, r.title);
        dlg.setAcceptMode(mode);
        // Open dialogs demand an existing file only when fileMustExist is set. Save dialogs accept
        // any name.
        dlg.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                        : r.fileMustExist               ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
        const QStringList filters = qtNameFilters(r.filter);
        dlg.setNameFilters(filters);
        // filterIndex is 1-based. An index outside 1 to the filter count leaves the dialog's first
        // filter selected.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
            dlg.selectNameFilter(filters.at(r.filterIndex - 1));
        if (!r.defaultExt.isEmpty())
            dlg.setDefaultSuffix(r.defaultExt);
        if (!r.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!r.initialDir.isEmpty())
            dlg.setDirectory(r.initialDir);
        // The folder part of fileName sets the starting folder only when initialDir is empty and
        // that folder exists. Either way, only the bare name is preselected.
        if (!r.fileName.isEmpty()) {
            const QFileInfo fi(r.fileName);
            if (r.initialDir.isEmpty() && fi.dir().exists())
                dlg.setDirectory(fi.absolutePath());
            dlg.selectFile(fi.fileName());
        }
        // A cancelled dialog leaves the request unchanged. Only an accepted one writes fileName
        // and filterIndex back.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        r.fileName = dlg.selectedFiles().constFirst();
        // The chosen filter is looked up by text in the same list built above, so its position
        // plus one is the platform index. A filter that is not found keeps the old index.
        const int idx = filters.indexOf(dlg.selectedNameFilter());
        if (idx >= 0)
            r.filterIndex = idx + 1;
        return true;
    }
};

Provider *g_provider = nullptr;

} // namespace

Provider &provider()
{
    static QtProvider qtProvider;
    // An installed provider takes precedence. The Qt provider is a function static, created on the
    // first call.
    return g_provider ? *g_provider : qtProvider;
}

void setProvider(Provider *p) { g_provider = p; }

QStringList qtNameFilters(const QString &platformFilter)
{
    QStringList out;
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    // Parts are taken as description and pattern pairs. A trailing description without patterns is
    // dropped, so "A|*.a|B" gives one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // "*.a;*.b" becomes "*.a *.b", the separator Qt name filters use.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString description = parts.at(i);
        // A description that already ends with its patterns in parentheses
        // ("Arquivos de Deformação (*.dff)") is a Qt filter as it stands.
        if (description.trimmed().endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            out << description.trimmed();
        else
            out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return out;
}

} // namespace dialogs
