#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Line-oriented text files in the suite's format: code page 1252 bytes, lines
// ended by CR (an LF right after the CR belongs to the line end, a lone LF is
// an ordinary character), byte 26 ends the file. Reading past the end gives
// empty lines without error. Failures raise EInOutError with the run-time
// message. Lines cross this class as UTF-8 (readLine/writeLine) or, for
// callers that must see the raw bytes, as code page 1252 (readRawLine).
class TextFileReader final
{
public:
    // Opens path for reading; raises EInOutError when it cannot. Only a
    // regular file is read: a folder, a pipe, a device or a socket raises
    // EInOutError at once, without waiting for a writer. Reading stops at the
    // size that the file had when it was opened, whatever is appended later.
    explicit TextFileReader(const QString &path);
    ~TextFileReader();
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // The next line as UTF-8, without its line end.
    std::string readLine();
    // The next line's bytes, without its line end, replacing the content of line.
    void readRawLine(std::string &line);
    // The same bytes as a view: into the reader's buffer when the line lies
    // whole in it, else assembled in scratch. Valid until the next read.
    std::string_view readRawLineView(std::string &scratch);
    // Skips one line.
    void skipLine();
    // True at the end of the data or at byte 26.
    bool eof();
    void close();

    const QString &path() const { return m_path; }

    // For a caller that reads the rest of the file in pieces of its own: the
    // offset of the next byte that the line reads would give, and the size
    // at the open, which no read passes.
    quint64 offset() const { return m_size - m_left - (m_len - m_pos); }
    quint64 sizeAtOpen() const { return m_size; }
    // Up to n bytes from offset into to, never past the size at the open;
    // fewer only where the data ends. Callable from several threads at once;
    // raises EInOutError.
    size_t readAt(quint64 offset, char *to, size_t n) const;

private:
    bool fill();

    QString m_path;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    size_t m_pos = 0;
    size_t m_len = 0;
    quint64 m_size = 0; // bytes of the file at the open
    quint64 m_left = 0; // bytes of the file not yet read
    bool m_atEnd = false;
};

class TextFileWriter final
{
public:
    enum class Mode {
        // The run time's rewrite: an existing file is emptied first.
        Truncate,
        // The new content goes to a file beside the target that replaces it only
        // once complete and flushed, so a failed write leaves the old file whole.
        // When the folder takes no new file, the content is held until close,
        // which reserves its whole size in the old file before overwriting it.
        // A device or a pipe is written in place.
        Replace,
    };

    // Opens path for writing; raises EInOutError when it cannot. The folder is
    // never created. Through a symbolic link the linked file is written, and
    // created when the link names no file yet. A pipe that no process reads
    // raises EInOutError instead of waiting for a reader.
    explicit TextFileWriter(const QString &path, Mode mode = Mode::Replace);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    // Writes one line (UTF-8) followed by CR LF.
    void writeLine(std::string_view utf8);
    void writeLine(const QString &text);
    // Writes bytes that are already code page 1252 and end with their CR LF.
    void writeRaw(std::string_view bytes);
    // Flushes and, in Replace mode, puts the new file in place. Without a
    // close the target is left untouched (Replace) and the temporary removed.
    void close();

private:
    void flushBuffer();
    void writeAll(const char *data, size_t size);
    void closeInPlace();
    [[noreturn]] void fail(int err);

    QString m_path;
    QString m_replacePath; // the file that the new one replaces (Replace)
    QString m_writePath;
    Mode m_mode;
    int m_fd = -1;
    std::string m_buffer;
    // In place of a replacement that the folder refused: the whole content,
    // kept until close, as the old file must not change before it fits.
    bool m_inPlace = false;
    std::vector<std::string> m_held;
    bool m_closed = false;
};
