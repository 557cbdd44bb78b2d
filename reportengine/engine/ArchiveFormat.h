#pragma once

#include <QtGlobal>

// Constants of the report archive file (".raf"), shared by its writer and
// reader; the layout is described in ArchiveFormat.md beside this file.
namespace report::archiveformat {

inline constexpr char Magic[4] = {'T', 'R', 'A', 'F'};
inline constexpr char Trailer[4] = {'T', 'E', 'N', 'D'};
inline constexpr quint16 Version = 1;

inline constexpr quint32 NoIndex = 0xFFFFFFFFu;

// Style bits of a font entry.
inline constexpr quint8 FontBold = 1, FontItalic = 2, FontUnderline = 4;
// Flag bits of a primitive.
inline constexpr quint8 FlagTransparent = 1, FlagNumber = 2, FlagKeepAspect = 4;

// Limits every value read must keep, so what the painter and the exporters
// receive from a file is as sane as what the layout gives them.
inline constexpr double MaxMm = 100000.0;
inline constexpr double MaxPaperMm = 10000.0;
inline constexpr double MinPointSize = 0.5, MaxPointSize = 1000.0;
inline constexpr double MaxWeightPt = 100.0;
inline constexpr qint64 MaxFileBytes = qint64(1) << 30;
// Decoded pictures, in bytes of pixels: one picture and all pictures of a
// file together (a chart at 300 dpi over a whole A4 page takes 35 MB).
inline constexpr qint64 MaxPictureBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 MaxTotalPictureBytes = qint64(256) * 1024 * 1024;

} // namespace report::archiveformat
