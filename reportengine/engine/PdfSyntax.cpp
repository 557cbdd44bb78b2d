/*
 * Low-level pieces of PDF syntax: numbers and four-digit hexadecimal codes appended to a byte
 * buffer, zlib compression for stream bodies, and UTF-16 text strings. Each function stands alone
 * and keeps no state.
 */
#include "reportengine/engine/PdfSyntax.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PdfExporter.h"

#include <cmath>
#include <zlib.h>

namespace report::pdf {

void appendNumber(QByteArray &out, double v, int decimals)
{
    // decimals must be 0 to 5, since it indexes this table.
    static constexpr long long Powers[] = {1, 10, 100, 1000, 10000, 100000};
    const long long scale = Powers[decimals];
    // NaN and the infinities become 0, and finite values beyond 1e12 become ±1e12, so the scaled
    // value fits a long long.
    if (!std::isfinite(v) || std::abs(v) > 1e12) // beyond any paper; keeps llround defined
        v = std::isfinite(v) ? std::copysign(1e12, v) : 0.0;
    // Rounding happens once, on the scaled integer: -3.14159 at 2 decimals gives -314, printed as
    // -3.14; -0.001 rounds to 0 and prints 0 with no sign.
    long long n = std::llround(v * double(scale));
    if (n < 0) {
        out += '-';
        n = -n;
    }
    long long whole = n / scale, frac = n % scale;
    char digits[24];
    int len = 0;
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (len > 0)
        out += digits[--len];
    if (frac == 0)
        return;
    int shown = decimals;
    // Trailing zeros are dropped: 2.5 at 2 decimals gives frac 50, then frac 5 with shown 1, so it
    // prints "2.5".
    while (frac % 10 == 0) {
        frac /= 10;
        --shown;
    }
    out += '.';
    char fd[8];
    for (int i = shown - 1; i >= 0; --i) {
        fd[i] = char('0' + frac % 10);
        frac /= 10;
    }
    out.append(fd, shown);
}

void appendHex4(QByteArray &out, quint32 v)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const char c[4] = {Hex[(v >> 12) & 15], Hex[(v >> 8) & 15], Hex[(v >> 4) & 15], Hex[v & 15]};
    out.append(c, 4);
}

QByteArray deflated(const QByteArray &data)
{
    // compressBound is the worst case; compress2 replaces size with the real length, which the
    // resize below keeps.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), PdfExporter::CompressionLevel)
        != Z_OK)
        throw EInOutError(EngineText::pick("Não foi possível comprimir uma parte do arquivo PDF.",
                                           "No se pudo comprimir una parte del archivo PDF."));
    out.resize(qsizetype(size));
    return out;
}

QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    // Each UTF-16 code unit is written in turn, so é gives <FEFF00E9>.
    for (QChar c : text)
        appendHex4(out, c.unicode());
    return out + '>';
}

} // namespace report::pdf
