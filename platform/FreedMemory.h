#pragma once

// Memory that a large piece of work freed but the C library kept for later
// allocations (the many small blocks of a report's pages, say).
class FreedMemory final
{
public:
    // Hands the free memory of the process's heaps back to the system, so
    // that its resident size falls once a large output or preview is over.
    static void giveBack();
};
