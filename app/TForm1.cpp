/*
 * Builds the main window and runs its life: the constructor sets up the results table's header
 * row, column widths and colors, the context menu, the three file dialogs, the handler wiring and
 * the translator, then runs FormCreate inside the error report. FormShow runs once, at the first
 * show, to set the caption, load the settings and translate three headers. Closing saves the
 * settings, and the window stays open if that raises. An application-wide event filter turns Enter
 * into a move to the next control, and the global Form1 points at the window from construction
 * until its destructor.
 */
#include "app/TForm1.h"

#include "ui_TForm1.h"

#include "comparison/Dictionary.h"
#include "comparison/FileVersionText.h"
#include "comparison/KeptValues.h"
#include "comparison/Settings.h"
#include "controls/TAlignEdit.h"
#include "controls/Translator.h"
#include "platform/Conversions.h"
#include "platform/gui/ErrorReport.h"
#include "platform/gui/FileDialogSpec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <limits>

TForm1 *Form1 = nullptr;

namespace {

// Header texts for row 0, one per column in the table's column order. FormShow later replaces
// columns 0, 4 and 8 with their translations, and at(c) is read for every column, so the list
// needs ColCount entries.
const QStringList kHeaders = {QStringLiteral("Ponto"),  QStringLiteral("X0"),        QStringLiteral("Y0"),
                              QStringLiteral("Z0"),     QStringLiteral("Descrição"), QStringLiteral("X1"),
                              QStringLiteral("Y1"),     QStringLiteral("Z1"),        QStringLiteral("Descrição"),
                              QStringLiteral("DX"),     QStringLiteral("DY"),        QStringLiteral("DZ"),
                              QStringLiteral("SIT. X"), QStringLiteral("SIT Y"),     QStringLiteral("SIT. Z")};
// Sized by ColCount: too many widths fail to compile, and too few leave the missing columns at
// width 0.
constexpr int kColWidths[ResultsTable::ColCount] = {51, 76, 71, 72, 88, 78, 75, 72, 97, 69, 67, 66, 75, 72, 75};

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TForm1>())
{
    // Set before anything else, so that code run during construction, FormCreate included, can
    // already reach the window through Form1.
    Form1 = this;
    m_ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);

    // The results table as the window definition gives it.
    for (int c = 0; c < ResultsTable::ColCount; ++c)
        m_table.setCellText(c, 0, kHeaders.at(c));
    // The grid shows m_table itself; the destructor detaches it again.
    m_ui->sg1->setTable(&m_table);
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        m_ui->sg1->setColumnWidth(c, kColWidths[c]);
        QColor color;
        // Columns 5 to 8 (survey coordinates and description) share one color, 9 to 11
        // (differences) another and 12 onward (status) a third; columns 0 to 4 are given a
        // default-constructed QColor.
        if (c >= 5 && c <= 8)
            color = QColor(0, 128, 128);
        else if (c >= 9 && c <= 11)
            color = QColor(0, 0, 255);
        else if (c >= 12)
            color = QColor(255, 0, 0);
        m_ui->sg1->resultsModel()->setColumnColor(c, color);
    }
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addAction(m_ui->ApagarLinha1);
    // pos arrives in the viewport's coordinates, so it is mapped through the viewport before the
    // popup is placed on screen.
    connect(m_ui->sg1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu1->popup(m_ui->sg1->viewport()->mapToGlobal(pos)); });

    // The fields hold texts of any length, as deformation files keep them.
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit6, m_ui->Edit7, m_ui->Edit8})
        e->setMaxLength(std::numeric_limits<int>::max());

    // The dialogs are children of the window. The index of the filter chosen in od1 is later
    // passed on to the coordinate readers.
    m_od1 = new FileDialogSpec(FileDialogSpec::Open, QStringLiteral("od1"), this);
    m_od1->setFilter(
        QStringLiteral("Arquivos de Coordenadas|*.coo|Arquivos de Poligonal|*.pol|Arquivos de Irradiação|*.irr"));
    m_od1->setDefaultExt(QStringLiteral("coo"));
    m_od2 = new FileDialogSpec(FileDialogSpec::Open, QStringLiteral("od2"), this);
    m_od2->setFilter(QStringLiteral("Arquivos de Deformação (*.dff)|*.dff"));
    m_sd1 = new FileDialogSpec(FileDialogSpec::Save, QStringLiteral("sd1"), this);
    m_sd1->setFilter(QStringLiteral("Arquivos de Deformação (*.dff)|*.dff"));

    wire();
    wireHelp();

    // Loading the translator opens the dictionary, whose locale event puts
    // the decimal separator back to '.', then translates the window.
    Dictionary &dictionary = Dictionary::instance();
    // Connected before the Translator is made, because making it opens the dictionary and fires
    // the locale event this slot must catch.
    connect(&dictionary, &Dictionary::localeChange, this, &TForm1::Dictionary1LocaleChange);
    m_translator = new Translator(this, dictionary,
                                  {QStringLiteral("Hint"), QStringLiteral("Caption"), QStringLiteral("Cells"),
                                   QStringLiteral("SimpleText"), QStringLiteral("Filter"), QStringLiteral("Title"),
                                   QStringLiteral("items"), QStringLiteral("lines")});
    // Filters every object of the application, so Enter is seen before the focused control handles
    // it; the destructor removes the filter.
    qApp->installEventFilter(this);

    // Errors from FormCreate go to the error report rather than out of the constructor, as they do
    // for every wired handler.
    errorreport::guarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // Removed first, so that no key event reaches a window that is half destroyed.
    qApp->removeEventFilter(this);
    // Members are destroyed before the base class deletes its child widgets, so the grid would
    // otherwise outlive m_table while still pointing at it.
    m_ui->sg1->setTable(nullptr);
    // Another window may have taken Form1 since; only a pointer to this window is cleared.
    if (Form1 == this)
        Form1 = nullptr;
}

LongTextEdit *TForm1::Edit1() const { return m_ui->Edit1; }
LongTextEdit *TForm1::Edit2() const { return m_ui->Edit2; }
LongTextEdit *TForm1::Edit6() const { return m_ui->Edit6; }
LongTextEdit *TForm1::Edit7() const { return m_ui->Edit7; }
LongTextEdit *TForm1::Edit8() const { return m_ui->Edit8; }
TAlignEdit *TForm1::edit3() const { return m_ui->edit3; }
TAlignEdit *TForm1::edit4() const { return m_ui->edit4; }
TAlignEdit *TForm1::edit5() const { return m_ui->edit5; }
QPushButton *TForm1::Button3() const { return m_ui->Button3; }
StringAlignGrid *TForm1::sg1() const { return m_ui->sg1; }

void TForm1::wire()
{
    // Every handler runs inside the application-level error report.
    errorreport::connectHandler(m_ui->Novo1, &QAction::triggered, this, &TForm1::Novo1Click);
    errorreport::connectHandler(m_ui->Abrir2, &QAction::triggered, this, &TForm1::Abrir2Click);
    errorreport::connectHandler(m_ui->Salvar1, &QAction::triggered, this, &TForm1::Salvar1Click);
    errorreport::connectHandler(m_ui->SalvarComo1, &QAction::triggered, this, &TForm1::SalvarComo1Click);
    errorreport::connectHandler(m_ui->IdentificarPadrodeRelatrios1, &QAction::triggered, this,
                                &TForm1::IdentificarPadrodeRelatrios1Click);
    errorreport::connectHandler(m_ui->Planilha1, &QAction::triggered, this, &TForm1::Planilha1Click);
    errorreport::connectHandler(m_ui->GrficodeDeformao1, &QAction::triggered, this, &TForm1::GrficodeDeformao1Click);
    errorreport::connectHandler(m_ui->VisualizarImpresso1, &QAction::triggered, this,
                                &TForm1::VisualizarImpresso1Click);
    errorreport::connectHandler(m_ui->Imprimir1, &QAction::triggered, this, &TForm1::Imprimir1Click);
    errorreport::connectHandler(m_ui->Fechar1, &QAction::triggered, this, &TForm1::Fechar1Click);
    errorreport::connectHandler(m_ui->Classificar1, &QAction::triggered, this, &TForm1::Classificar1Click);
    errorreport::connectHandler(m_ui->GerarGrfico1, &QAction::triggered, this, &TForm1::GerarGrfico1Click);
    errorreport::connectHandler(m_ui->Sobre2, &QAction::triggered, this, &TForm1::Sobre2Click);
    errorreport::connectHandler(m_ui->Histrico1, &QAction::triggered, this, &TForm1::Histrico1Click);
    errorreport::connectHandler(m_ui->ApagarLinha1, &QAction::triggered, this, &TForm1::ApagarLinha1Click);
    errorreport::connectHandler(m_ui->dxButton1, &QAbstractButton::clicked, this, &TForm1::Button1Click);
    errorreport::connectHandler(m_ui->dxButton2, &QAbstractButton::clicked, this, &TForm1::Button2Click);
    errorreport::connectHandler(m_ui->Button3, &QAbstractButton::clicked, this, &TForm1::Button3Click);
    errorreport::connectHandler(m_ui->edit3, &TAlignEdit::exited, this, &TForm1::edit3Exit);
    errorreport::connectHandler(m_ui->edit4, &TAlignEdit::exited, this, &TForm1::edit4Exit);
    errorreport::connectHandler(m_ui->edit5, &TAlignEdit::exited, this, &TForm1::edit5Exit);
}

// Four tolerance decimals are set here, before any exit handler formats a tolerance field.
void TForm1::FormCreate()
{
    kept().toleranceDecimals = 4;
    ApplyWorkingDirectory();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent comes on every show, a restore from minimized included; the flag keeps FormShow to
    // the first one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        errorreport::guarded([this] { FormShow(); });
    }
}

void TForm1::FormShow()
{
    // The version is read from the running executable file.
    setWindowTitle(QStringLiteral("Controle de Deformação Versão ")
                   + GetFileVersionText(QCoreApplication::applicationFilePath()));
    LoadSettings();
    QString company;
    // The kept company name changes only when the read succeeds; otherwise it keeps its earlier
    // value.
    if (settings::readCompanyName(company))
        kept().companyName = company;
    // Only the worded headers are translated; the others are symbols that stay as given.
    m_table.setCellText(0, 0, TranslateText(QStringLiteral("Ponto")));
    m_table.setCellText(4, 0, TranslateText(QStringLiteral("Descrição")));
    m_table.setCellText(8, 0, TranslateText(QStringLiteral("Descrição")));
}

void TForm1::LoadSettings()
{
    // The indices 0 to 4 follow the order in which SaveSettings writes its values; any other index
    // is ignored.
    settings::readProgramSettings([this](int index, const QString &value) {
        switch (index) {
        case 0: m_ui->edit3->setText(value); break;
        case 1: m_ui->edit4->setText(value); break;
        case 2: m_ui->edit5->setText(value); break;
        case 3: kept().spreadsheetTemplatePath = value; break;
        case 4: kept().chartTemplatePath = value; break;
        }
    });
}

void TForm1::SaveSettings()
{
    // This order must stay that of the indices in LoadSettings.
    settings::writeProgramSettings({m_ui->edit3->text(), m_ui->edit4->text(), m_ui->edit5->text(),
                                    kept().spreadsheetTemplatePath, kept().chartTemplatePath});
}

void TForm1::ApplyWorkingDirectory() { settings::applyWorkingDirectory(); }

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close is accepted only when FormClose reports that the settings were saved.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TForm1::FormClose()
{
    // guarded reports false when SaveSettings raised, so a failed save keeps the window open.
    return errorreport::guarded([this] { SaveSettings(); });
}

// close() goes through closeEvent, so leaving by the menu also saves the settings.
void TForm1::Fechar1Click() { close(); }

void TForm1::Dictionary1LocaleChange() { rtl::setDecimalSeparator('.'); }

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the Enter character typed into any control of the window
    // reaches the window first; the control never sees it once taken.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // Only the widget holding the focus, inside this window, with no Ctrl or Alt, counts. A
        // key passed on to the parent widgets reaches this filter again at each one, and the focus
        // check keeps it from being handled twice; Enter in dialogs passes untouched.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w && w->window() == this
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && w->hasFocus()) {
            // 13 is the carriage-return code that FormKeyPress looks for.
            char c = 13;
            FormKeyPress(c);
            // The event is swallowed only when FormKeyPress zeroed the code; otherwise the control
            // still gets the key.
            if (c == 0)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormKeyPress(char &Key)
{
    // Enter moves the focus to the next control of the tab order that can
    // take it, wrapping from the last to the first.
    if (Key == 13) {
        // Zeroing tells eventFilter that the key was taken.
        Key = 0;
        focusNextChild();
    }
}

void TForm1::Novo1Click()
{
    // Everything from row 1 down is cleared while the header row 0 stays; the tolerance fields and
    // the current file name are left alone.
    m_table.ClearCellsFrom(0, 1);
    for (QLineEdit *e : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit6, m_ui->Edit7, m_ui->Edit8})
        e->clear();
}

void TForm1::Classificar1Click() { m_table.SortRowsByColumn(0); }

void TForm1::ApagarLinha1Click()
{
    const int top = m_table.selectionTop();
    // The selected rows are all deleted at top, since each deletion moves the next row up; a
    // selection of rows 3 to 5 gives n = 3, and three deletions at row 3.
    const int n = m_table.selectionBottom() - top + 1;
    for (int i = 0; i < n; ++i)
        m_table.DeleteTableRow(top);
    // With rows 0 to 9 and rows 7 to 9 deleted, rowCount becomes 7 and the row selected is min(7,
    // 6) = 6, the new last row.
    const int row = std::min(top, m_table.rowCount() - 1);
    m_table.setSelection(row, row);
    m_table.setCurrentRow(row);
}
