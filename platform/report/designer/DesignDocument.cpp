#include "platform/report/designer/DesignDocument.h"

#include "platform/report/TemplateWriter.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace report {

class DesignDocument::SnapshotCommand final : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument &doc, const QString &text, ReportTemplate before, ReportTemplate after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { restore(m_before); }
    void redo() override { restore(m_after); }

private:
    void restore(const ReportTemplate &snapshot)
    {
        const QString fileName = m_doc.m_template.fileName();
        m_doc.m_template = snapshot;
        m_doc.m_template.setFileName(fileName);
        Q_EMIT m_doc.changed();
    }

    DesignDocument &m_doc;
    ReportTemplate m_before;
    ReportTemplate m_after;
};

DesignDocument::DesignDocument(ReportTemplate &tpl, QObject *parent)
    : QObject(parent), m_template(tpl), m_undoStack(new QUndoStack(this))
{
}

DesignDocument::~DesignDocument() = default;

void DesignDocument::edit(const QString &text, const std::function<void(ReportTemplate &)> &change)
{
    ReportTemplate before = m_template;
    ReportTemplate after = m_template;
    change(after);
    // Editors commit when they lose the focus even when nothing was typed;
    // such non-edits must not fill the history or mark the template modified.
    if (TemplateWriter::toJson(after) == TemplateWriter::toJson(before))
        return;
    m_undoStack->push(new SnapshotCommand(*this, text, std::move(before), std::move(after)));
}

bool DesignDocument::isModified() const
{
    return !m_undoStack->isClean();
}

void DesignDocument::markSaved()
{
    m_undoStack->setClean();
}

void DesignDocument::revertToSaved()
{
    // A clean state that the history no longer reaches (saved, then undone
    // past and edited anew) is -1: nothing to go back to but the history's
    // start.
    const int clean = m_undoStack->cleanIndex();
    m_undoStack->setIndex(clean < 0 ? 0 : clean);
}

} // namespace report
