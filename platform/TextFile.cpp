#include "platform/TextFile.h"

#include "platform/Cp1252.h"
#include "platform/Exceptions.h"
#include "platform/OpenToRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr char kEndOfFile = 26;

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// The file that path names once every symbolic link on the way is followed,
// whether it exists or not: the file that writing through a dangling link
// creates. Raises EInOutError for a chain of links that does not end.
QString linkTarget(const QString &path)
{
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        const QByteArray link = nativePath(at);
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
        if (n < 0 || size_t(n) >= sizeof buf)
            throw EInOutError::fromErrno(n < 0 ? errno : ENAMETOOLONG, path);
        const QString next = QFile::decodeName(QByteArray(buf, int(n)));
        at = QDir::isAbsolutePath(next) ? next : info.absolutePath() + QLatin1Char('/') + next;
    }
    throw EInOutError::fromErrno(ELOOP, path);
}

// Offset of the first of the two bytes that can stop a line (a lone LF is
// content), or n.
size_t lineStop(const char *p, size_t n)
{
    const void *cr = std::memchr(p, '\r', n);
    const size_t crAt = cr ? size_t(static_cast<const char *>(cr) - p) : n;
    const void *eof = std::memchr(p, kEndOfFile, crAt);
    return eof ? size_t(static_cast<const char *>(eof) - p) : crAt;
}

} // namespace

TextFileReader::TextFileReader(const QString &path) : m_path(path)
{
    if (path.isEmpty())
        throw EInOutError::fromErrno(ENOENT, path);
    // Taken before the open: a constructor that throws runs no destructor,
    // so a failure after the open would leave the file open.
    m_buffer.reset(new char[kBufferSize]);
    struct stat st
    {};
    m_fd = rtl::openToRead(path, st);
    if (m_fd < 0)
        throw EInOutError::fromErrno(errno, path);
    if (!S_ISREG(st.st_mode)) {
        close();
        // A folder is refused as the run time refuses it; a device such as
        // /dev/zero would otherwise give bytes without end.
        if (S_ISDIR(st.st_mode))
            throw EInOutError::fromErrno(EACCES, path);
        throw EInOutError::notRegularFile(path);
    }
    m_size = m_left = quint64(st.st_size);
    m_atEnd = m_left == 0;
}

TextFileReader::~TextFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TextFileReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // What the buffer still holds goes too: after a close every read is empty.
    m_pos = m_len = 0;
    m_atEnd = true;
}

bool TextFileReader::fill()
{
    if (m_atEnd || m_fd < 0)
        return false;
    for (;;) {
        // The size at the open bounds the read: a file that keeps growing
        // (a log being written) cannot make a line, or the reading, endless.
        const size_t want = size_t(std::min<quint64>(kBufferSize, m_left));
        const ssize_t n = want == 0 ? 0 : ::read(m_fd, m_buffer.get(), want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError::fromErrno(errno, m_path);
        }
        if (n == 0) {
            m_atEnd = true;
            return false;
        }
        m_left -= quint64(n);
        m_pos = 0;
        m_len = size_t(n);
        return true;
    }
}

size_t TextFileReader::readAt(quint64 offset, char *to, size_t n) const
{
    if (m_fd < 0 || offset >= m_size)
        return 0;
    n = size_t(std::min<quint64>(n, m_size - offset));
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, to + done, n - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError::fromErrno(errno, m_path);
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    return done;
}

bool TextFileReader::eof()
{
    if (m_pos >= m_len && !fill())
        return true;
    return m_buffer[m_pos] == kEndOfFile;
}

void TextFileReader::readRawLine(std::string &line)
{
    line.clear();
    for (;;) {
        if (m_pos >= m_len && !fill())
            return;
        const char *begin = m_buffer.get() + m_pos;
        const size_t avail = m_len - m_pos;
        const size_t i = lineStop(begin, avail);
        line.append(begin, i);
        m_pos += i;
        if (i == avail)
            continue;
        if (begin[i] == kEndOfFile) {
            // Byte 26 ends the data; it stays unread so every later read is empty.
            m_atEnd = true;
            m_len = m_pos;
            return;
        }
        ++m_pos; // the CR
        if (m_pos >= m_len && !fill())
            return;
        if (m_buffer[m_pos] == '\n')
            ++m_pos;
        return;
    }
}

std::string_view TextFileReader::readRawLineView(std::string &scratch)
{
    if (m_pos < m_len) {
        const char *begin = m_buffer.get() + m_pos;
        const size_t avail = m_len - m_pos;
        const size_t i = lineStop(begin, avail);
        // Whole in the buffer, the byte after its CR included.
        if (i + 1 < avail && begin[i] == '\r') {
            m_pos += i + 1;
            if (m_buffer[m_pos] == '\n')
                ++m_pos;
            return std::string_view(begin, i);
        }
    }
    readRawLine(scratch);
    return scratch;
}

std::string TextFileReader::readLine()
{
    std::string raw;
    readRawLine(raw);
    return cp1252::toUtf8(raw);
}

void TextFileReader::skipLine()
{
    std::string raw;
    readRawLine(raw);
}

TextFileWriter::TextFileWriter(const QString &path, Mode mode) : m_path(path), m_mode(mode)
{
    if (path.isEmpty())
        throw EInOutError::fromErrno(ENOENT, path);
    const QByteArray target = nativePath(path);
    struct stat st
    {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno == ELOOP)
        throw EInOutError::fromErrno(errno, path);
    if (exists) {
        if (S_ISDIR(st.st_mode))
            throw EInOutError::fromErrno(EACCES, path);
        // A file without any write permission is read-only, whoever runs us,
        // as a read-only file is for every user on the suite's home platform.
        if ((st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            throw EInOutError::fromErrno(EACCES, path);
    }

    // A device or a pipe is written where it stands: replacing it would put
    // a plain file in place of the device itself.
    if (exists && !S_ISREG(st.st_mode))
        m_mode = Mode::Truncate;

    if (m_mode == Mode::Replace) {
        // Through a symbolic link the linked file is the one replaced, or
        // created when the link names no file yet; the link itself stays.
        const QFileInfo link(path);
        m_replacePath = !exists ? linkTarget(path) : link.isSymLink() ? link.canonicalFilePath() : path;
        const QFileInfo info(m_replacePath);
        QByteArray tmpl =
            nativePath(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        m_fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (m_fd >= 0) {
            m_writePath = QFile::decodeName(tmpl);
            ::fchmod(m_fd, exists ? (st.st_mode & 07777) : (0666 & ~[] {
                         const mode_t m = ::umask(0);
                         ::umask(m);
                         return m;
                     }()));
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            // The folder takes no new file, but the file itself may be
            // writable: it is overwritten in place, once its new size is
            // reserved (close).
            m_mode = Mode::Truncate;
            m_inPlace = true;
        } else {
            throw EInOutError::fromErrno(errno, m_replacePath);
        }
    }
    if (m_mode == Mode::Truncate) {
        m_writePath = m_inPlace ? m_replacePath : path;
        // O_NONBLOCK: a pipe that nobody reads fails at once (ENXIO) instead
        // of holding the window until a reader comes.
        m_fd = ::open(nativePath(m_writePath).constData(),
                      O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (m_inPlace ? 0 : O_TRUNC), 0666);
        if (m_fd < 0) {
            if (errno == ENXIO)
                throw EInOutError::notRegularFile(path);
            throw EInOutError::fromErrno(errno, m_writePath);
        }
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags != -1)
            ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    m_buffer.reserve(kBufferSize);
}

TextFileWriter::~TextFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_closed && m_mode == Mode::Replace && !m_writePath.isEmpty())
        ::unlink(nativePath(m_writePath).constData());
}

void TextFileWriter::fail(int err)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_mode == Mode::Replace && !m_writePath.isEmpty())
        ::unlink(nativePath(m_writePath).constData());
    m_closed = true;
    throw EInOutError::fromErrno(err, m_path);
}

void TextFileWriter::writeAll(const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += size_t(n);
    }
}

void TextFileWriter::flushBuffer()
{
    if (m_inPlace) {
        m_held.push_back(std::move(m_buffer));
        m_buffer = std::string();
        m_buffer.reserve(kBufferSize);
        return;
    }
    writeAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void TextFileWriter::writeRaw(std::string_view bytes)
{
    if (m_fd < 0)
        throw EInOutError(QStringLiteral("File not open"), 103);
    // A large piece goes to the file as it is rather than through the buffer.
    if (bytes.size() >= kBufferSize) {
        flushBuffer();
        // In place nothing reaches the file before its new size is reserved.
        if (m_inPlace)
            m_held.emplace_back(bytes);
        else
            writeAll(bytes.data(), bytes.size());
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferSize)
        flushBuffer();
}

void TextFileWriter::writeLine(std::string_view utf8)
{
    if (m_fd < 0)
        throw EInOutError(QStringLiteral("File not open"), 103);
    cp1252::appendBytes(m_buffer, utf8);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kBufferSize)
        flushBuffer();
}

void TextFileWriter::writeLine(const QString &text) { writeLine(std::string_view(text.toStdString())); }

void TextFileWriter::closeInPlace()
{
    if (!m_buffer.empty())
        flushBuffer();
    off_t size = 0;
    for (const std::string &chunk : m_held)
        size += off_t(chunk.size());
    // Until the whole new size is reserved the old file stays as it was: a
    // full disk refuses the reservation, not the middle of the overwrite.
    if (size > 0) {
        const int err = ::posix_fallocate(m_fd, 0, size);
        if (err != 0)
            fail(err);
    }
    for (const std::string &chunk : m_held)
        writeAll(chunk.data(), chunk.size());
    m_held.clear();
    if (::ftruncate(m_fd, size) != 0 || ::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    m_closed = true;
}

void TextFileWriter::close()
{
    if (m_closed)
        return;
    if (m_inPlace) {
        closeInPlace();
        return;
    }
    flushBuffer();
    if (m_mode == Mode::Replace && ::fsync(m_fd) != 0)
        fail(errno);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        fail(errno);
    }
    m_fd = -1;
    if (m_mode == Mode::Replace) {
        if (::rename(nativePath(m_writePath).constData(), nativePath(m_replacePath).constData()) != 0)
            fail(errno);
    }
    m_closed = true;
}
