#include "platform/gui/DialogKeys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

DialogKeys *DialogKeys::install(QDialog *dialog, QPushButton *defaultButton, QPushButton *cancelButton)
{
    return new DialogKeys(dialog, defaultButton, cancelButton);
}

DialogKeys::DialogKeys(QDialog *dialog, QPushButton *defaultButton, QPushButton *cancelButton)
    : QObject(dialog), m_dialog(dialog), m_default(defaultButton), m_cancel(cancelButton)
{
    // A push button that is auto-default becomes the dialog's default the
    // moment it has the focus, and stays so afterwards.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    dialog->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dialog || event->type() != QEvent::KeyPress)
        return false;
    // Keys reach the dialog only when the focused control left them.
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    QPushButton *target = nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto *focused = qobject_cast<QPushButton *>(m_dialog->focusWidget());
        target = focused && focused->window() == m_dialog ? focused : m_default.data();
        break;
    }
    case Qt::Key_Escape: target = m_cancel.data(); break;
    default: return false;
    }
    if (target && target->isVisible() && target->isEnabled())
        target->click();
    return true;
}
