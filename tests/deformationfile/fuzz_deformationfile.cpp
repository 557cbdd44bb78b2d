// libFuzzer entry for the deformation file reader (configure with
// -DTARVELO_BUILD_FUZZ=ON and clang).
#include "DeformationFileFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString failure = fuzzDeformationFileReader(data, size);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}
