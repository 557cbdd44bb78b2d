#include "reportengine/designer/DesignDocument.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace report {

class DesignDocument::SnapshotCommand final : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument &doc, const QString &text, ReportTemplate before, ReportTemplate after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {}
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
{}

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

bool DesignDocument::isModified() const { return !m_undoStack->isClean(); }

void DesignDocument::markSaved() { m_undoStack->setClean(); }

void DesignDocument::revertToSaved()
{
    const int clean = m_undoStack->cleanIndex();
    if (clean >= 0) {
        m_undoStack->setIndex(clean);
        return;
    }
    // The saved state left the history (saved, undone past, then edited
    // anew): the file holds it. Failing that, the template as it was opened.
    try {
        ReportTemplate saved = TemplateReader::readFile(m_template.fileName());
        saved.setFileName(m_template.fileName());
        m_template = std::move(saved);
        m_undoStack->clear();
        Q_EMIT changed();
    } catch (const Exception &) {
        m_undoStack->setIndex(0);
    }
}

} // namespace report
