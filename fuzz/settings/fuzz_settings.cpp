/*
 * Feeds each fuzzer input to the settings checks, printing any failure text to stderr before
 * aborting.
 */
#include "SettingsFuzzEntry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString failure = settingsFuzzOneInput(data, size);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        // The abort counts as a crash, so the fuzzer keeps this input for replay.
        std::abort();
    }
    return 0;
}
