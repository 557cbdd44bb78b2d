/*
 * Generates a reference and a survey coordinate file from one seeded Mersenne Twister, so a given
 * seed, point count and layout give the same bytes on the same standard library. write builds the
 * reference points and adds a few repeated ones. It then derives the survey as moved copies of
 * those points, with some dropped, extra names added and some names repeated, shuffles it, and
 * passes each list to writeFile. writeFile emits the optional header lines, the $Tipo marker and
 * one pointLine per point. pointLine places each field at fixed columns through put.
 */
#include "CoordinateFileGenerator.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace {

struct Point
{
    std::string name;
    double y, x, z; // northing, easting, height in metres
    int description;
};

// Code page 1252 bytes, as the suite writes them.
constexpr const char *kDescriptions[] = {
    "MARCO A\xC7O", "PINO", "ESTA\xC7\xC3O", "V\xC9RTICE", "PILAR N\xBA 3", "CANTONEIRA", "PRISMA \xD3TICO",
    "CHAPA",        "",     "PIQUETE"};

// first is a 1-based column, and a right-aligned field ends at column first + width - 1. For
// example, put(line, 17, 13, "7400000.123", true) writes 11 characters from 0-based index 18,
// filling columns 19 to 29. Gaps are padded with spaces, and text longer than width is cut to
// width.
void put(std::string &line, int first, int width, std::string_view text, bool right)
{
    text = text.substr(0, size_t(width));
    const size_t at = size_t(first - 1) + (right ? size_t(width) - text.size() : 0);
    if (line.size() < at + text.size())
        line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

std::string fixed3(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string pointLine(const Point &p, int layout)
{
    std::string line;
    const std::string y = fixed3(p.y), x = fixed3(p.x), z = fixed3(p.z);
    // description is an index drawn over the whole table, so it is always in range; the empty
    // entry yields a blank description field.
    const char *desc = kDescriptions[p.description];
    switch (layout) {
    case 2: // traverse: station data before the coordinates
        put(line, 1, 15, p.name, false);
        put(line, 17, 12, "123.4530", true);
        put(line, 30, 13, "45.678", true);
        put(line, 44, 13, y, true);
        put(line, 57, 12, x, true);
        put(line, 70, 11, z, true);
        put(line, 81, 15, desc, false);
        break;
    case 3: // radiation: station, point, description, observations, coordinates
        put(line, 1, 15, "E01", false);
        put(line, 17, 15, p.name, false);
        put(line, 33, 15, desc, false);
        put(line, 49, 9, "87.1234", true);
        put(line, 59, 7, "12.345", true);
        put(line, 67, 13, y, true);
        put(line, 80, 12, x, true);
        put(line, 93, 11, z, true);
        break;
    default: // coordinates
        put(line, 1, 15, p.name, false);
        put(line, 17, 13, y, true);
        put(line, 30, 12, x, true);
        put(line, 43, 11, z, true);
        put(line, 54, 15, desc, false);
        break;
    }
    line += "\r\n";
    return line;
}

bool writeFile(const std::string &path, const std::vector<Point> &points, int layout)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string out;
    if (layout == 2)
        for (int i = 1; i <= 7; ++i)
            out += "POLIGONAL OBRA 12 - LINHA DE CABE\xC7"
                   "ALHO "
                   + std::to_string(i) + "\r\n";
    out += "$Tipo " + std::to_string(layout) + "\r\n";
    for (const Point &p : points) {
        out += pointLine(p, layout);
        // Flushing once the buffer passes 1 MiB keeps memory bounded for million-point files.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    // Success is judged by fclose, which also reports errors from buffered writes.
    return std::fclose(f) == 0;
}

} // namespace

bool CoordinateFileGenerator::write(const std::string &referencePath, const std::string &surveyPath) const
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> spread(0.0, 2000.0), height(0.0, 50.0), move(-0.04, 0.04);
    std::uniform_int_distribution<int> description(0, int(std::size(kDescriptions)) - 1);
    auto name = [](char first, int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%06d", first, i);
        return std::string(buf);
    };

    std::vector<Point> reference;
    reference.reserve(size_t(points) + 8);
    for (int i = 1; i <= points; ++i)
        reference.push_back(
            {name('P', i), 7400000.0 + spread(rng), 350000.0 + spread(rng), 800.0 + height(rng), description(rng)});
    // A few points measured twice in the reference.
    std::uniform_int_distribution<int> anyPoint(0, points - 1);
    // For example, 10000 points give 3 repeats and 1000000 points give 8, which the 8 extra
    // reserved slots cover.
    const int repeats = std::max(1, points / 200000 + 3);
    for (int i = 0; i < repeats && points > 0; ++i)
        reference.push_back(reference[size_t(anyPoint(rng))]);

    std::vector<Point> survey;
    survey.reserve(size_t(points) + size_t(points) / 50 + 16);
    std::bernoulli_distribution missing(0.02);
    for (int i = 0; i < points; ++i) {
        if (missing(rng))
            continue;
        // Indexes below points are the original points, so the repeated reference entries are
        // never copied into the survey.
        Point p = reference[size_t(i)];
        p.y += move(rng);
        p.x += move(rng);
        p.z += move(rng);
        survey.push_back(p);
    }
    // Extra names: half lower-case twins of real names, half names never seen.
    const int extras = points / 100;
    for (int i = 0; i < extras; ++i) {
        Point p = reference[size_t(anyPoint(rng))];
        // Odd i gives a lower-case twin of a real number, such as p000042; even i gives a Q name,
        // which the reference never has. The coordinates come from a random real point.
        p.name = i % 2 ? name('p', anyPoint(rng) + 1) : name('Q', i + 1);
        survey.push_back(p);
    }
    // A few names measured twice in the survey; the later line counts.
    for (int i = 0; i < repeats && !survey.empty(); ++i) {
        // The modulo keeps the index inside the survey, which may hold fewer entries than points.
        // The 0.5 m height change makes the second line differ from the first.
        Point p = survey[size_t(anyPoint(rng)) % survey.size()];
        p.z += 0.5;
        survey.push_back(p);
    }
    std::shuffle(survey.begin(), survey.end(), rng);
    // The && short-circuits, so the survey is not written when the reference fails.
    return writeFile(referencePath, reference, layout) && writeFile(surveyPath, survey, layout);
}
