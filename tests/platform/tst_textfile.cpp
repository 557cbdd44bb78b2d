/*
 * Checks TextFileReader and TextFileWriter, which read and write code page 1252 text with CR LF
 * line ends. The reader ends a line at CR or CR LF, keeps a lone LF as content, stops at byte 26
 * and at the size the file had when opened. It offers copied lines (readLine, readRawLine) and
 * views of its buffer (readRawLineView), which must agree. The writer replaces the target only on
 * close, follows symbolic links, writes devices in place, leaves no temporary file and raises
 * EInOutError with fixed messages. Most tests take their files from write(), inside one temporary
 * folder the whole class shares.
 */
#include "platform/Cp1252.h"
#include "platform/Exceptions.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

class TestTextFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every call uses the same name f.txt, truncating what an earlier call wrote, and returns its
    // path.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines"); // what 5 reads give
        QTest::addColumn<int>("eofAfter");      // reads after which eof() is true

        const QStringList e;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b", "", "", ""} << 2;
        QTest::newRow("CR alone") << QByteArray("a\rb\r") << QStringList{"a", "b", "", "", ""} << 2;
        // A lone LF stays inside the line, so "a\nb" is one line.
        QTest::newRow("lone LF is content") << QByteArray("a\nb\r\nc") << QStringList{"a\nb", "c", "", "", ""} << 2;
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b", "", "", ""} << 2;
        // Byte 26 ends the data: nothing after it is read, not even whole lines.
        QTest::newRow("byte 26 ends the file")
            << QByteArray("a\r\nb\x1a\r\nc\r\n") << QStringList{"a", "b", "", "", ""} << 2;
        QTest::newRow("byte 26 first") << QByteArray("\x1a"
                                                     "a\r\n")
                                       << QStringList{"", "", "", "", ""} << 0;
        // Reads past the end give empty lines rather than raising.
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", "", "", ""} << 0;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x", "", ""} << 3;
        // CR CR LF is a CR and then a CR LF, which makes an empty line between "a" and "b".
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b", "", ""} << 3;
        QTest::newRow("code page 1252") << QByteArray("Descri\xe7\xe3o \x80\r\n")
                                        << QStringList{"Descrição €", "", "", "", ""} << 1;
        // Byte 0x81 has no character in code page 1252 and is kept as U+0081.
        QTest::newRow("undefined byte kept")
            << QByteArray("\x81\r\n") << QStringList{QString(QChar(0x81)), "", "", "", ""} << 1;
    }
    void readsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, eofAfter);
        TextFileReader in(write(bytes));
        // eof() is checked before each read: with eofAfter 2 it is false for reads one and two and
        // true from the third on.
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(in.eof(), i >= eofAfter);
            // readLine returns UTF-8 in a std::string, which fromStdString decodes for the
            // comparison.
            QCOMPARE(QString::fromStdString(in.readLine()), lines.at(i));
        }
    }

    void longLineCrossesBuffers()
    {
        // The line is far longer than the reader's 64 KB buffer, and the LF in its middle must
        // stay as content.
        QByteArray line(200000, 'x');
        line[100000] = '\n';
        TextFileReader in(write(line + "\r\nend"));
        // The LF counts toward the 200000 bytes; the CR LF after it is not part of the line.
        QCOMPARE(in.readLine().size(), size_t(200000));
        QCOMPARE(in.readLine(), std::string("end"));
    }

    void readingStopsAtTheSizeWhenOpened()
    {
        // A file that grows while it is read (a log being written, or a
        // writer racing the reader) cannot make the read endless.
        const QString path = write("a\r\nb");
        // Opened before the append, so the reader's end is fixed at the four bytes "a\r\nb".
        TextFileReader in(path);
        QFile more(path);
        QVERIFY(more.open(QIODevice::Append));
        more.write(QByteArray(200000, 'x'));
        more.close();
        QCOMPARE(in.readLine(), std::string("a"));
        QCOMPARE(in.readLine(), std::string("b"));
        // The 200000 appended bytes are never read.
        QVERIFY(in.eof());
    }

    void writesThroughLinksToNothing_data()
    {
        QTest::addColumn<QStringList>("links"); // each name links to the next; the last is the target
        QTest::addColumn<QString>("message");   // empty: the target is created
        QTest::newRow("link to a file in another folder") << QStringList{"w.dff", "sub/target.dff"} << QString();
        QTest::newRow("chain of links") << QStringList{"w.dff", "second.dff", "sub/target.dff"} << QString();
        QTest::newRow("target in a missing folder")
            << QStringList{"w.dff", "gone/target.dff"} << QStringLiteral("Invalid filename");
        // A loop of links cannot be resolved and must raise the I/O error message carrying its
        // number.
        QTest::newRow("loop") << QStringList{"w.dff", "second.dff", "w.dff"} << QStringLiteral("I/O error 40");
    }
    void writesThroughLinksToNothing()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        // Each link holds a target relative to its own folder, dir here; every symlink call must
        // succeed.
        for (int i = 0; i + 1 < links.size(); ++i)
            QCOMPARE(::symlink(QFile::encodeName(links.at(i + 1)).constData(),
                               QFile::encodeName(dir.filePath(links.at(i))).constData()),
                     0);
        try {
            // The writer is given the first link, never the target itself.
            TextFileWriter out(dir.filePath(links.first()));
            out.writeLine(std::string_view("new"));
            out.close();
            // Reached only without an error, which must be the case exactly for rows with an empty
            // message.
            QVERIFY2(message.isEmpty(), "no error raised");
            QFile target(dir.filePath(links.last()));
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("new\r\n"));
            // The first name is still a link afterwards: the target was replaced, not the link.
            QVERIFY(QFileInfo(dir.filePath(links.first())).isSymLink());
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), message);
        }
        // No temporary file is left behind, wherever it was made.
        for (const QString &folder : {dir.path(), dir.filePath(QStringLiteral("sub"))})
            QCOMPARE(QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System),
                     QStringList());
    }

    // Lines read as views of the buffer against lines read as copies, around
    // the reader's 64 KB buffer: a line end split across two buffers, byte 26
    // at a buffer's edge, short lines running over many buffers.
    void viewsMatchCopies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // kBuffer matches the reader's buffer size, so each row puts its bytes at a buffer edge;
        // e.g. kBuffer - 1 'a' bytes put the CR last in one buffer and the LF first in the next.
        constexpr int kBuffer = 1 << 16;
        QTest::newRow("CR last in a buffer, LF first in the next") << QByteArray(kBuffer - 1, 'a') + "\r\nb\r\n";
        QTest::newRow("CR LF last in a buffer") << QByteArray(kBuffer - 2, 'a') + "\r\nb\rc";
        QTest::newRow("CR last in a buffer, no LF") << QByteArray(kBuffer - 1, 'a') + "\rb";
        QTest::newRow("byte 26 first in a buffer") << QByteArray(kBuffer - 2, 'a')
                                                          + "\r\n\x1a"
                                                            "b\r\n";
        QTest::newRow("byte 26 last in a buffer") << QByteArray(kBuffer - 1, 'a') + "\x1a\r\nb";
        QTest::newRow("lone LF first in a buffer") << QByteArray(kBuffer - 1, 'a') + "\r\n\nb\r\n";
        QByteArray many;
        // Lines end in turn with CR, CR LF and LF CR LF until the data passes five buffers.
        for (int i = 0; many.size() < 5 * kBuffer; ++i)
            many += QByteArray::number(i) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\r\n" : "\n\r\n");
        QTest::newRow("short lines over many buffers") << many;
    }
    void viewsMatchCopies()
    {
        QFETCH(QByteArray, bytes);
        const QString path = write(bytes);
        // Both readers read the same file in step, so their eof() must agree before every read.
        TextFileReader copies(path), views(path);
        std::string line, scratch;
        // 200000 only bounds the loop; the break after the read made at eof ends it.
        for (int i = 0; i < 200000; ++i) {
            QCOMPARE(views.eof(), copies.eof());
            const bool atEnd = copies.eof();
            copies.readRawLine(line);
            QCOMPARE(views.readRawLineView(scratch), std::string_view(line));
            // One read is made at eof too, checking that both forms give an empty line there.
            if (atEnd)
                break;
        }
        QVERIFY(views.eof());
        // Reading again past the end still gives an empty view.
        QCOMPARE(views.readRawLineView(scratch), std::string_view());
    }

    void missingFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringLiteral("nofile.txt") << QStringLiteral("File not found");
        // A missing folder gives a different message from a missing file in an existing folder.
        QTest::newRow("missing folder") << QStringLiteral("nodir/nofile.txt") << QStringLiteral("Invalid filename");
    }
    void missingFile()
    {
        QFETCH(QString, relative);
        QFETCH(QString, message);
        try {
            TextFileReader in(m_dir.filePath(relative));
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void writesCp1252WithCrLf()
    {
        const QString path = m_dir.filePath(QStringLiteral("w.txt"));
        {
            TextFileWriter out(path);
            out.writeLine(std::string_view("Deformação V1"));
            // € is written as byte 0x80, while Ω has no code page 1252 byte and becomes '?'.
            out.writeLine(QStringLiteral("€ Ω"));
            // An empty line still gets its CR LF.
            out.writeLine(std::string_view(""));
            out.close();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // CR LF follows every line, whether it was given as a UTF-8 std::string_view or as a
        // QString.
        QCOMPARE(f.readAll(), QByteArray("Deforma\xe7\xe3o V1\r\n\x80 ?\r\n\r\n"));
    }

    void replaceKeepsOldFileUntilClose()
    {
        const QString path = write("old\r\n");
        {
            TextFileWriter out(path);
            // Leaving the scope without close discards the new content.
            out.writeLine(std::string_view("new"));
            // Abandoned without close: the old file stays whole.
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old\r\n"));
        f.close();
        // No leftover file named after the target with a leading point may remain.
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral(".f.txt.*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void readOnlyFileRefused()
    {
        const QString path = write("keep\r\n");
        // With the write bits removed, the writer must refuse when it is constructed.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        try {
            TextFileWriter out(path);
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), QStringLiteral("File access denied"));
        }
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused writer left the content as it was.
        QCOMPARE(f.readAll(), QByteArray("keep\r\n"));
    }

    void missingFolderRefused()
    {
        try {
            TextFileWriter out(m_dir.filePath(QStringLiteral("gone/x.ini")));
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), QStringLiteral("Invalid filename"));
        }
    }

    void diskFullReportsAndKeepsNothing()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        try {
            // The error may come from writeLine or from close; either way it must read "Disk
            // full".
            TextFileWriter out(QStringLiteral("/dev/full"), TextFileWriter::Mode::Truncate);
            out.writeLine(std::string_view("x"));
            out.close();
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), QStringLiteral("Disk full"));
        }
    }

    void deviceIsWrittenInPlace()
    {
        // A node of the full device made here, so that nothing outside this
        // folder is at stake: the write reaches the device, which stays.
        const QString path = m_dir.filePath(QStringLiteral("full"));
        // Skips where making a device node is not permitted.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("cannot make a device node here");
        try {
            // Default mode here, unlike the Truncate mode above: the device must still be written
            // in place.
            TextFileWriter out(path);
            out.writeLine(std::string_view("x"));
            out.close();
            QFAIL("no error raised");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), QStringLiteral("Disk full"));
        }
        struct stat st
        {};
        // The node is still a character device after the failed write, so no regular file took its
        // place.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".full.*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
