#include "comparison/DeformationFileReader.h"

#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "comparison/TableMemory.h"
#include "comparison/WorkRounds.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr char kEndOfFile = 26;

// A file guessing more rows than this grows the table as it goes.
constexpr qint64 kMaxReservedRows = 8'000'000;

// Whether every byte is below 128, eight at a time.
bool isAscii(std::string_view s)
{
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        high |= w;
    }
    for (; i < s.size(); ++i)
        high |= static_cast<unsigned char>(s[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// rtl::trim of a field of an ASCII line. Fields are padded on the right, so
// the trailing blanks go eight at a time: in a word of bytes below 128, a
// byte above 32 is one whose top bit adding 95 sets, with no carry between
// bytes.
std::string_view trimAscii(std::string_view f)
{
    size_t b = 0, e = f.size();
    if constexpr (std::endian::native == std::endian::little) {
        while (e - b >= 8) {
            std::uint64_t w;
            std::memcpy(&w, f.data() + e - 8, 8);
            const std::uint64_t visible = (w + 0x5F5F5F5F5F5F5F5Full) & 0x8080808080808080ull;
            if (visible) {
                e = e - 8 + size_t(63 - std::countl_zero(visible)) / 8 + 1;
                break;
            }
            e -= 8;
        }
    }
    while (e > b && static_cast<unsigned char>(f[e - 1]) <= 32)
        --e;
    while (b < e && static_cast<unsigned char>(f[b]) <= 32)
        ++b;
    return f.substr(b, e - b);
}

// rtl::trim of a whole 15-byte field, any bytes, in two overlapping words
// (bytes 0 to 7 and 7 to 14). A byte above 32 is one with its top bit set, or
// whose low seven bits plus 95 set it; no sum carries into the next byte.
std::string_view trimField(const char *p)
{
    static_assert(DeformationFileWriter::FieldWidth == 15);
    if constexpr (std::endian::native != std::endian::little) {
        return rtl::trim(std::string_view(p, DeformationFileWriter::FieldWidth));
    } else {
        auto visible = [](std::uint64_t w) {
            return (w | ((w & 0x7F7F7F7F7F7F7F7Full) + 0x5F5F5F5F5F5F5F5Full)) & 0x8080808080808080ull;
        };
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 7, 8);
        const std::uint64_t va = visible(a), vb = visible(b);
        if ((va | vb) == 0)
            return {};
        const size_t first = va ? size_t(std::countr_zero(va)) / 8 : 7 + size_t(std::countr_zero(vb)) / 8;
        const size_t last = vb ? 7 + size_t(63 - std::countl_zero(vb)) / 8 : size_t(63 - std::countl_zero(va)) / 8;
        return std::string_view(p + first, last - first + 1);
    }
}

// The fifteen cells of a point line, trimmed, as UTF-8 (views into the line
// when it is ASCII, else into cells); false for a blank line, which makes no row.
bool cutPointLine(std::string_view bytes, std::array<std::string_view, ResultsTable::ColCount> &views,
                  std::string &cells)
{
    constexpr size_t width = DeformationFileWriter::FieldWidth;
    constexpr size_t lineWidth = ResultsTable::ColCount * width;
    if (bytes.size() >= lineWidth) {
        // A whole point line: its cells alone tell whether it is blank,
        // unless they are all empty; what lies past them is never a cell.
        const char *p = bytes.data();
        bool any = false;
        if (isAscii(bytes.substr(0, lineWidth))) {
            for (size_t c = 0; c < views.size(); ++c) {
                views[c] = trimField(p + c * width);
                any |= !views[c].empty();
            }
        } else {
            std::array<size_t, ResultsTable::ColCount + 1> at{};
            cells.clear();
            for (size_t c = 0; c < views.size(); ++c) {
                cp1252::appendUtf8(cells, trimField(p + c * width));
                at[c + 1] = cells.size();
            }
            for (size_t c = 0; c < views.size(); ++c)
                views[c] = std::string_view(cells).substr(at[c], at[c + 1] - at[c]);
            any = !cells.empty();
        }
        return any || !rtl::trim(bytes.substr(lineWidth)).empty();
    }
    if (rtl::trim(bytes).empty())
        return false;
    if (isAscii(bytes)) {
        // Code page 1252 and UTF-8 agree on these bytes: the cells are
        // views into the line.
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            const size_t from = size_t(c) * width;
            views[size_t(c)] = from < bytes.size() ? trimAscii(bytes.substr(from, width)) : std::string_view();
        }
        return true;
    }
    std::array<size_t, ResultsTable::ColCount + 1> at{};
    cells.clear();
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        const size_t from = size_t(c) * width;
        if (from < bytes.size())
            cp1252::appendUtf8(cells, rtl::trim(bytes.substr(from, width)));
        at[size_t(c) + 1] = cells.size();
    }
    for (size_t c = 0; c < views.size(); ++c)
        views[c] = std::string_view(cells).substr(at[c], at[c + 1] - at[c]);
    return true;
}

std::array<quint32, 3> statusColors(const std::array<std::string_view, ResultsTable::ColCount> &views)
{
    std::array<quint32, 3> colors;
    for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
        colors[size_t(c - ResultsTable::ColSitX)] = views[size_t(c)] == "OK" ? kStatusGreen : kStatusRed;
    return colors;
}

// Below this many bytes of point lines the threads cost more than they save.
constexpr quint64 kMinParallelBytes = quint64(8) << 20;
constexpr quint64 kMinBytesPerWorker = quint64(2) << 20;
constexpr size_t kSharesPerWorker = 4;

int workerCount(quint64 bytes)
{
    if (bytes < kMinParallelBytes)
        return 1;
    return int(std::clamp<quint64>(bytes / kMinBytesPerWorker, 1, WorkRounds::machineThreads()));
}

// The bytes that a thread reads, kept from one of its shares to the next.
// Mapped on its own, so that it goes back to the system with the thread
// rather than stay in the heap that the thread used.
using ShareBuffer = std::vector<char, tablememory::BlockAllocator<char>>;

// One worker's share of the point lines: the lines from the first one that
// starts after a CR at or past from (from itself for the first share) up to
// the one whose CR lies at or past to. Adjacent shares so meet at one line
// start whatever bytes lie around their border, and the shares in order hold
// exactly the lines that one reading from the first would give.
class PointShare final
{
public:
    PointShare(const TextFileReader &file, quint64 from, quint64 to, bool first)
        : m_file(file), m_from(from), m_to(to), m_first(first)
    {}

    // Fills rows; throws what the file's reads throw. report, when given,
    // is called after each piece read.
    void read(ShareBuffer &buffer, const std::function<void()> *report);

    ResultsTable::RowBatch rows;
    // The data ends within this share (byte 26, or a file cut short since
    // the open): no later share counts.
    bool endsData = false;
    std::exception_ptr failure;
    std::atomic<quint64> bytesDone{0};

private:
    // Makes at least one more byte available after m_buf's consumed part;
    // false where the data ends.
    bool more();
    const char *data() const { return m_buf->data() + m_pos; }
    size_t avail() const { return m_len - m_pos; }
    quint64 offsetOf(size_t pos) const { return m_bufAt + pos; }
    // Offset in the available bytes of the first CR or byte 26 from skip
    // on, or avail(); byte 26 is looked for once a piece, not once a line.
    // Only the first one read counts: one before the share's first line
    // ends the data in an earlier share, whose end drops this share.
    size_t stopIn(size_t skip) const
    {
        const size_t n = avail();
        const void *cr = std::memchr(data() + skip, '\r', n - skip);
        const size_t crAt = cr ? size_t(static_cast<const char *>(cr) - data()) : n;
        const quint64 here = offsetOf(m_pos);
        return m_eofAt >= here + skip && m_eofAt < here + crAt ? size_t(m_eofAt - here) : crAt;
    }

    const TextFileReader &m_file;
    quint64 m_from, m_to;
    bool m_first;
    ShareBuffer *m_buf = nullptr;
    size_t m_pos = 0, m_len = 0;
    quint64 m_bufAt = 0;                                   // file offset of m_buf[0]
    quint64 m_next = 0;                                    // file offset of the next piece to read
    bool m_short = false;                                  // a read came back short of the size at the open
    quint64 m_eofAt = std::numeric_limits<quint64>::max(); // file offset of the first byte 26 read
    const std::function<void()> *m_report = nullptr;
};

bool PointShare::more()
{
    if (m_next >= m_file.sizeAtOpen() || m_short)
        return false;
    // Keep the unconsumed bytes (a line in the making) at the front.
    if (m_pos > 0) {
        std::memmove(m_buf->data(), m_buf->data() + m_pos, m_len - m_pos);
        m_bufAt += m_pos;
        m_len -= m_pos;
        m_pos = 0;
    }
    if (m_buf->size() < m_len + DeformationFileReader::PieceBytes)
        m_buf->resize(std::max(m_buf->size() * 2, m_len + DeformationFileReader::PieceBytes));
    const size_t want = std::min<quint64>(DeformationFileReader::PieceBytes, m_file.sizeAtOpen() - m_next);
    const size_t got = m_file.readAt(m_next, m_buf->data() + m_len, want);
    if (m_eofAt == std::numeric_limits<quint64>::max())
        if (const void *eof = std::memchr(m_buf->data() + m_len, kEndOfFile, got))
            m_eofAt = m_next + quint64(static_cast<const char *>(eof) - (m_buf->data() + m_len));
    m_next += got;
    m_len += got;
    if (got < want)
        m_short = true;
    bytesDone.store(m_next - m_from, std::memory_order_relaxed);
    if (m_report)
        (*m_report)();
    return got > 0;
}

void PointShare::read(ShareBuffer &buffer, const std::function<void()> *report)
{
    if (buffer.empty())
        buffer.resize(DeformationFileReader::PieceBytes); // never a null pointer for memchr
    m_buf = &buffer;
    m_report = report;
    m_bufAt = m_next = m_from;
    if (!m_first) {
        // Past the first CR at or after from: the line it ends belongs to
        // the share before. None before to: the share holds no line start,
        // and the search ends there, so a file without line ends is not
        // searched once a share.
        for (;;) {
            const size_t within = size_t(std::min<quint64>(avail(), m_to - std::min(m_to, offsetOf(m_pos))));
            if (const void *cr = std::memchr(data(), '\r', within)) {
                m_pos = size_t(static_cast<const char *>(cr) - m_buf->data()) + 1;
                break;
            }
            if (within < avail())
                return;
            m_pos = m_len;
            if (offsetOf(m_pos) >= m_to || !more())
                return;
        }
        if (avail() == 0 && !more())
            return;
        if (*data() == '\n')
            ++m_pos;
    }
    std::array<std::string_view, ResultsTable::ColCount> views;
    std::string cells;
    std::string_view line;
    rows.reserve(size_t((m_to - m_from) / (ResultsTable::ColCount * DeformationFileWriter::FieldWidth + 2) + 1));
    for (;;) {
        size_t stop = stopIn(0);
        while (stop == avail()) {
            // Only the new bytes are searched: a long line costs its length once.
            const size_t seen = avail();
            if (!more())
                break;
            stop = stopIn(seen);
        }
        if (stop == 0 && avail() == 0) {
            endsData = m_short;
            return; // nothing after the last line end
        }
        line = std::string_view(data(), stop);
        if (cutPointLine(line, views, cells))
            rows.addRow(views, statusColors(views));
        if (stop == avail()) {
            endsData = m_short;
            return; // the last line, with no line end
        }
        if (data()[stop] == kEndOfFile) {
            endsData = true;
            return;
        }
        const quint64 crAt = offsetOf(m_pos + stop);
        m_pos += stop + 1;
        if (avail() == 0)
            more();
        if (avail() > 0 && *data() == '\n')
            ++m_pos;
        if (crAt >= m_to)
            return;
    }
}

} // namespace

DeformationFileReader::DeformationFileReader(const QString &path) : m_file(path), m_sizeHint(QFileInfo(path).size()) {}

void DeformationFileReader::readHeader(DeformationFileHeader &header)
{
    m_file.skipLine();
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        header.*line = QString::fromStdString(m_file.readLine());
}

void DeformationFileReader::readPoints(ResultsTable &table, const WorkProgress &progress)
{
    constexpr size_t width = DeformationFileWriter::FieldWidth;
    table.setRowCount(2);
    // Room for the rows that a file of this size holds when it is what it
    // should be, so a large file does not regrow the table again and again.
    constexpr qint64 lineBytes = ResultsTable::ColCount * width + 2;
    table.reserveRows(int(std::min<qint64>(m_sizeHint / lineBytes + 2, kMaxReservedRows)));
    if (m_file.eof())
        return;
    const quint64 from = m_file.offset();
    const int workers = m_workers > 0 ? std::min(m_workers, 64) : workerCount(m_file.sizeAtOpen() - from);
    if (workers > 1)
        readPointsInShares(table, progress, workers);
    else
        readPointsOneByOne(table, progress);
}

void DeformationFileReader::readPointsOneByOne(ResultsTable &table, const WorkProgress &progress)
{
    std::string scratch;
    std::string cells; // the row's cells back to back, UTF-8, when the line is not ASCII
    std::array<std::string_view, ResultsTable::ColCount> views;
    qint64 bytesRead = 0;
    unsigned linesToReport = 0;
    while (!m_file.eof()) {
        const std::string_view bytes = m_file.readRawLineView(scratch);
        bytesRead += qint64(bytes.size()) + 2;
        if (progress && ++linesToReport == 16384) {
            linesToReport = 0;
            progress(std::min(1.0, double(bytesRead) / double(std::max<qint64>(1, m_sizeHint))));
        }
        if (!cutPointLine(bytes, views, cells))
            continue;
        const int r = table.rowCount() - 1;
        table.setCells(0, r, std::span<const std::string_view>(views));
        for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
            table.setFontCellColor(c, r, views[size_t(c)] == "OK" ? kStatusGreen : kStatusRed);
        if (table.rowCount() == std::numeric_limits<int>::max())
            throw std::bad_alloc(); // more rows than the table counts
        table.setRowCount(table.rowCount() + 1);
    }
    if (table.rowCount() > 2)
        table.setRowCount(table.rowCount() - 1);
}

void DeformationFileReader::readPointsInShares(ResultsTable &table, const WorkProgress &progress, int workers)
{
    // The point lines are cut on several threads, each share into rows of
    // its own, and the shares go into the table in file order: the same
    // rows, in the same order, as one reading from the first line. There
    // are more shares than threads, taken in turn, so that a thread that the
    // machine's load holds back leaves its part to the others.
    const quint64 from = m_file.offset();
    const quint64 bytes = m_file.sizeAtOpen() - from;
    const size_t count = size_t(workers) * kSharesPerWorker;
    std::vector<std::unique_ptr<PointShare>> shares;
    for (size_t k = 0; k < count; ++k)
        shares.push_back(
            std::make_unique<PointShare>(m_file, from + bytes * k / count, from + bytes * (k + 1) / count, k == 0));
    const std::function<void()> report = [&] {
        quint64 done = from;
        for (const auto &s : shares)
            done += s->bytesDone.load(std::memory_order_relaxed);
        progress(std::min(1.0, double(done) / double(std::max<qint64>(1, m_sizeHint))));
    };
    std::atomic<size_t> next{0};
    std::atomic<size_t> firstEnd{count}; // no share past the one where the data ends is needed
    auto work = [&](bool reporting) {
        ShareBuffer buffer;
        for (size_t k; (k = next.fetch_add(1)) < count;) {
            if (k > firstEnd.load())
                continue;
            PointShare &s = *shares[k];
            try {
                s.read(buffer, reporting && progress ? &report : nullptr);
                if (reporting && progress)
                    report();
            } catch (...) {
                s.failure = std::current_exception();
            }
            if (s.endsData || s.failure) {
                size_t seen = firstEnd.load();
                while (k < seen && !firstEnd.compare_exchange_weak(seen, k)) {
                }
            }
        }
    };
    {
        // Threads that cannot be started leave their shares to this one;
        // the threads started are joined whatever happens.
        std::vector<std::jthread> threads;
        try {
            threads.reserve(size_t(workers) - 1);
            for (int w = 1; w < workers; ++w)
                threads.emplace_back(work, false);
        } catch (const std::exception &) {
        }
        work(true);
    }
    // As one reading would: the rows before a failure are in the table, and
    // RowCount counts one row beyond them.
    for (const auto &s : shares) {
        const size_t n = s->rows.size();
        if (n > 0) {
            const int r = table.rowCount() - 1;
            if (quint64(r) + n >= quint64(std::numeric_limits<int>::max()))
                throw std::bad_alloc(); // more rows than the table counts
            table.putRows(r, s->rows);
            table.setRowCount(r + int(n) + 1);
        }
        if (s->failure)
            std::rethrow_exception(s->failure);
        if (s->endsData)
            break;
    }
    m_file.close();
    if (table.rowCount() > 2)
        table.setRowCount(table.rowCount() - 1);
}
