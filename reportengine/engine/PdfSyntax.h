#pragma once

#include <QByteArray>
#include <QString>

namespace report::pdf {

// Numbers with at most decimals decimals and no trailing zeros, the way
// PDF content streams are usually written; far cheaper than QString.
void appendNumber(QByteArray &out, double v, int decimals = 2);
// Four hexadecimal digits: a two-byte character code or glyph number.
void appendHex4(QByteArray &out, quint32 v);
// data compressed for a /FlateDecode stream at PdfExporter::CompressionLevel.
QByteArray deflated(const QByteArray &data);
// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString &text);

} // namespace report::pdf
