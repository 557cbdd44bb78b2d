#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QPushButton;

// Return and Escape in a dialog as its buttons were designed: Return clicks
// the focused push button, else the dialog's default button; Escape clicks
// the cancel button. A dialog without a default or cancel button does
// nothing for those keys (Qt would press the first button for Return and
// close the dialog on Escape). Installed on the dialog, which owns it.
class DialogKeys final : public QObject
{
    Q_OBJECT
public:
    static DialogKeys *install(QDialog *dialog, QPushButton *defaultButton = nullptr,
                               QPushButton *cancelButton = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DialogKeys(QDialog *dialog, QPushButton *defaultButton, QPushButton *cancelButton);

    QDialog *m_dialog;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
};
