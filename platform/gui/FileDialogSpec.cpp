/*
 * Keeps a file dialog's settings with its window and runs them through the dialog provider.
 */
#include "platform/gui/FileDialogSpec.h"

FileDialogSpec::FileDialogSpec(Kind kind, const QString &name, QObject *parent) : QObject(parent), m_kind(kind)
{
    setObjectName(name);
}

bool FileDialogSpec::execute(QWidget *parent)
{
    // Works on a copy, so a cancelled dialog cannot alter the stored request. Only the file name
    // and filter index are taken back.
    dialogs::FileRequest r = m_request;
    const bool ok = m_kind == Open ? dialogs::openFile(parent, r) : dialogs::saveFile(parent, r);
    if (ok) {
        m_request.fileName = r.fileName;
        m_request.filterIndex = r.filterIndex;
    }
    return ok;
}
