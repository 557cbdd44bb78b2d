// Writes a realistic reference/survey pair of coordinate files:
//   gen_coordinates --points N [--layout 1|2|3] [--seed S] --reference FILE --survey FILE
#include "CoordinateFileGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Options are read in pairs, and an unknown option or a trailing one without a value is silently
// skipped. atoi gives 0 for text that is not a number, which the check below rejects for points
// and layout. Returns 2 on bad usage and 1 when a file cannot be written.
int main(int argc, char **argv)
{
    CoordinateFileGenerator gen;
    std::string reference, survey;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const char *value = argv[i + 1];
        if (opt == "--points")
            gen.points = std::atoi(value);
        else if (opt == "--layout")
            gen.layout = std::atoi(value);
        else if (opt == "--seed")
            gen.seed = std::strtoull(value, nullptr, 10);
        else if (opt == "--reference")
            reference = value;
        else if (opt == "--survey")
            survey = value;
    }
    if (reference.empty() || survey.empty() || gen.points < 1 || gen.layout < 1 || gen.layout > 3) {
        std::fprintf(stderr, "usage: %s --points N [--layout 1|2|3] [--seed S] --reference FILE --survey FILE\n",
                     argv[0]);
        return 2;
    }
    if (!gen.write(reference, survey)) {
        std::perror("gen_coordinates");
        return 1;
    }
    return 0;
}
