#include "controls/LongTextEdit.h"

#include "controls/ShownText.h"

LongTextEdit::LongTextEdit(QWidget *parent) : QLineEdit(parent)
{
    // Any other change of the shown text (typing, clear(), a call through
    // the QLineEdit interface) makes it the whole text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &shown) {
        if (!m_settingText)
            m_text = shown;
    });
}

void LongTextEdit::setText(const QString &text)
{
    m_text = text;
    m_settingText = true;
    QLineEdit::setText(shownText(text));
    m_settingText = false;
}
