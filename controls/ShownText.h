#pragma once

#include <QString>

// What an edit control shows of a text of any length: Qt lays out the whole
// text of an edit at every change, about a second per megabyte, so a field
// filled from a file with a line of megabytes would freeze the window. The
// control keeps the whole text; it shows the first ShownTextChars characters,
// more than any path or name fills, and a longer text is cut there.
inline constexpr qsizetype ShownTextChars = 4096;

inline QString shownText(const QString &text)
{
    if (text.size() <= ShownTextChars)
        return text;
    // Never half of a character written as a surrogate pair.
    const qsizetype cut = text.at(ShownTextChars - 1).isHighSurrogate() ? ShownTextChars - 1 : ShownTextChars;
    return text.left(cut);
}
