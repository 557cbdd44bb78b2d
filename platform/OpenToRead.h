#pragma once

#include <QString>
#include <sys/stat.h>

namespace rtl {

// Opens path read-only without waiting: the open of a pipe that has no
// writer would wait for ever, and a file's type is known only once it is
// open. Returns the descriptor and fills st, or -1 with errno set (nothing is
// left open then). The caller decides what it accepts by st.st_mode.
int openToRead(const QString &path, struct stat &st);

} // namespace rtl
