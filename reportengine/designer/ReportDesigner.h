#pragma once

#include "reportengine/designer/TemplateEdits.h"
#include "reportengine/engine/Band.h"
#include "reportengine/engine/Element.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QSplitter;

namespace report {

class DesignDocument;
class DesignScene;
class DesignerView;
class PropertyPanel;
class Report;

// The end-user report designer: a modal window that edits the template of a
// report on its page, with the report's pipelines for binding data texts and
// for previewing. A host creates it, gives it the report (template loaded,
// pipelines filled), sets its caption, size and position and shows it:
//
//     ReportDesigner designer(this);
//     designer.setReport(&r1);
//     designer.setCaption(QStringLiteral("..."));
//     designer.setGeometry(100, 50, 600, 400);
//     designer.ShowModal();
//
// Edits change the report's template in place; Save writes it to the
// template's file. Closing with unsaved changes asks whether to save them
// (through the dialog seam); answering no puts the template back as it was
// last loaded or saved.
class ReportDesigner final : public QDialog
{
    Q_OBJECT
public:
    // A request for the designer's own help, raised by its help menu. command
    // and data follow the classic help-request convention: HelpContents, 0.
    struct HelpRequest
    {
        QString helpFile;
        unsigned command;
        qintptr data;
    };
    static constexpr unsigned HelpContents = 3;
    // Who answers help requests, for every designer of the program (the
    // program's help hook); nullptr: requests go unanswered.
    using HelpHandler = std::function<void(const HelpRequest &)>;
    static void setHelpHandler(HelpHandler handler);

    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // The report whose template is designed (not owned; must outlive the
    // designer's use). Null designs an empty template of the designer's own.
    void setReport(Report *report);
    Report *report() const { return m_report; }

    // The window caption ("Caption").
    QString caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // The designer's help file; by default "ReportDesigner.hlp" beside the
    // program.
    const QString &helpFile() const { return m_helpFile; }
    void setHelpFile(const QString &file) { m_helpFile = file; }

    // Shows the designer modally and returns when it is closed.
    int ShowModal();

    // The commands of the menus, for hosts and tests. save() and saveAs()
    // return whether the template was written.
    bool save();
    bool saveAs();
    void preview();
    void copySelection();
    void paste();
    void deleteSelection();
    void bringToFront();
    void sendToBack();
    void undo();
    void redo();
    void requestHelp();

    DesignDocument &document() const { return *m_document; }
    DesignScene &scene() const { return *m_scene; }
    DesignerView &view() const { return *m_view; }
    PropertyPanel &propertyPanel() const { return *m_panel; }

public Q_SLOTS:
    // Closing asks about unsaved changes first; no or cancel keeps it open.
    void reject() override;

Q_SIGNALS:
    // Raised with every help request, besides the program-wide handler.
    void helpRequested(const QString &helpFile);

private:
    void buildMenus();
    // Drops the editing parts of the current report, views before document.
    void releaseEditor();
    void updateState();
    // True when the designer may close: nothing unsaved, saved, or discarded.
    bool confirmClose();

    Report *m_report = nullptr;
    std::unique_ptr<Report> m_ownReport;
    std::unique_ptr<DesignDocument> m_document;
    DesignScene *m_scene = nullptr;
    DesignerView *m_view = nullptr;
    PropertyPanel *m_panel = nullptr;
    QWidget *m_panelScroll = nullptr; // holds the panel
    QSplitter *m_splitter;
    QLabel *m_status;
    QComboBox *m_zoom;
    QString m_helpFile;
    std::vector<CopiedElement> m_clipboard;
    int m_pasteCount = 0;

    QAction *m_undo, *m_redo, *m_copy, *m_paste, *m_delete, *m_front, *m_back, *m_snap;
    QActionGroup *m_tools;
};

} // namespace report
