#include "comparison/FormatField.h"

// Placeholder until the formatting rules land: text fields only.
std::string FormatField(std::string_view text, int width, int fill, int decimals)
{
    std::string s(text);
    if (fill == 1 && int(s.size()) < width)
        s.append(size_t(width) - s.size(), ' ');
    if (int(s.size()) > width)
        s.resize(size_t(width));
    (void)decimals;
    return s;
}

QString FormatField(const QString &text, int width, int fill, int decimals)
{
    const QByteArray utf8 = text.toUtf8();
    return QString::fromStdString(FormatField(std::string_view(utf8.constData(), size_t(utf8.size())), width, fill, decimals));
}
