#include "controls/SpinEdit.h"

#include "platform/Conversions.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

namespace {
// Narrow arrows and no blank before the text leave room for five digits
// (the typed value may exceed the largest one allowed, 10000, until the
// control loses the focus).
constexpr int kButtonWidth = 13;
constexpr int kLeftMargin = -1;
} // namespace

SpinEdit::SpinEdit(QWidget *parent) : QLineEdit(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        b->setIconSize(QSize(7, 4));
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    setTextMargins(kLeftMargin, 0, kButtonWidth - 1, 0);
    connect(m_up, &QToolButton::clicked, this, &SpinEdit::stepUp);
    connect(m_down, &QToolButton::clicked, this, &SpinEdit::stepDown);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::changed);
}

long long SpinEdit::checkValue(long long value) const { return std::clamp<long long>(value, m_minValue, m_maxValue); }

int SpinEdit::value() const
{
    int v;
    return rtl::tryStrToInt(text().toStdString(), v) ? v : m_minValue;
}

void SpinEdit::writeValue(long long value)
{
    const QString newText = QString::number(checkValue(value));
    if (newText != text())
        setText(newText);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        stepUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        stepDown();
        return;
    }
    // Only what a number may hold gets typed; editing keys go through.
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = typed.at(0);
        const bool allowed =
            (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == QChar::fromLatin1(rtl::decimalSeparator());
        if (!allowed) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving means moving to another control; the window losing activation
    // or a menu opening keeps the focus here for when the window comes back.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    const int v = value();
    if (checkValue(v) != v)
        writeValue(v);
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const int half = r.height() / 2;
    m_up->setGeometry(r.right() - kButtonWidth + 1, r.top(), kButtonWidth, half);
    m_down->setGeometry(r.right() - kButtonWidth + 1, r.top() + half, kButtonWidth, r.height() - half);
}
