#pragma once

#include <QObject>
#include <QString>

#include "platform/gui/Dialogs.h"

// A file dialog component of a window definition (od1, sd1, ...): its
// settings live with the window, and the translator translates its Filter
// and Title like any other text of the window.
class FileDialogSpec final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Filter READ filter WRITE setFilter)
    Q_PROPERTY(QString Title READ title WRITE setTitle)
public:
    enum Kind { Open, Save };
    FileDialogSpec(Kind kind, const QString &name, QObject *parent);

    QString filter() const { return m_request.filter; }
    void setFilter(const QString &f) { m_request.filter = f; }
    QString title() const { return m_request.title; }
    void setTitle(const QString &t) { m_request.title = t; }
    QString defaultExt() const { return m_request.defaultExt; }
    void setDefaultExt(const QString &e) { m_request.defaultExt = e; }
    int filterIndex() const { return m_request.filterIndex; }
    void setFilterIndex(int i) { m_request.filterIndex = i; }
    QString fileName() const { return m_request.fileName; }
    void setFileName(const QString &f) { m_request.fileName = f; }
    void setOverwritePrompt(bool on) { m_request.overwritePrompt = on; }
    void setFileMustExist(bool on) { m_request.fileMustExist = on; }

    // Shows the dialog through the dialog seam; FileName and FilterIndex keep
    // the user's choice for the next use.
    bool execute(QWidget *parent);

private:
    Kind m_kind;
    dialogs::FileRequest m_request;
};
