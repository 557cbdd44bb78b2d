#include "comparison/DeformationFileWriter.h"

#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace {

// Appends the field of a cell: FormatField(text, 15, fill 1, 0 decimals) in
// code page 1252. A plain ASCII text, which every number and nearly every
// name is, has one byte a character in both encodings and is laid out here
// without a string of its own.
void appendField(std::string &line, std::string_view utf8)
{
    constexpr size_t width = DeformationFileWriter::FieldWidth;
    size_t b = 0, e = utf8.size();
    while (b < e && static_cast<unsigned char>(utf8[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(utf8[e - 1]) <= 32)
        --e;
    const std::string_view t = utf8.substr(b, e - b);
    if (t.empty() || t.front() == '*') {
        line.append(width, ' ');
        return;
    }
    const std::string_view head = t.substr(0, width);
    if (std::any_of(head.begin(), head.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
        cp1252::appendBytes(line, FormatField(utf8, int(width), 1, 0));
        return;
    }
    line.append(head);
    line.append(width - head.size(), ' ');
}

} // namespace

void DeformationFileWriter::write(const QString &path, const DeformationFileHeader &header, const ResultsTable &table,
                                  const WorkProgress &progress)
{
    TextFileWriter file(path, TextFileWriter::Mode::Replace);
    file.writeLine(std::string_view("Deformação V1"));
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        file.writeLine(header.*line);
    std::string line;
    line.reserve(ResultsTable::ColCount * FieldWidth * 2);
    for (int r = 1; r < table.rowCount(); ++r) {
        if (progress && r % 16384 == 0)
            progress(double(r) / double(table.rowCount()));
        line.clear();
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            appendField(line, table.cell(c, r));
        line.append("\r\n", 2);
        file.writeRaw(line);
    }
    file.close();
}
