#pragma once

#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui {
class TForm4;
}
class Translator;

// The about box: the program's version and the machine's free memory, both
// measured each time the box is shown, and a link to the maker's web site.
// Made, shown modally and freed by each "Sobre".
class TForm4 final : public QDialog
{
    Q_OBJECT
public:
    // programFile: the file whose version record the box shows.
    explicit TForm4(QWidget *parent = nullptr, const QString &programFile = QCoreApplication::applicationFilePath());
    ~TForm4() override;

    Ui::TForm4 *ui() const { return m_ui.get(); }
    // The address the link label opens.
    QUrl jumpUrl() const;

    // Where the link label's address goes: the desktop's web browser unless a
    // test installed another; an empty function restores the browser.
    using UrlOpener = std::function<void(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

public Q_SLOTS:
    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TForm4> m_ui;
    QString m_programFile;
    SystemInfo m_ss;
    Translator *m_translator = nullptr;
};

// The about box while it is open; nullptr otherwise.
extern TForm4 *Form4;
