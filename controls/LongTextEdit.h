#pragma once

#include <QLineEdit>

// A one-line edit for the main window's path and project fields, whose texts
// come from deformation files and may have any length. text() is always the
// whole text, which saving writes; the edit shows only its start (shownText).
// Once the user edits a text that is shown cut, what the edit shows is the
// text: the part that was never shown is dropped.
class LongTextEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit LongTextEdit(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

private:
    QString m_text;
    bool m_settingText = false;
};
