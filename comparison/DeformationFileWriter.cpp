#include "comparison/DeformationFileWriter.h"

#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Whether every character of s is a lead byte with all its continuation
// bytes, as the code page conversion reads them.
bool wellFormedUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t extra = c < 0x80             ? 0
                             : (c & 0xE0) == 0xC0 ? 1
                             : (c & 0xF0) == 0xE0 ? 2
                             : (c & 0xF8) == 0xF0 ? 3
                                                  : 4;
        if (extra == 4 || s.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Lays out the field of a cell at out: FormatField(text, 15, fill 1, 0
// decimals) in code page 1252, which is 15 bytes. A plain ASCII text, which
// every number and nearly every name is, has one byte a character in both
// encodings and is laid out here without a string of its own. False when the
// field is not laid out here (a text that is not well-formed UTF-8).
bool putField(char *out, std::string_view utf8, std::string &scratch)
{
    constexpr size_t width = DeformationFileWriter::FieldWidth;
    size_t b = 0, e = utf8.size();
    while (b < e && static_cast<unsigned char>(utf8[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(utf8[e - 1]) <= 32)
        --e;
    const std::string_view t = utf8.substr(b, e - b);
    if (t.empty() || t.front() == '*') {
        std::memset(out, ' ', width);
        return true;
    }
    const std::string_view head = t.substr(0, width);
    if (std::any_of(head.begin(), head.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
        if (!wellFormedUtf8(t))
            return false;
        // Every character becomes one byte of the code page, so cutting and
        // padding the bytes is cutting and padding the characters.
        scratch.clear();
        cp1252::appendBytes(scratch, t);
        const size_t n = std::min(scratch.size(), width);
        std::memcpy(out, scratch.data(), n);
        std::memset(out + n, ' ', width - n);
        return true;
    }
    std::memcpy(out, head.data(), head.size());
    std::memset(out + head.size(), ' ', width - head.size());
    return true;
}

} // namespace

void DeformationFileWriter::write(const QString &path, const DeformationFileHeader &header, const ResultsTable &table,
                                  const WorkProgress &progress)
{
    TextFileWriter file(path, TextFileWriter::Mode::Replace);
    file.writeLine(std::string_view("Deformação V1"));
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        file.writeLine(header.*line);
    // Point lines go to the file a few thousand at a time.
    constexpr size_t lineBytes = ResultsTable::ColCount * FieldWidth + 2;
    constexpr int batchLines = 4096;
    std::string batch(lineBytes * batchLines, ' ');
    std::string scratch;
    std::array<std::string_view, ResultsTable::ColCount> cells;
    int inBatch = 0;
    for (int r = 1; r < table.rowCount(); ++r) {
        if (progress && r % 16384 == 0)
            progress(double(r) / double(table.rowCount()));
        char *line = batch.data() + size_t(inBatch) * lineBytes;
        table.rowCells(r, cells);
        bool whole = true;
        for (int c = 0; c < ResultsTable::ColCount && whole; ++c)
            whole = putField(line + c * FieldWidth, cells[size_t(c)], scratch);
        if (!whole) {
            file.writeRaw(std::string_view(batch).substr(0, size_t(inBatch) * lineBytes));
            inBatch = 0;
            std::string odd;
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                cp1252::appendBytes(odd, FormatField(table.cell(c, r), FieldWidth, 1, 0));
            odd.append("\r\n", 2);
            file.writeRaw(odd);
            continue;
        }
        line[lineBytes - 2] = '\r';
        line[lineBytes - 1] = '\n';
        if (++inBatch == batchLines) {
            file.writeRaw(batch);
            inBatch = 0;
        }
    }
    file.writeRaw(std::string_view(batch).substr(0, size_t(inBatch) * lineBytes));
    file.close();
}
