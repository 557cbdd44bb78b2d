#pragma once

#include <QTextEdit>

class QPainter;

// An editable rich-text view that lays its document out on paper pages and
// shows them one under the other, with a gap after each page holding its
// number. Page sizes are given in twips (1/1440 inch) and shown at 100 %.
class PagedTextEdit final : public QTextEdit
{
    Q_OBJECT
public:
    explicit PagedTextEdit(QWidget *parent = nullptr);

    // Paper of widthTwips x heightTwips with top and bottom margins; the text
    // runs from one side of the paper to the other.
    void setPageFormat(int widthTwips, int heightTwips, int topMarginTwips, int bottomMarginTwips);
    // Lays the current document out on the pages again; needed after the
    // document's content was replaced (setHtml resets its margins).
    void applyPageFormat();

    int pageCount() const;
    // One sheet in pixels, without the gap.
    QSizeF sheetSize() const { return m_sheet; }
    // Height of the gap after each sheet, in pixels.
    static constexpr qreal GapHeight = 20;

    // Draws the sheets and the numbered gaps that meet the visible rectangle
    // (document pixels); the painter's origin is the document's.
    static void paintPages(QPainter &painter, const QRectF &visible, QSizeF sheet, int pageCount,
                           const QFont &numberFont);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal twipsToPixels(int twips, bool horizontal) const;
    void extendScrollRangeToLastPage();

    int m_twips[4] = {12240, 15840, 1440, 1440};
    QSizeF m_sheet;
    qreal m_topMargin = 0;
    qreal m_bottomMargin = 0;
};
