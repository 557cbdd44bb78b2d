#include "comparison/DeformationFileWriter.h"

#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"


void DeformationFileWriter::write(const QString &path, const DeformationFileHeader &header, const ResultsTable &table)
{
    TextFileWriter file(path, TextFileWriter::Mode::Replace);
    file.writeLine(std::string_view("Deformação V1"));
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        file.writeLine(header.*line);
    std::string line;
    line.reserve(ResultsTable::ColCount * FieldWidth * 2);
    for (int r = 1; r < table.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            cp1252::appendBytes(line, FormatField(table.cell(c, r), FieldWidth, 1, 0));
        line.append("\r\n", 2);
        file.writeRaw(line);
    }
    file.close();
}
