#include "dialogs/PagedTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <cmath>

namespace {

const QColor kDesk(128, 128, 128);
const QColor kPaper(Qt::white);

} // namespace

PagedTextEdit::PagedTextEdit(QWidget *parent) : QTextEdit(parent)
{
    // QTextEdit forgets the page height whenever it re-wraps to its own width;
    // a fixed wrap width keeps the paper's.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    setAcceptDrops(true);
    // The last sheet is shown whole even where the text ends early.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &PagedTextEdit::extendScrollRangeToLastPage);
    // With no horizontal scroll bar the sheets never move sideways: a line
    // typed out to the paper's edge must not push the start of every line
    // out of sight, with no bar to bring it back.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (max > 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    setPageFormat(12240, 15840, 1440, 1440);
}

qreal PagedTextEdit::twipsToPixels(int twips, bool horizontal) const
{
    return twips * (horizontal ? logicalDpiX() : logicalDpiY()) / 1440.0;
}

void PagedTextEdit::setPageFormat(int widthTwips, int heightTwips, int topMarginTwips, int bottomMarginTwips)
{
    m_twips[0] = widthTwips;
    m_twips[1] = heightTwips;
    m_twips[2] = topMarginTwips;
    m_twips[3] = bottomMarginTwips;
    applyPageFormat();
}

void PagedTextEdit::applyPageFormat()
{
    m_sheet = QSizeF(twipsToPixels(m_twips[0], true), twipsToPixels(m_twips[1], false));
    m_topMargin = twipsToPixels(m_twips[2], false);
    m_bottomMargin = twipsToPixels(m_twips[3], false);

    // Each layout page is a sheet plus its gap; the gap sits inside the
    // bottom margin so no line is ever laid into it.
    QTextDocument *doc = document();
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setTopMargin(m_topMargin);
    root.setBottomMargin(m_bottomMargin + GapHeight);
    root.setLeftMargin(0);
    root.setRightMargin(0);
    doc->rootFrame()->setFrameFormat(root);
    setLineWrapColumnOrWidth(int(std::lround(m_sheet.width())));
    doc->setPageSize(QSizeF(m_sheet.width(), m_sheet.height() + GapHeight));
    extendScrollRangeToLastPage();
    viewport()->update();
}

int PagedTextEdit::pageCount() const
{
    const qreal pitch = m_sheet.height() + GapHeight;
    const qreal used = document()->documentLayout()->documentSize().height();
    return std::max(1, int(std::ceil(used / pitch)));
}

void PagedTextEdit::extendScrollRangeToLastPage()
{
    const int wanted = int(std::ceil(pageCount() * (m_sheet.height() + GapHeight))) - viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (wanted > bar->maximum())
        bar->setRange(0, wanted);
}

void PagedTextEdit::paintPages(QPainter &painter, const QRectF &visible, QSizeF sheet, int pageCount,
                               const QFont &numberFont)
{
    const qreal pitch = sheet.height() + GapHeight;
    painter.fillRect(visible, kDesk);
    painter.setFont(numberFont);
    const int first = std::max(0, int(visible.top() / pitch));
    const int last = std::min(pageCount - 1, int(visible.bottom() / pitch));
    for (int n = first; n <= last; ++n) {
        const qreal top = n * pitch;
        painter.fillRect(QRectF(0, top, sheet.width(), sheet.height()), kPaper);
        const QRectF gap(0, top + sheet.height(), std::min(sheet.width(), visible.right()), GapHeight);
        painter.setPen(Qt::white);
        painter.drawText(gap, Qt::AlignCenter, QString::number(n + 1));
    }
}

void PagedTextEdit::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-scroll);
        QFont numbers = font();
        numbers.setPointSize(8);
        paintPages(painter, QRectF(scroll, QSizeF(viewport()->size())), m_sheet, pageCount(), numbers);
    }
    QTextEdit::paintEvent(event);
}
