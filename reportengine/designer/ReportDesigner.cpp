/*
 * Hosts a modal editor for a report template. A DesignDocument holds the template and its undo
 * stack, a DesignScene and DesignerView draw it, and a PropertyPanel edits it, with the view and
 * panel side by side in a splitter. setReport tears down any previous editor and builds a new one.
 * It connects the undo stack and scene selection to updateState, which refreshes action enabling,
 * undo and redo labels and the status line. Copy, paste, delete and stacking-order changes go
 * through DesignDocument::edit as named undo steps, and closing asks whether to save or revert a
 * modified template.
 */
#include "reportengine/designer/ReportDesigner.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/ErrorReport.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/DesignScene.h"
#include "reportengine/designer/DesignerView.h"
#include "reportengine/designer/PropertyPanel.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/widgets/Report.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

// A function-local static, so one handler is shared by every designer in the process and is only
// constructed on first use.
ReportDesigner::HelpHandler &helpHandler()
{
    static ReportDesigner::HelpHandler handler;
    return handler;
}

// Pasted copies step down and right from their originals, so each stays
// visible and can be grabbed.
constexpr double PasteStepMm = 2.0;

} // namespace

// Replaces the shared handler; requestHelp reads it at call time, so every open designer sees the
// change at once.
void ReportDesigner::setHelpHandler(HelpHandler handler) { helpHandler() = std::move(handler); }

// buildMenus needs the layout created below, and setReport at the end reads m_snap, m_tools and
// m_zoom, which buildMenus creates, so this order must stay.
ReportDesigner::ReportDesigner(QWidget *parent)
    : QDialog(parent), m_splitter(new QSplitter(Qt::Horizontal, this)), m_status(new QLabel(this)),
      m_zoom(new QComboBox(this))
{
    setObjectName(QStringLiteral("reportDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    // The help file is looked up next to the executable, not in the working directory.
    m_helpFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ReportDesigner.hlp"));
    m_status->setObjectName(QStringLiteral("status"));
    m_zoom->setObjectName(QStringLiteral("zoom"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    layout->addWidget(m_splitter, 1);
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);
    setReport(nullptr);
}

ReportDesigner::~ReportDesigner() { releaseEditor(); }

void ReportDesigner::releaseEditor()
{
    // The scene and the panel refer to the document: they go first. The
    // history announces its own end, which nobody may hear any more.
    if (m_document)
        m_document->undoStack()->disconnect(this);
    // The panel is not deleted directly; it is a child of the scroll area and goes with it, which
    // is why m_panel is only nulled.
    delete m_view;
    delete m_panelScroll;
    delete m_scene;
    // Nulling each pointer makes a second call, such as the destructor after setReport, delete
    // nothing twice, and makes updateState return early.
    m_view = nullptr;
    m_panelScroll = nullptr;
    m_panel = nullptr;
    m_scene = nullptr;
    // The document goes last because the scene and panel just deleted refer to it.
    m_document.reset();
}

void ReportDesigner::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Creates, names and connects one menu action; the default empty key sequence means no
    // shortcut, and `this` as context ends the connection with the dialog.
    auto add = [this](QMenu *menu, const QString &text, const QString &name, auto slot, QKeySequence keys = {}) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu *file = bar->addMenu(QStringLiteral("&Arquivo"));
    add(
        file, QStringLiteral("&Salvar"), QStringLiteral("actionSave"), [this] { save(); }, QKeySequence::Save);
    add(file, QStringLiteral("Salvar &Como..."), QStringLiteral("actionSaveAs"), [this] { saveAs(); });
    file->addSeparator();
    QAction *previewAction = add(
        file, QStringLiteral("&Visualizar Impressão"), QStringLiteral("actionPreview"), [this] { preview(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    add(file, QStringLiteral("&Fechar"), QStringLiteral("actionClose"), [this] { close(); });

    QMenu *edit = bar->addMenu(QStringLiteral("&Editar"));
    m_undo = add(
        edit, QStringLiteral("&Desfazer"), QStringLiteral("actionUndo"), [this] { undo(); }, QKeySequence::Undo);
    m_redo = add(
        edit, QStringLiteral("&Refazer"), QStringLiteral("actionRedo"), [this] { redo(); }, QKeySequence::Redo);
    edit->addSeparator();
    m_copy = add(
        edit, QStringLiteral("&Copiar"), QStringLiteral("actionCopy"), [this] { copySelection(); }, QKeySequence::Copy);
    m_paste = add(
        edit, QStringLiteral("C&olar"), QStringLiteral("actionPaste"), [this] { paste(); }, QKeySequence::Paste);
    m_delete = add(
        edit, QStringLiteral("&Excluir"), QStringLiteral("actionDelete"), [this] { deleteSelection(); },
        QKeySequence::Delete);
    edit->addSeparator();
    m_front = add(edit, QStringLiteral("&Trazer para a frente"), QStringLiteral("actionBringToFront"),
                  [this] { bringToFront(); });
    m_back =
        add(edit, QStringLiteral("E&nviar para trás"), QStringLiteral("actionSendToBack"), [this] { sendToBack(); });

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tools"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The cast relies on the constructor having installed a QVBoxLayout; adding the tool bar here
    // puts it between the menu bar and the splitter added afterwards.
    static_cast<QVBoxLayout *>(layout())->addWidget(toolBar);

    QMenu *insert = bar->addMenu(QStringLiteral("&Inserir"));
    // Exclusive, so exactly one tool is checked; the first entry, with no kind, is the selection
    // tool and starts checked.
    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    struct Tool
    {
        const char *text, *name;
        std::optional<ElementKind> kind;
    };
    const Tool tools[] = {
        {"Selecionar", "toolSelect", std::nullopt},
        {"Rótulo", "toolLabel", ElementKind::Label},
        {"Texto de dados", "toolDataText", ElementKind::DataText},
        {"Variável do sistema", "toolSystemVariable", ElementKind::SystemVariable},
        {"Linha", "toolLine", ElementKind::Line},
        {"Forma", "toolShape", ElementKind::Shape},
        {"Imagem", "toolPicture", ElementKind::Picture},
    };
    for (const Tool &t : tools) {
        QAction *a = new QAction(QString::fromUtf8(t.text), m_tools);
        a->setObjectName(QLatin1String(t.name));
        a->setCheckable(true);
        a->setChecked(!t.kind);
        a->setToolTip(t.kind ? QStringLiteral("Inserir: clique numa banda para colocar o elemento") : QString());
        const std::optional<ElementKind> kind = t.kind;
        // The kind is captured by value, and m_scene is read when triggered, so the action follows
        // whichever scene setReport built last.
        connect(a, &QAction::triggered, this, [this, kind] { m_scene->setTool(kind); });
        toolBar->addAction(a);
        // Only insert tools go in the Inserir menu; the selection tool lives on the tool bar
        // alone.
        if (t.kind)
            insert->addAction(a);
    }
    toolBar->addSeparator();
    toolBar->addAction(m_undo);
    toolBar->addAction(m_redo);
    toolBar->addAction(previewAction);
    toolBar->addSeparator();
    // Each preset stores its percent as item data, which the activated handler and the zoomChanged
    // handler look up.
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    connect(m_zoom, &QComboBox::activated, this,
            [this](int index) { m_view->setZoomPercent(m_zoom->itemData(index).toInt()); });
    toolBar->addWidget(m_zoom);

    QMenu *view = bar->addMenu(QStringLiteral("E&xibir"));
    m_snap = view->addAction(QStringLiteral("&Ajustar à grade"));
    m_snap->setObjectName(QStringLiteral("actionSnap"));
    m_snap->setCheckable(true);
    m_snap->setChecked(true);
    // setReport reapplies the checked state to each new scene, so the snap setting survives a
    // report change.
    connect(m_snap, &QAction::toggled, this, [this](bool on) { m_scene->setSnapToGrid(on); });
    // Integer arithmetic: 100 becomes 125, 125 becomes 156, and zooming out takes 100 to 80 and
    // 125 back to 100.
    add(
        view, QStringLiteral("&Aumentar zoom"), QStringLiteral("actionZoomIn"),
        [this] { m_view->setZoomPercent(m_view->zoomPercent() * 5 / 4); }, QKeySequence::ZoomIn);
    add(
        view, QStringLiteral("&Diminuir zoom"), QStringLiteral("actionZoomOut"),
        [this] { m_view->setZoomPercent(m_view->zoomPercent() * 4 / 5); }, QKeySequence::ZoomOut);

    QMenu *help = bar->addMenu(QStringLiteral("Aj&uda"));
    add(help, QStringLiteral("&Ajuda do Designer"), QStringLiteral("actionHelp"), [this] { requestHelp(); });
}

// A null report falls back to a dialog-owned Report, created once and reused on later null calls.
void ReportDesigner::setReport(Report *report)
{
    releaseEditor();
    // Emptying the clipboard keeps paste disabled until something is copied from the new template.
    m_clipboard.clear();

    if (!report) {
        if (!m_ownReport)
            m_ownReport = std::make_unique<Report>();
        report = m_ownReport.get();
    }
    m_report = report;
    m_document = std::make_unique<DesignDocument>(report->reportTemplate());
    m_scene = new DesignScene(*m_document, this);
    m_scene->setPipelines(report->pipelines());
    m_scene->setSnapToGrid(m_snap->isChecked());
    // The view is added first and the scroll area second, so splitter index 0 is the view and
    // takes all extra width, while the panel keeps its share.
    m_view = new DesignerView(m_scene, m_splitter);
    auto *panelScroll = new QScrollArea(m_splitter);
    m_panelScroll = panelScroll;
    m_panel = new PropertyPanel(*m_scene, panelScroll);
    panelScroll->setWidgetResizable(true);
    panelScroll->setWidget(m_panel);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setMinimumWidth(200);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({700, 300});

    connect(m_document->undoStack(), &QUndoStack::indexChanged, this, &ReportDesigner::updateState);
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateState);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::updateState);
    // When the scene drops back to no tool, the first action in the group (Selecionar) is
    // rechecked so the tool bar matches.
    connect(m_scene, &DesignScene::toolChanged, this, [this] {
        if (!m_scene->tool())
            m_tools->actions().front()->setChecked(true);
    });
    // Preset zooms select their entry; other values, such as 156, fall back to setting the edit
    // text.
    connect(m_view, &DesignerView::zoomChanged, this, [this](int percent) {
        const int index = m_zoom->findData(percent);
        if (index >= 0)
            m_zoom->setCurrentIndex(index);
        else
            m_zoom->setEditText(QStringLiteral("%1%").arg(percent));
    });
    // findData gives -1 when the view's zoom is not a preset, which leaves no entry selected.
    m_zoom->setCurrentIndex(m_zoom->findData(m_view->zoomPercent()));
    updateState();
}

int ReportDesigner::ShowModal() { return exec(); }

void ReportDesigner::updateState()
{
    // Guards calls that arrive while the editor is torn down.
    if (!m_document || !m_scene)
        return;
    QUndoStack *stack = m_document->undoStack();
    m_undo->setEnabled(stack->canUndo());
    m_redo->setEnabled(stack->canRedo());
    // After a paste, for example, the menu reads "&Desfazer Colar" and the tool tip "Desfazer
    // Colar".
    m_undo->setText(stack->canUndo() ? QStringLiteral("&Desfazer %1").arg(stack->undoText())
                                     : QStringLiteral("&Desfazer"));
    m_redo->setText(stack->canRedo() ? QStringLiteral("&Refazer %1").arg(stack->redoText())
                                     : QStringLiteral("&Refazer"));
    // The menus name the step; the tool bar keeps a short fixed word, so its
    // buttons stay where they are, and names the step in its tip.
    m_undo->setIconText(QStringLiteral("Desfazer"));
    m_redo->setIconText(QStringLiteral("Refazer"));
    m_undo->setToolTip(QString(m_undo->text()).remove(QLatin1Char('&')));
    m_redo->setToolTip(QString(m_redo->text()).remove(QLatin1Char('&')));
    const bool selected = !m_scene->selectedNames().isEmpty();
    m_copy->setEnabled(selected);
    m_delete->setEnabled(selected);
    m_front->setEnabled(selected);
    m_back->setEnabled(selected);
    m_paste->setEnabled(!m_clipboard.empty());
    // The status line shows the native path, or "(sem arquivo)", followed by a modified marker
    // while there are unsaved changes.
    const QString file = m_document->reportTemplate().fileName();
    m_status->setText((file.isEmpty() ? QStringLiteral("(sem arquivo)") : QDir::toNativeSeparators(file))
                      + (m_document->isModified() ? QStringLiteral("  \u2014  modificado") : QString()));
}

bool ReportDesigner::save()
{
    // With no file name, saveAs picks one and calls back here, where the name is then set.
    if (m_document->reportTemplate().fileName().isEmpty())
        return saveAs();
    // The document is marked saved only when the guarded write succeeds, so a failed write leaves
    // it modified.
    const bool saved = errorreport::guarded([this] { m_document->reportTemplate().saveToFile(); });
    if (saved)
        m_document->markSaved();
    updateState();
    return saved;
}

bool ReportDesigner::saveAs()
{
    ReportTemplate &tpl = m_document->reportTemplate();
    dialogs::FileRequest request;
    request.title = QStringLiteral("Salvar Modelo Como");
    request.filter = QStringLiteral("Modelos de relatório (*.rtm)|*.rtm|Todos os arquivos (*.*)|*.*");
    request.defaultExt = QStringLiteral("rtm");
    request.fileName = tpl.fileName();
    request.initialDir = tpl.fileName().isEmpty() ? QString() : QFileInfo(tpl.fileName()).absolutePath();
    request.overwritePrompt = true;
    if (!dialogs::saveFile(this, request))
        return false;
    QString chosen = request.fileName;
    // With filter index 1 and a name typed without a suffix, e.g. vendas, the file becomes
    // vendas.rtm; otherwise the name is kept as chosen.
    if (request.filterIndex == 1 && QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".rtm");
    // The old name is kept so that a failed save restores it and the status line still shows where
    // the template really lives.
    const QString previous = tpl.fileName();
    tpl.setFileName(chosen);
    if (!save()) {
        tpl.setFileName(previous);
        updateState();
        return false;
    }
    return true;
}

void ReportDesigner::preview()
{
    // The engine's own preview of the template as it now stands, with the
    // report's live pipelines; the report's device is left as the host set it.
    const DeviceType device = m_report->deviceType();
    m_report->setDeviceType(DeviceType::Screen);
    errorreport::guarded([this] { m_report->print(this); });
    m_report->setDeviceType(device);
}

void ReportDesigner::copySelection()
{
    const QStringList names = m_scene->selectedNames();
    if (names.isEmpty())
        return;
    m_clipboard = TemplateEdits::copyElements(m_document->reportTemplate(), names);
    // Resetting the count makes the first paste of a new copy land one step (2 mm) from the
    // originals.
    m_pasteCount = 0;
    updateState();
}

void ReportDesigner::paste()
{
    if (m_clipboard.empty())
        return;
    // Successive pastes of one copy move further out: 2 mm, 4 mm, 6 mm on both axes.
    ++m_pasteCount;
    const QStringList selected = m_scene->selectedNames();
    BandKind into = m_clipboard.front().band;
    // The target band is that of the first selected element, falling back to the band of the first
    // copied element when nothing is selected or no band is found.
    if (!selected.isEmpty())
        if (const Band *band =
                m_document->reportTemplate().bandOf(m_document->reportTemplate().findElement(selected.front())))
            into = band->kind();
    QStringList added;
    const QPointF offset(PasteStepMm * m_pasteCount, PasteStepMm * m_pasteCount);
    // The whole paste is one undo step named "Colar"; the lambda fills added by reference with the
    // names of the new elements.
    m_document->edit(QStringLiteral("Colar"), [&](ReportTemplate &tpl) {
        added = TemplateEdits::pasteElements(tpl, m_clipboard, into, offset);
    });
    m_scene->rebuild();
    // Selecting the pasted copies makes the next paste target their band and offsets it from them.
    m_scene->selectNames(added);
}

void ReportDesigner::deleteSelection()
{
    const QStringList names = m_scene->selectedNames();
    if (names.isEmpty())
        return;
    // The names are read before the edit, and all deletions form one "Excluir" undo step.
    m_document->edit(QStringLiteral("Excluir"),
                     [&](ReportTemplate &tpl) { TemplateEdits::deleteElements(tpl, names); });
}

// Each stacking change applies to the whole current selection as one named undo step.
void ReportDesigner::bringToFront()
{
    const QStringList names = m_scene->selectedNames();
    m_document->edit(QStringLiteral("Trazer para a frente"),
                     [&](ReportTemplate &tpl) { TemplateEdits::bringToFront(tpl, names); });
}

void ReportDesigner::sendToBack()
{
    const QStringList names = m_scene->selectedNames();
    m_document->edit(QStringLiteral("Enviar para trás"),
                     [&](ReportTemplate &tpl) { TemplateEdits::sendToBack(tpl, names); });
}

// Moving the stack emits indexChanged, which refreshes the labels and status through updateState.
void ReportDesigner::undo() { m_document->undoStack()->undo(); }

void ReportDesigner::redo() { m_document->undoStack()->redo(); }

void ReportDesigner::requestHelp()
{
    // The signal carries only the help file; the full request goes to the shared handler, which is
    // called only when one is set.
    const HelpRequest request{m_helpFile, HelpContents, 0};
    Q_EMIT helpRequested(request.helpFile);
    if (helpHandler())
        helpHandler()(request);
}

// Returns whether closing may go ahead; an unmodified template closes without asking.
bool ReportDesigner::confirmClose()
{
    if (!m_document->isModified())
        return true;
    const int answer =
        dialogs::messageBox(this,
                            EngineText::pick("O modelo de relatório foi alterado.\nDeseja salvar as alterações?",
                                             "El modelo de informe fue modificado.\n¿Desea guardar los cambios?"),
                            caption(), dialogs::MbYesNoCancel | dialogs::MbIconQuestion);
    // Yes closes only if the save succeeds, so a cancelled Save As or a failed write keeps the
    // dialog open.
    if (answer == dialogs::IdYes)
        return save();
    if (answer == dialogs::IdNo) {
        // No discards the edits by returning the template to its last saved state before closing.
        m_document->revertToSaved();
        return true;
    }
    return false;
}

// Escape, the window close button and the Fechar action all end up here, so each path asks before
// discarding changes.
void ReportDesigner::reject()
{
    if (confirmClose())
        QDialog::reject();
}

} // namespace report
