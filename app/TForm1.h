#pragma once

#include "comparison/ResultsTable.h"
#include "comparison/WorkProgress.h"
#include "controls/LongTextEdit.h"
#include "reports/ReportSource.h"

#include <QMainWindow>
#include <memory>

namespace Ui {
class TForm1;
}
class FileDialogSpec;
class Translator;
class QMenu;
class QPushButton;
class StringAlignGrid;
class TAlignEdit;

// The main window: the comparison's fields, the results table and all menus.
// Its handlers are spread over TForm1*.cpp by concern. It answers the report
// host's questions (its fields, the table, the open chart's picture).
class TForm1 final : public QMainWindow, private ReportSource
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The help context of the window and of all its controls.
    static constexpr int HelpContext = 110;

    // Components of the window definition, by their names.
    LongTextEdit *Edit1() const;
    LongTextEdit *Edit2() const;
    LongTextEdit *Edit6() const;
    LongTextEdit *Edit7() const;
    LongTextEdit *Edit8() const;
    TAlignEdit *edit3() const;
    TAlignEdit *edit4() const;
    TAlignEdit *edit5() const;
    QPushButton *Button3() const;
    StringAlignGrid *sg1() const;
    QMenu *PopupMenu1() const { return m_popupMenu1; }
    ResultsTable &table() { return m_table; }
    const ReportSource &reportSource() const { return *this; }
    FileDialogSpec *od1() const { return m_od1; }
    FileDialogSpec *od2() const { return m_od2; }
    FileDialogSpec *sd1() const { return m_sd1; }
    Ui::TForm1 *ui() const { return m_ui.get(); }

    // Settings files.
    void LoadSettings();
    void SaveSettings();
    void ApplyWorkingDirectory();

    // Grading of the whole table against the tolerance fields.
    void ComputeDeformation(const WorkProgress &progress = {});
    // Deformation file writer: writes the file named by the current
    // deformation file name; raises EInOutError on failure.
    void SaveDeformationFile();

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void Fechar1Click();
    void Dictionary1LocaleChange();
    // Key preview of every character typed into the window; Key is the
    // character code, set to 0 when the window takes the character.
    void FormKeyPress(char &Key);

    void Novo1Click();
    void Classificar1Click();
    void ApagarLinha1Click();

    void Button1Click();
    void Button2Click();

    void edit3Exit();
    void edit4Exit();
    void edit5Exit();

    void Abrir2Click();
    void Salvar1Click();
    void SalvarComo1Click();

    void Button3Click();
    void GerarGrfico1Click();

    void IdentificarPadrodeRelatrios1Click();
    void Planilha1Click();
    void GrficodeDeformao1Click();
    void VisualizarImpresso1Click();
    void Imprimir1Click();

    void Sobre2Click();
    void Histrico1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Returns whether the close may go on.
    bool FormClose();

private:
    QString fieldText(Field field) const override;
    const ResultsTable &table() const override { return m_table; }
    const QImage *chartPicture() const override;

    void wire();
    void wireHelp();

    std::unique_ptr<Ui::TForm1> m_ui;
    ResultsTable m_table;
    QMenu *m_popupMenu1 = nullptr;
    FileDialogSpec *m_od1 = nullptr;
    FileDialogSpec *m_od2 = nullptr;
    FileDialogSpec *m_sd1 = nullptr;
    Translator *m_translator = nullptr;
    bool m_shownOnce = false;
};

// The main window, from the moment it exists to the end of the run.
extern TForm1 *Form1;
