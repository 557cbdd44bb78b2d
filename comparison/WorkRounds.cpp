#include "comparison/WorkRounds.h"

#include <algorithm>
#include <system_error>

WorkRounds::WorkRounds(unsigned helpers)
{
    try {
        m_threads.reserve(helpers);
        for (unsigned t = 1; t <= helpers; ++t)
            m_threads.emplace_back([this, t] { help(t); });
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
}

unsigned WorkRounds::machineThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

WorkRounds::~WorkRounds()
{
    m_ticket.store(kStop, std::memory_order_release);
    m_ticket.notify_all();
    m_threads.clear();
}

void WorkRounds::start(unsigned parts, Work work)
{
    ++m_round;
    // Closed first: a thread that read the old ticket and then this part
    // count could otherwise take a part of the new round from the old
    // ticket, and a part would run twice and the round seem done too soon.
    m_ticket.store(m_round << 32 | kClosed, std::memory_order_release);
    m_work = std::move(work);
    m_done.store(0, std::memory_order_relaxed);
    m_parts.store(parts, std::memory_order_relaxed);
    // Publishes the work, the part count and the cleared count with it.
    m_ticket.store(m_round << 32, std::memory_order_release);
    m_ticket.notify_all();
}

bool WorkRounds::takePart(unsigned thread)
{
    std::uint64_t ticket = m_ticket.load(std::memory_order_acquire);
    for (;;) {
        if (ticket == kStop)
            return false;
        // A part count read from a later round than the ticket cannot
        // matter: the ticket has moved on (start closes it before it
        // changes the count) and the exchange below fails.
        const unsigned parts = m_parts.load(std::memory_order_acquire);
        const unsigned part = unsigned(ticket & 0xFFFFFFFFu);
        if (part >= parts)
            return false;
        if (m_ticket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            try {
                m_work(part, thread);
            } catch (...) {
                const std::lock_guard lock(m_errorLock);
                if (!m_error)
                    m_error = std::current_exception();
            }
            if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts)
                m_done.notify_all();
            return true;
        }
    }
}

void WorkRounds::help(unsigned thread)
{
    for (;;) {
        const std::uint64_t seen = m_ticket.load(std::memory_order_acquire);
        if (seen == kStop)
            return;
        if (!takePart(thread))
            m_ticket.wait(seen, std::memory_order_acquire);
    }
}

void WorkRounds::finish()
{
    while (takePart(0)) {
    }
    const unsigned parts = m_parts.load(std::memory_order_relaxed);
    for (unsigned done = m_done.load(std::memory_order_acquire); done < parts;
         done = m_done.load(std::memory_order_acquire))
        m_done.wait(done, std::memory_order_acquire);
    m_work = nullptr;
    if (m_error) {
        std::exception_ptr e;
        std::swap(e, m_error);
        std::rethrow_exception(e);
    }
}

void WorkRounds::run(unsigned parts, Work work)
{
    start(parts, std::move(work));
    finish();
}
