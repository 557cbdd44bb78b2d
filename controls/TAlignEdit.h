#pragma once

#include <QPlainTextEdit>

// The program's own edit control for the tolerance fields: a multi-line
// capable edit shown as a single line.
class TAlignEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TAlignEdit(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }

Q_SIGNALS:
    // The control lost the focus (OnExit).
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
