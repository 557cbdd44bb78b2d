#pragma once

#include <QByteArray>
#include <QtGlobal>

// Builds small compiled help files by hand, field by field, so a test can
// damage exactly one field. The sound file holds "/#SYSTEM" (title "Ajuda de
// teste", default topic "/index.htm") and "/small.htm" uncompressed, and
// "/index.htm" and "/page2.htm" in the LZX section: one stored block filling
// one 32 KB frame.
struct HelpFileBuilder
{
    // The directory header.
    quint32 chunkSize = 4096;
    quint32 density = 2;
    // Listing chunks 0 and 1 name each other as the next one, and an index
    // chunk 2, the index root, names itself: links only a reader that
    // follows them loops on.
    bool linkedChunks = false;
    // Overrides of the directory header (UINT32_MAX: as built).
    quint32 indexRoot = UINT32_MAX, lastListing = UINT32_MAX;

    // The compressed section's control data.
    quint32 controlVersion = 2;
    quint32 resetInterval = 2; // frames, for version 2
    quint32 windowSize = 2;    // frames, for version 2

    // The compressed section's reset table.
    quint32 resetEntries = 1;
    quint32 resetEntrySize = 8;
    quint32 resetTableOffset = 0x28;
    quint32 frameLength = 0x8000;
    qint64 uncompressedLength = 0x8000;
    qint64 resetPoint = 0; // compressed offset of the first frame
    quint8 blockType = 3;  // LZX: 3 stored

    // The directory's entries of two objects (-1: as built).
    qint64 indexOffset = -1, indexLength = -1; // "/index.htm", compressed
    qint64 smallLength = -1;                   // "/small.htm", uncompressed

    // When not empty, stored as the context map "/#IVB" and its string
    // table "/#STRINGS".
    QByteArray contextMap, strings;

    QByteArray build() const;

    // The pages' texts as stored.
    static QByteArray indexPage();
    static QByteArray smallPage();
};
