// Benchmark floor: see MinimalJoin.h. Kept deliberately plain.
#include "MinimalJoin.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct Mapped
{
    const char *data = nullptr;
    size_t size = 0;
    ~Mapped()
    {
        if (data)
            ::munmap(const_cast<char *>(data), size);
    }
    // The descriptor is closed right after mmap, and the mapping stays valid. An empty file maps
    // nothing and still succeeds with data left null, which forEachLine then reads as zero lines.
    bool open(const std::string &path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        struct stat st
        {};
        ::fstat(fd, &st);
        size = size_t(st.st_size);
        void *p = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        ::close(fd);
        if (p == MAP_FAILED)
            return false;
        data = static_cast<const char *>(p);
        return true;
    }
};

// first is 0-based. substr clamps the length at the line's end, and a line shorter than first
// yields an empty field, which number turns into 0.
std::string_view field(std::string_view line, size_t first, size_t length)
{
    if (first >= line.size())
        return {};
    std::string_view f = line.substr(first, length);
    while (!f.empty() && f.front() == ' ')
        f.remove_prefix(1);
    while (!f.empty() && f.back() == ' ')
        f.remove_suffix(1);
    return f;
}

// The fastest plain conversions the standard library has: the files carry
// at most 13 characters a number, which a double holds to the last digit.
long double number(std::string_view s)
{
    double v = 0;
    // On text that is not a number, from_chars leaves v at 0.
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

struct Point
{
    std::string_view name, description;
    long double x, y, z;
};

// The initializer follows Point's member order: name, description, then x from columns 30-42, y
// from columns 17-29 and z from columns 42-53.
Point parse(std::string_view line)
{
    // ".coo": name 1-15, Y 17-29, X 30-42, Z 42-53, description 54-68.
    return {field(line, 0, 15), field(line, 53, 15), number(field(line, 29, 13)), number(field(line, 16, 13)),
            number(field(line, 41, 12))};
}

template<class F>
void forEachLine(const Mapped &m, F &&f)
{
    // A last line without a newline ends at the mapping's end, and stepping past stop then ends
    // the loop. A trailing CR is dropped and $Tipo marker lines are skipped.
    const char *p = m.data, *end = m.data + m.size;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl : end;
        std::string_view line(p, size_t(stop - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.starts_with("$Tipo"))
            f(line);
        p = stop + 1;
    }
}

} // namespace

bool minimalJoin(const std::string &referencePath, const std::string &surveyPath, long double tolerance,
                 MinimalJoinResult &result)
{
    Mapped ref, sur;
    if (!ref.open(referencePath) || !sur.open(surveyPath))
        return false;

    std::vector<Point> reference;
    // Estimates the line count at 60 bytes a line.
    reference.reserve(ref.size / 60);
    forEachLine(ref, [&](std::string_view line) { reference.push_back(parse(line)); });
    // The keys view the mapped reference bytes, so ref must outlive this map. emplace keeps the
    // first of any duplicate names.
    std::unordered_map<std::string_view, size_t> byName;
    byName.reserve(reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        byName.emplace(reference[i].name, i);

    // Survey points sit at their reference index. A later survey line with the same name
    // overwrites an earlier one, and names absent from the reference, lower-case twins included,
    // are ignored.
    std::vector<Point> survey(reference.size());
    std::vector<bool> paired(reference.size());
    forEachLine(sur, [&](std::string_view line) {
        const Point p = parse(line);
        const auto it = byName.find(p.name);
        if (it != byName.end()) {
            survey[it->second] = p;
            paired[it->second] = true;
        }
    });

    std::vector<std::string> texts(reference.size());
    char buf[128];
    for (size_t i = 0; i < reference.size(); ++i) {
        if (!paired[i])
            continue;
        const Point &a = reference[i], &b = survey[i];
        const long double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        char *at = buf;
        for (long double v : d) {
            // A value equal to the tolerance passes. passed counts axes, so it rises by up to
            // three per point.
            const bool ok = tolerance >= (v < 0 ? -v : v);
            result.passed += ok;
            // Each axis appends a fixed 5-decimal number followed by its status, for example
            // -0.01234 then OK. Three such entries fit well within 128 bytes.
            at = std::to_chars(at, buf + sizeof buf, double(v), std::chars_format::fixed, 5).ptr;
            const std::string_view word = ok ? "OK" : "REPROVADO";
            at = std::copy(word.begin(), word.end(), at);
        }
        const size_t n = size_t(at - buf);
        texts[i].assign(buf, n);
        result.textBytes += n;
        ++result.paired;
    }
    // rows counts every reference line, duplicate names included.
    result.rows = long(reference.size());
    return true;
}
