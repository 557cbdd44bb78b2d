#pragma once

#include <string>
#include <string_view>
#include <vector>

// A suite text file's lines by the suite's rules, written out plainly for the
// fuzz entries to check the readers against: CR ends a line (an LF right
// after it too), a lone LF is content, byte 26 ends the data.
inline std::vector<std::string> suiteTextLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string cur;
    bool pending = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == 26)
            break;
        if (c == '\r') {
            lines.push_back(cur);
            cur.clear();
            pending = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        cur.push_back(c);
        pending = true;
    }
    if (pending)
        lines.push_back(cur);
    return lines;
}
