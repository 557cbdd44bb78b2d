#pragma once

#include <string>

// Benchmark code, not program code: the floor that readers_timing compares
// the program with. It does the same comparison as plainly as a C++
// programmer would write it with nothing else to care about: map both ".coo"
// files, split the lines, join the survey to the reference by name in a hash
// table, subtract in long double, grade against one tolerance (metres) and
// build the displacement and status texts. No code page, no marker lines, no
// error rows, one thread.
struct MinimalJoinResult
{
    long rows = 0;        // reference points
    long paired = 0;      // points that the survey measured
    long passed = 0;      // axes within the tolerance
    size_t textBytes = 0; // displacement and status texts built
};

// Returns false when a file cannot be mapped.
bool minimalJoin(const std::string &referencePath, const std::string &surveyPath, long double tolerance,
                 MinimalJoinResult &result);
