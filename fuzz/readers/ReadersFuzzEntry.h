#pragma once

#include <cstddef>
#include <cstdint>

// Runs both coordinate readers, pairing, the deletion of unpaired rows and
// grading on one input: its first byte picks the two layouts, its second
// where the rest splits into the reference file and the survey file. Every
// error must surface as one of the run time's exceptions; anything else
// (a crash, a broken table invariant) aborts. Always returns 0.
int readersFuzzOneInput(const std::uint8_t *data, std::size_t size);
