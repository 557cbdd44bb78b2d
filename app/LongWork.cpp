#include "app/LongWork.h"

#include <QApplication>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

namespace {

// The bar is repainted at most this often: a repaint costs far more than
// the rows between two reports.
constexpr qint64 kRepaintMs = 100;
constexpr int kSteps = 1000;

} // namespace

LongWork::LongWork(QStatusBar *statusBar, QWidget *grid, int showAfterMs)
    : m_statusBar(statusBar), m_grid(grid), m_showAfterMs(showAfterMs)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_grid) {
        m_gridWasHeld = !m_grid->updatesEnabled();
        m_grid->setUpdatesEnabled(false);
    }
    m_clock.start();
}

LongWork::~LongWork()
{
    // The bar went with the status bar if that is gone.
    if (m_bar) {
        if (m_statusBar)
            m_statusBar->removeWidget(m_bar);
        delete m_bar;
    }
    if (m_grid && !m_gridWasHeld)
        m_grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

WorkProgress LongWork::part(double from, double to)
{
    return [this, from, to](double done) { advance(from + (to - from) * done); };
}

void LongWork::advance(double done)
{
    const qint64 now = m_clock.elapsed();
    if (now < m_showAfterMs || !m_statusBar)
        return;
    if (m_lastShown >= 0 && now - m_lastShown < kRepaintMs)
        return;
    m_lastShown = now;
    const bool first = !m_bar;
    if (first) {
        m_bar = new QProgressBar;
        m_bar->setRange(0, kSteps);
        m_bar->setTextVisible(false);
        m_bar->setMaximumHeight(m_statusBar->height() - 4);
        m_statusBar->addPermanentWidget(m_bar, 1);
        m_bar->show();
        // No event loop runs until the work ends: lay the bar out now.
        if (QLayout *layout = m_statusBar->layout())
            layout->activate();
    }
    m_bar->setValue(int(std::clamp(done, 0.0, 1.0) * kSteps));
    // Painted at once, without running the event loop: events delivered in
    // the middle of the work could act on a half-filled table. The first
    // time the whole window is put back on the screen, the grid included,
    // where the dialog that started the work may still show.
    if (first) {
        if (m_grid && !m_gridWasHeld)
            m_grid->setUpdatesEnabled(true);
        m_statusBar->window()->repaint();
        if (m_grid)
            m_grid->setUpdatesEnabled(false);
    } else {
        m_statusBar->repaint();
    }
}
