/*
 * Serializes a whole compiled help file in memory from the HelpFileBuilder fields, so a test can
 * set any single field to a damaged value. build() first puts both compressed pages into one LZX
 * stored block. It then joins the control data, reset table, system record, stored page and
 * optional context map and strings into the uncompressed section, giving each object a directory
 * entry with its offset. The sorted entries are encoded into one listing chunk, or into two
 * cross-linked listing chunks plus an index chunk, behind the directory header. The file header
 * and size section go in front, and the file length is patched in once every byte is known.
 */
#include "HelpFileBuilder.h"

#include <QList>
#include <QtEndian>
#include <algorithm>

namespace {

// One LZX frame of 32 KB: lzxStored pads its data to exactly this many bytes and writes it as the
// block length.
constexpr int kFrame = 0x8000;

// Little-endian writers: the low byte is appended first.
void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
}
void put64(QByteArray &b, qint64 v)
{
    for (int i = 0; i < 8; ++i)
        b.append(char(quint64(v) >> (8 * i)));
}
// Overwrites 8 bytes that were already appended, so at + 8 must not exceed b.size(); build uses it
// for the file length, which is known only at the end.
void set64(QByteArray &b, qsizetype at, qint64 v) { qToLittleEndian(v, b.data() + at); }

// The directory's variable-length numbers: 7 bits a byte, high bit "more".
void putEncoded(QByteArray &b, quint64 v)
{
    // Groups are emitted most significant first: the low 7 bits go last, without the high bit, and
    // each higher group is prepended with 0x80. For 300, 300 & 0x7F = 0x2C, then 300 >> 7 = 2 is
    // prepended as 0x82, giving 0x82 0x2C; 0 encodes as the single byte 0x00.
    QByteArray bytes(1, char(v & 0x7F));
    while (v >>= 7)
        bytes.prepend(char(0x80 | (v & 0x7F)));
    b.append(bytes);
}

const unsigned char kGuidHeader1[16] = {0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                        0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
const unsigned char kGuidHeader2[16] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                        0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
const unsigned char kGuidDirectory[16] = {0x6A, 0x92, 0x02, 0x5D, 0x2E, 0x21, 0xD0, 0x11,
                                          0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

// One directory entry: in section 0 the offset counts from the start of the uncompressed section,
// and in section 1 offset and length count uncompressed bytes of the LZX content.
struct Entry
{
    QByteArray name;
    int section;
    qint64 offset, length;
};

QByteArray entryBytes(const Entry &e)
{
    // On-disk order is name length, name bytes with no terminator, section, offset and length,
    // with every number passed through putEncoded.
    QByteArray b;
    putEncoded(b, quint64(e.name.size()));
    b.append(e.name);
    putEncoded(b, quint64(e.section));
    putEncoded(b, quint64(e.offset));
    putEncoded(b, quint64(e.length));
    return b;
}

// A listing chunk (PMGL) of entries, or an index chunk (PMGI) when index.
QByteArray chunk(const QList<QByteArray> &entries, quint32 size, qint32 previous, qint32 next, bool index)
{
    QByteArray b(index ? "PMGI" : "PMGL");
    QByteArray body;
    for (const QByteArray &e : entries)
        body.append(e);
    const qsizetype header = index ? 8 : 0x14;
    // The word after the magic is the chunk's free space: size minus the header (0x14 bytes for a
    // listing chunk, 8 for an index chunk) minus the entries, with 2 as the floor. For size 4096
    // and 200 bytes of entries in a listing chunk: 4096 - 20 - 200 = 3876.
    put32(b, quint32(std::max<qsizetype>(2, qsizetype(size) - header - body.size())));
    // Only listing chunks carry a zero word and the previous and next chunk numbers; -1 is written
    // as 0xFFFFFFFF.
    if (!index) {
        put32(b, 0);
        put32(b, quint32(previous));
        put32(b, quint32(next));
    }
    b.append(body);
    // If the entries leave no room for the 2-byte count, the chunk is cut to size and has no
    // count.
    if (b.size() + 2 > qsizetype(size))
        return b.left(size);
    // Zero fill up to the last two bytes, which hold the entry count, so every chunk that fits is
    // exactly size bytes long.
    b.append(QByteArray(size - b.size() - 2, '\0'));
    put16(b, quint16(entries.size()));
    return b;
}

// An LZX stream of one stored block holding data, padded to a whole frame.
QByteArray lzxStored(const QByteArray &data, quint8 blockType)
{
    // Bits, most significant first in 16-bit little-endian words: no E8
    // translation (1), the block type (3), the block length (24), padding.
    const quint32 length = kFrame;
    // With blockType 3: (3 << 28) | (0x8000 << 4) = 0x30080000, written as the words 0x3008 then
    // 0x0000. Bit 31 stays 0, bits 30-28 hold the type and bits 27-4 the length.
    const quint32 bits = (quint32(blockType & 7) << 28) | (length << 4);
    QByteArray b;
    put16(b, quint16(bits >> 16));
    put16(b, quint16(bits));
    put32(b, 1); // R0, R1, R2
    put32(b, 1);
    put32(b, 1);
    b.append(data);
    // data must not be longer than kFrame, because the padding count is kFrame minus its size.
    b.append(QByteArray(kFrame - data.size(), '\0'));
    return b;
}

QByteArray systemData()
{
    QByteArray b;
    // A 32-bit 3 comes first, then records of a 16-bit code, a 16-bit length that counts the
    // trailing NUL, and the text. Here they hold the default topic and the title the tests read
    // back: 4 + (4 + 10) + (4 + 15) = 37 bytes.
    put32(b, 3);
    const auto entry = [&b](quint16 code, const QByteArray &text) {
        put16(b, code);
        put16(b, quint16(text.size() + 1));
        b.append(text).append('\0');
    };
    entry(2, "index.htm");
    entry(3, "Ajuda de teste");
    return b;
}

} // namespace

QByteArray HelpFileBuilder::indexPage()
{
    return "<html><head><title>In\xED"
           "cio</title></head><body><p>P\xE1"
           "gina inicial da ajuda.</p>"
           "<p><a href=\"page2.htm\">Adiante</a></p></body></html>";
}

QByteArray HelpFileBuilder::smallPage() { return "<html><body><p>Pequena.</p></body></html>"; }

QByteArray HelpFileBuilder::build() const
{
    const QByteArray page2 = "<html><body><p>Segunda p\xE1"
                             "gina.</p></body></html>";
    // Both compressed pages share the single stored block: the index page is at uncompressed
    // offset 0 and page2 follows directly after it.
    const QByteArray content = lzxStored(indexPage() + page2, blockType);

    // The control data and reset table take the builder's fields unchanged, so a test can spoil
    // any one of them. The table also records content.size(), which is 4 + 12 + 32768 = 32784
    // bytes for one frame.
    QByteArray control;
    put32(control, 6);
    control.append("LZXC");
    put32(control, controlVersion);
    put32(control, resetInterval);
    put32(control, windowSize);
    put32(control, 1);
    put32(control, 0);

    QByteArray table;
    put32(table, 2);
    put32(table, resetEntries);
    put32(table, resetEntrySize);
    put32(table, resetTableOffset);
    put64(table, uncompressedLength);
    put64(table, content.size());
    put64(table, frameLength);
    put64(table, resetPoint);

    // The uncompressed section, in this order.
    const QByteArray system = systemData();
    // The order of this list fixes the offsets in section 0; the optional context map and strings
    // go last.
    QList<std::pair<QByteArray, QByteArray>> stored = {
        {"/#SYSTEM", system},
        {"/small.htm", smallPage()},
        {"::DataSpace/Storage/MSCompressed/ControlData", control},
        {"::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable",
         table},
        {"::DataSpace/Storage/MSCompressed/Content", content},
    };
    if (!contextMap.isEmpty())
        stored.append({"/#IVB", contextMap});
    if (!strings.isEmpty())
        stored.append({"/#STRINGS", strings});
    QList<Entry> entries;
    QByteArray section0;
    // Each object's offset is section0's size just before the object is appended. So /#SYSTEM sits
    // at 0 and /small.htm at 37, the size of the system record.
    for (const auto &[name, bytes] : stored) {
        qint64 length = bytes.size();
        // smallLength changes only the length in the directory; the stored bytes stay the same.
        if (name == "/small.htm" && smallLength >= 0)
            length = smallLength;
        entries.append({name, 0, section0.size(), length});
        section0.append(bytes);
    }
    // indexOffset and indexLength override only this directory entry; the LZX content does not
    // change.
    entries.append(
        {"/index.htm", 1, indexOffset >= 0 ? indexOffset : 0, indexLength >= 0 ? indexLength : indexPage().size()});
    entries.append({"/page2.htm", 1, indexPage().size(), page2.size()});
    // Sorting by lower-cased name keeps the listing in case-insensitive order; names starting with
    // '/' sort before the "::DataSpace" ones because '/' is below ':'.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name.toLower() < b.name.toLower(); });

    QList<QByteArray> chunks;
    QList<QByteArray> listed;
    for (const Entry &e : entries)
        listed.append(entryBytes(e));
    quint32 root = UINT32_MAX, last = 0;
    if (linkedChunks) {
        // With the default seven entries, half is 3, so the two listing chunks hold 3 and 4
        // entries.
        const qsizetype half = listed.size() / 2;
        chunks.append(chunk(listed.mid(0, half), chunkSize, -1, 1, false));
        chunks.append(chunk(listed.mid(half), chunkSize, 0, 0, false));
        QByteArray self;
        // The index chunk's only entry is an encoded name length of 0 followed by chunk number 2,
        // which is its own number.
        putEncoded(self, 0); // an empty first name: every name sorts after it
        putEncoded(self, 2);
        chunks.append(chunk({self}, chunkSize, 0, 0, true));
        root = 2;
        last = 1;
    } else {
        chunks.append(chunk(listed, chunkSize, -1, -1, false));
    }
    // A test override replaces whatever the layout above chose.
    if (indexRoot != UINT32_MAX)
        root = indexRoot;
    if (lastListing != UINT32_MAX)
        last = lastListing;

    // The directory header is 0x54 bytes, the length written after the version: "ITSP", twelve
    // 32-bit fields, a 16-byte value and four more 32-bit fields.
    QByteArray directory("ITSP");
    put32(directory, 1);
    put32(directory, 0x54);
    put32(directory, 0x0A);
    put32(directory, chunkSize);
    put32(directory, density);
    // 1 without the index chunk, 2 with it.
    put32(directory, linkedChunks ? 2 : 1);
    // Stays UINT32_MAX unless linkedChunks or indexRoot sets it.
    put32(directory, root);
    put32(directory, 0);
    put32(directory, last);
    put32(directory, UINT32_MAX);
    put32(directory, quint32(chunks.size()));
    put32(directory, 0x0416);
    directory.append(reinterpret_cast<const char *>(kGuidDirectory), 16);
    put32(directory, 0x54);
    put32(directory, UINT32_MAX);
    put32(directory, UINT32_MAX);
    put32(directory, UINT32_MAX);
    for (const QByteArray &c : chunks)
        directory.append(c);

    // A 0x60-byte header plus a 0x18-byte size section put the directory at 0x78. With the default
    // single 4096-byte chunk, the directory is 0x54 + 4096 = 4180 bytes and section 0 starts at
    // 120 + 4180 = 4300.
    const qint64 headerSize = 0x60, sizeSectionSize = 0x18;
    const qint64 directoryAt = headerSize + sizeSectionSize;
    const qint64 section0At = directoryAt + directory.size();

    // Everything up to the last put64 adds up to headerSize: 4 + 5 * 4 + 2 * 16 + 5 * 8 = 96
    // bytes.
    QByteArray file("ITSF");
    put32(file, 3);
    put32(file, quint32(headerSize));
    put32(file, 1);
    put32(file, 0x12345678);
    put32(file, 0x0416);
    file.append(reinterpret_cast<const char *>(kGuidHeader1), 16);
    file.append(reinterpret_cast<const char *>(kGuidHeader2), 16);
    put64(file, headerSize);
    put64(file, sizeSectionSize);
    put64(file, directoryAt);
    put64(file, directory.size());
    put64(file, section0At);
    // The size section, 24 bytes, whose 64-bit file length sits at headerSize + 8.
    put32(file, 0x01FE);
    put32(file, 0);
    put64(file, 0); // the file's length, set below
    put32(file, 0);
    put32(file, 0);
    file.append(directory);
    file.append(section0);
    // Patched last, because the length includes the directory and section 0.
    set64(file, headerSize + 8, file.size());
    return file;
}
