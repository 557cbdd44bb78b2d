#pragma once

#include "reportengine/engine/ReportTemplate.h"

#include <QObject>
#include <QString>
#include <functional>

class QUndoStack;

namespace report {

// The template being designed and its edit history. Every change goes
// through edit(), which records the template before and after it, so any
// edit can be undone and redone whatever it touched. Templates are small (a
// few hundred elements at most), so whole snapshots cost less than they
// would save in per-edit undo code. The template's file name is not part of
// the history: Save As is not undone.
class DesignDocument final : public QObject
{
    Q_OBJECT
public:
    // tpl: the template edited in place (not owned; must outlive this).
    explicit DesignDocument(ReportTemplate &tpl, QObject *parent = nullptr);
    ~DesignDocument() override;

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QUndoStack *undoStack() const { return m_undoStack; }

    // Applies change as one undoable step called text. A change that leaves
    // the template as it was (by its file form) records nothing.
    void edit(const QString &text, const std::function<void(ReportTemplate &)> &change);

    // Whether the template differs from the one last loaded or saved.
    bool isModified() const;
    // The template as it stands is the saved one.
    void markSaved();
    // Goes back to the template as last loaded or saved.
    void revertToSaved();

Q_SIGNALS:
    // The template changed (an edit, an undo or a redo).
    void changed();

private:
    class SnapshotCommand;

    ReportTemplate &m_template;
    QUndoStack *m_undoStack;
};

} // namespace report
