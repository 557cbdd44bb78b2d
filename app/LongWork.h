#pragma once

#include "comparison/WorkProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>

class QStatusBar;
class QWidget;

// A long piece of work on the window's thread (reading, grading, saving a
// large table), for as long as the object lives: the busy cursor at once, the
// grid's painting held so that it repaints once at the end rather than as
// rows arrive, and once the work has taken showAfterMs milliseconds a
// progress bar in the status bar. Everything is given back on the way out,
// an error included.
class LongWork final
{
public:
    LongWork(QStatusBar *statusBar, QWidget *grid, int showAfterMs = 500);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // The progress of one part of the work, which spans [from, to] of it.
    WorkProgress part(double from, double to);

    // The progress bar, once shown; for tests.
    QProgressBar *progressBar() const { return m_bar; }

private:
    void advance(double done);

    QPointer<QStatusBar> m_statusBar;
    QPointer<QWidget> m_grid;
    QPointer<QProgressBar> m_bar;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1;
    int m_showAfterMs;
    bool m_gridWasHeld = false;
};
