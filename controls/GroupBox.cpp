#include "controls/GroupBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {
// The caption starts this far from the frame's left edge, with a gap of
// kCaptionPadding pixels on either side of it.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;
} // namespace

GroupBox::GroupBox(QWidget *parent) : QGroupBox(parent) {}

GroupBox::GroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

int GroupBox::frameTop() const { return fontMetrics().height() / 2; }

QRect GroupBox::captionGap() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(title());
    return QRect(kCaptionLeft - kCaptionPadding, 0, textWidth + 2 * kCaptionPadding, metrics.height());
}

void GroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int top = frameTop();
    // Etched: a dark rectangle with a light one a pixel to the right and below.
    qDrawShadeRect(&p, 0, top, width(), height() - top, palette(), true, 1, 0);

    const QRect gap = captionGap();
    if (gap.isEmpty())
        return;
    p.fillRect(gap, palette().brush(backgroundRole()));
    const QRect text = gap.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0);
    style()->drawItemText(&p, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(),
                          title(), foregroundRole());
}
