#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs rounds of numbered parts on a few threads and the calling one. The
// parts of a round run side by side, each once, in any order and on any
// thread; a round ends when all its parts have, and the next starts after.
// Threads take parts as they come free, so a thread that the system's load
// holds back holds up at most the part it has taken, never a round.
class WorkRounds final
{
public:
    // A part's work: the part's number and the index of the thread running
    // it, 0 for the calling thread, 1 to threads() - 1 for the others.
    using Work = std::function<void(unsigned part, unsigned thread)>;

    // Starts up to helpers threads besides the caller; fewer when the
    // system refuses (the caller then does their share).
    explicit WorkRounds(unsigned helpers);
    ~WorkRounds();
    WorkRounds(const WorkRounds &) = delete;
    WorkRounds &operator=(const WorkRounds &) = delete;

    unsigned threads() const { return unsigned(m_threads.size()) + 1; }

    // The threads that large work is spread over on this machine, the
    // calling one included: one a core, at most 8.
    static unsigned machineThreads();

    // Starts a round of parts 0 to parts - 1 and returns at once; the
    // caller may do other work meanwhile. The round before must be finished.
    void start(unsigned parts, Work work);
    // Takes parts of the round until none is left, waits for those the
    // other threads took, and raises the first exception a part raised.
    void finish();
    // start and finish.
    void run(unsigned parts, Work work);

    // Reads chunks on the calling thread while the threads work on the one
    // read before: read(chunk) fills the other of two chunks (empty at the
    // end of the input), startRound(chunk) starts a round on a full one, and
    // between() runs after each round, when no part is running.
    template<class Chunk, class Read, class IsEmpty, class StartRound, class Between>
    void readAhead(std::array<Chunk, 2> &chunks, Read &&read, IsEmpty &&isEmpty, StartRound &&startRound,
                   Between &&between)
    {
        size_t current = 0;
        read(chunks[current]);
        while (!isEmpty(chunks[current])) {
            startRound(chunks[current]);
            read(chunks[current ^ 1]);
            finish();
            between();
            current ^= 1;
        }
    }

private:
    // A round's number in the high half, the next part to take in the low.
    static constexpr std::uint64_t kStop = ~std::uint64_t(0);
    // A ticket's part while start() changes the round: above every count.
    static constexpr std::uint64_t kClosed = 0xFFFFFFFFu;
    void help(unsigned thread);
    // Takes and runs one part of the current round; false when none is left.
    bool takePart(unsigned thread);

    std::atomic<std::uint64_t> m_ticket{0};
    std::atomic<unsigned> m_parts{0};
    std::atomic<unsigned> m_done{0};
    Work m_work;
    std::mutex m_errorLock;
    std::exception_ptr m_error;
    std::uint64_t m_round = 0;
    std::vector<std::jthread> m_threads;
};
