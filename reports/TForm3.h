#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TForm3;
}
class FileDialogSpec;

// The template paths dialog: shows the two kept report template paths, lets
// the user browse for others and hands both back whenever it closes. Its OK
// writes the program settings file through saveSettings.
class TForm3 final : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(std::function<void()> saveSettings, QWidget *parent = nullptr);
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
    std::function<void()> m_saveSettings;
    FileDialogSpec *m_od1 = nullptr;
};

// The open dialog, while it exists.
extern TForm3 *Form3;
