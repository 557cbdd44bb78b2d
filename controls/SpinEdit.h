#pragma once

#include <QLineEdit>

class QToolButton;

// An integer edit with up and down arrows. The text is free while typing:
// value() reads the integer the text holds, or minValue() when it holds none,
// and a typed value outside minValue()..maxValue() stays as typed until the
// control loses the focus. setValue() and the arrows (steps of 1) bring the
// value into the range and write it as the text. changed() follows every
// change of the text and never comes when the text stays the same.
class SpinEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minValue() const { return m_minValue; }
    void setMinValue(int value) { m_minValue = value; }
    int maxValue() const { return m_maxValue; }
    void setMaxValue(int value) { m_maxValue = value; }

    int value() const;
    void setValue(int value) { writeValue(value); }

    // The arrows' clicks.
    void stepUp() { writeValue(static_cast<long long>(value()) + 1); }
    void stepDown() { writeValue(static_cast<long long>(value()) - 1); }

Q_SIGNALS:
    // OnChange: the text changed.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    long long checkValue(long long value) const;
    void writeValue(long long value);

    QToolButton *m_up;
    QToolButton *m_down;
    int m_minValue = 0;
    int m_maxValue = 0;
};
