#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TForm3;
}
class FileDialogSpec;

// The template paths dialog: shows the two kept report template paths, lets
// the user browse for others and hands both back whenever it closes.
class TForm3 final : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    Ui::TForm3 *ui() const { return m_ui.get(); }
    FileDialogSpec *od1() const { return m_od1; }

public Q_SLOTS:
    void FormCreate();
    void FormDestroy();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    void Button2Click();

private:
    std::unique_ptr<Ui::TForm3> m_ui;
    FileDialogSpec *m_od1 = nullptr;
};

// The open dialog, while it exists.
extern TForm3 *Form3;
