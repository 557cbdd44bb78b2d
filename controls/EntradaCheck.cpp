#include "controls/EntradaCheck.h"

#include "platform/Conversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace entradacheck {

bool isNumericCharacter(char16_t c) { return c < 32 || (c >= 42 && c <= 57); }

bool skipsCheck(const QString &text)
{
    if (text.startsWith(QLatin1Char('*')) || text.endsWith(QLatin1Char('"')))
        return true;
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 32)
        ++first;
    while (last >= first && text.at(last).unicode() <= 32)
        --last;
    const qsizetype length = last - first + 1;
    return length == 0 || (length == 1 && text.at(first) == QLatin1Char('-'));
}

PackedMinutesSeconds packedMinutesSeconds(double degrees)
{
    const double a = std::fabs(degrees);
    const double fraction = a - std::floor(a);
    // The fraction's decimal expansion to 18 significant digits, then rounded
    // half up at the fourth decimal, as the fixed-point formatting of the run
    // time does it; so 0.99996 gives 1.0000 and 0.59996 gives 0.6000.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17e", fraction);
    // buf: d.ddddddddddddddddde[+-]XX
    char digits[19];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 17);
    digits[18] = '\0';
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // Decimals after the point: -exponent-1 zeros, then the digits.
    auto decimal = [&](int index) -> int {
        if (fraction == 0.0)
            return 0;
        const int at = index - (-exponent - 1);
        return at >= 0 && at < 18 ? digits[at] - '0' : 0;
    };
    int rounded = 0;
    for (int i = 0; i < 4; ++i)
        rounded = rounded * 10 + decimal(i);
    if (decimal(4) >= 5)
        ++rounded;
    if (rounded >= 10000)
        return {}; // "1.0000": its decimals are all zeros
    return {rounded / 100, rounded % 100};
}

std::optional<Failure> check(const QString &text, Kind kind)
{
    long double value = 0;
    const QByteArray utf8 = text.toUtf8();
    if (!rtl::tryStrToFloat(std::string_view(utf8.constData(), size_t(utf8.size())), value)) {
        if (kind == Kind::Distance)
            return Failure{QStringLiteral("Distância Inválida."), QStringLiteral("DISTÂNCIA INVÁLIDA")};
        return Failure{QStringLiteral("Ângulo Inválido."), QStringLiteral("ÂNGULO INVÁLIDO")};
    }
    if (kind == Kind::Distance)
        return std::nullopt;

    // An angle beyond the double range is infinite and fails the degree test.
    const double angle = double(value);
    if (std::fabs(angle) >= 360.0)
        return Failure{QStringLiteral("Grau maior ou igual a 360"), QStringLiteral("GRAU INVÁLIDO")};
    const PackedMinutesSeconds ms = packedMinutesSeconds(angle);
    if (ms.minutes >= 60)
        return Failure{QStringLiteral("Minuto maior ou igual a 60"), QStringLiteral("MINUTO INVÁLIDO")};
    if (ms.seconds >= 60)
        return Failure{QStringLiteral("Segundo maior ou igual a 60"), QStringLiteral("SEGUNDO INVÁLIDO")};
    return std::nullopt;
}

} // namespace entradacheck
