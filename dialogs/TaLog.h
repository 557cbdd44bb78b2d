#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TaLog;
}
class PagedTextEdit;

// The update history window: the suite's change log in an editable paged
// view. Made once at start-up and kept; closing only hides it, so edits stay
// for the run. It is never translated and never saves anything.
class TaLog final : public QDialog
{
    Q_OBJECT
public:
    explicit TaLog(QWidget *parent = nullptr);
    ~TaLog() override;

    PagedTextEdit *WPRichText1() const;
    Ui::TaLog *ui() const { return m_ui.get(); }

public Q_SLOTS:
    void Button1Click();

private:
    std::unique_ptr<Ui::TaLog> m_ui;
};

extern TaLog *aLog;
