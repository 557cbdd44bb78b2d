// Names that are not regular files (a pipe, a device, a folder, a link to
// nothing) given to every reader and writer of the main window, and the save
// in place that a folder taking no new file forces, on a full disk.
#include "app/ProgramMain.h"
#include "app/TForm1.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "comparison/Settings.h"
#include "platform/Exceptions.h"
#include "ui_TForm1.h"

#include "common/TestSupport.h"

#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Kind { Pipe, Device, Folder, DanglingLink };

const QByteArray kSuite = "a\r\nEmpresa\r\n";
const QString kDenied = QStringLiteral("File access denied");
const QString kNotFound = QStringLiteral("File not found");
const QString kNotRegular = QStringLiteral("not regular"); // stands for the message naming the file

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Puts a node of the kind at path. The device is the null device, reached
// through a link, so that nothing outside the test folder is at stake.
void makeNode(const QString &path, Kind kind)
{
    switch (kind) {
    case Pipe: QCOMPARE(::mkfifo(native(path).constData(), 0666), 0); break;
    case Device: QVERIFY(QFile::link(QStringLiteral("/dev/null"), path)); break;
    case Folder: QVERIFY(QDir().mkdir(path)); break;
    case DanglingLink: QCOMPARE(::symlink("linked-file", native(path).constData()), 0); break;
    }
}

QString expected(const QString &message, const QString &path)
{
    return message == kNotRegular ? EInOutError::notRegularFile(path).message() : message;
}

// Limits the size of every file this process writes; going beyond it fails
// with EFBIG, as a full disk fails.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A folder that takes no new file while one old file in it stays writable.
// Where this process may mount (in a mount namespace of its own), the folder
// is a read-only view of a small memory disk with the old file bound into it
// writable, and a full disk is that disk filled up; elsewhere the folder loses
// its write permission and a full disk is a file size limit.
class LockedFolder
{
public:
    static bool canMount()
    {
        static const bool ok =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ok;
    }

    LockedFolder(const QString &name, const QByteArray &old) : m_name(name), m_oldSize(old.size())
    {
        const QString disk = m_base.filePath(QStringLiteral("disk"));
        m_view = m_base.filePath(QStringLiteral("folder"));
        QDir().mkdir(disk);
        QDir().mkdir(m_view);
        if (canMount()) {
            m_mounted = ::mount("tmpfs", native(disk).constData(), "tmpfs", 0, "size=1m") == 0;
            QVERIFY(m_mounted);
            QDir().mkdir(disk + QStringLiteral("/folder"));
            write(disk + QStringLiteral("/folder/") + name, old);
            QCOMPARE(::mount(native(disk + QStringLiteral("/folder")).constData(), native(m_view).constData(), nullptr,
                             MS_BIND, nullptr),
                     0);
            QCOMPARE(::mount(nullptr, native(m_view).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                     0);
            QCOMPARE(::mount(native(disk + QStringLiteral("/folder/") + name).constData(), native(file()).constData(),
                             nullptr, MS_BIND, nullptr),
                     0);
            m_filler = disk + QStringLiteral("/filler");
        } else {
            write(file(), old);
            QVERIFY(QFile::setPermissions(m_view, QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    ~LockedFolder()
    {
        m_limit.reset();
        if (m_mounted) {
            ::umount2(native(file()).constData(), MNT_DETACH);
            ::umount2(native(m_view).constData(), MNT_DETACH);
            ::umount2(native(m_base.filePath(QStringLiteral("disk"))).constData(), MNT_DETACH);
        } else {
            QFile::setPermissions(m_view, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    QString folder() const { return m_view; }
    QString file() const { return m_view + QLatin1Char('/') + m_name; }
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const
    {
        return QDir(m_view).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Leaves no room for anything beyond what the old file holds.
    void fillDisk()
    {
        if (!m_mounted) {
            m_limit = std::make_unique<FileSizeLimit>(rlim_t(m_oldSize) + 1);
            return;
        }
        const int fd = ::open(native(m_filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private:
    QTemporaryDir m_base;
    QString m_name;
    qint64 m_oldSize;
    QString m_view;
    QString m_filler;
    bool m_mounted = false;
    std::unique_ptr<FileSizeLimit> m_limit;
};

// The two writers with what they are given to write: a deformation file of
// `rows` point rows, or program settings whose template path has `rows`
// characters, so either grows with it.
void save(const QString &writer, const QString &path, int rows)
{
    if (writer == QLatin1String("deformation file")) {
        ResultsTable t;
        t.setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r)
            t.setCell(0, r, "P-" + std::to_string(r));
        DeformationFileWriter::write(path,
                                     {QStringLiteral("ref.coo"), QStringLiteral("lev.coo"), QStringLiteral("0.0250"),
                                      QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("Cliente"),
                                      QStringLiteral("Obra"), QStringLiteral("Trecho")},
                                     t);
    } else {
        qputenv("TARVELO_HOME", native(QFileInfo(path).absolutePath()));
        settings::writeProgramSettings({QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("0.0250"),
                                        QString(rows, QLatin1Char('t')), QStringLiteral("grafico.rtm")});
    }
}

} // namespace

class TestSpecialFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A read that waits on a pipe would hang the run: end it instead.
        ::alarm(60);
        Dictionary::instance().reset();
        kept() = KeptValues{};
    }
    void cleanup() { ::alarm(0); }

    void readers_data();
    void readers();
    void writers_data();
    void writers();
    void saveInPlace_data();
    void saveInPlace();
};

void TestSpecialFiles::readers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message"); // empty: nothing is reported

    // A file that the program may go without treats a link to nothing as no
    // file; one that it must read reports it as not found.
    const struct
    {
        const char *reader, *file;
        bool optional;
    } readers[] = {
        {"reference coordinate file", "ref.coo", false},
        {"survey coordinate file", "lev.coo", false},
        {"deformation file", "obra.dff", false},
        {"suite settings at start-up", "brelok.ini", false},
        {"company name", "brelok.ini", true},
        {"working-directory file", "tarvelo.dir", true},
        {"program settings file", "lumbrastel.ini", true},
    };
    const struct
    {
        const char *name;
        Kind kind;
    } kinds[] = {{"pipe", Pipe}, {"device", Device}, {"folder", Folder}, {"link to nothing", DanglingLink}};
    for (const auto &r : readers)
        for (const auto &k : kinds) {
            const QString message = k.kind == Folder         ? kDenied
                                    : k.kind == DanglingLink ? (r.optional ? QString() : kNotFound)
                                                             : kNotRegular;
            QTest::addRow("%s, %s", r.reader, k.name) << r.reader << r.file << int(k.kind) << message;
        }
}

void TestSpecialFiles::readers()
{
    QFETCH(QString, reader);
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, message);
    TempSuiteFolder suite;
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    const QString path = suite.file(file);
    if (file != QLatin1String("brelok.ini"))
        suite.write(QStringLiteral("brelok.ini"), kSuite);
    makeNode(path, Kind(kind));

    if (reader == QLatin1String("suite settings at start-up")) {
        // Nothing catches it: it ends the program through the last-chance report.
        try {
            StartUp();
            QFAIL("start-up went on");
        } catch (const EInOutError &e) {
            QCOMPARE(e.message(), expected(message, path));
        }
        return;
    }
    TForm1 w;
    w.show();
    QTest::qWait(0);
    if (reader == QLatin1String("reference coordinate file") || reader == QLatin1String("survey coordinate file")) {
        dialogs.fileAnswers.push_back({true, path, 1});
        (reader.startsWith(QLatin1String("reference")) ? w.ui()->dxButton1 : w.ui()->dxButton2)->click();
    } else if (reader == QLatin1String("deformation file")) {
        dialogs.fileAnswers.push_back({true, path});
        w.ui()->Abrir2->trigger();
    }
    // The settings files were read when the window was made and shown.
    QCOMPARE(errors.messages(), message.isEmpty() ? QStringList() : QStringList{expected(message, path)});
    QVERIFY(w.isVisible());
    QCOMPARE(dialogs.unexpected, 0);
}

void TestSpecialFiles::writers_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    for (const char *writer : {"deformation file", "program settings file"}) {
        const char *file = writer[0] == 'd' ? "obra.dff" : "lumbrastel.ini";
        // A pipe that nobody reads cannot take the file: it is refused at once.
        QTest::addRow("%s, pipe", writer) << writer << file << int(Pipe) << kNotRegular;
        QTest::addRow("%s, device", writer) << writer << file << int(Device) << QString();
        QTest::addRow("%s, folder", writer) << writer << file << int(Folder) << kDenied;
        QTest::addRow("%s, link to nothing", writer) << writer << file << int(DanglingLink) << QString();
    }
}

void TestSpecialFiles::writers()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, message);
    TempSuiteFolder suite;
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    suite.write(QStringLiteral("brelok.ini"), kSuite);
    const QString path = suite.file(file);
    TForm1 w;
    w.show();
    QTest::qWait(0);
    makeNode(path, Kind(kind));

    if (writer == QLatin1String("deformation file")) {
        kept().currentDeformationFile = path;
        w.ui()->Salvar1->trigger();
    } else {
        // Closing writes the settings; a failure keeps the window open.
        QCOMPARE(w.close(), message.isEmpty());
    }
    QCOMPARE(errors.messages(), message.isEmpty() ? QStringList() : QStringList{expected(message, path)});

    // Each name keeps its kind: the link still names the file that the save
    // created through it, the device and the pipe are still there.
    const QFileInfo node(path);
    switch (Kind(kind)) {
    case Pipe: {
        struct stat st
        {};
        QCOMPARE(::stat(native(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        break;
    }
    case Device: QCOMPARE(node.symLinkTarget(), QStringLiteral("/dev/null")); break;
    case Folder: QVERIFY(node.isDir()); break;
    case DanglingLink:
        QVERIFY(node.isSymLink());
        QVERIFY(suite.read(QStringLiteral("linked-file"))
                    .startsWith(writer.startsWith(QLatin1Char('d')) ? "Deforma" : "V1\r\n"));
        break;
    }
    // No temporary file is left behind.
    QCOMPARE(
        QDir(suite.path())
            .entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

void TestSpecialFiles::saveInPlace_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("oldSize"); // bytes of the old file
    QTest::addColumn<int>("rows");    // what the new content grows with
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("message");

    // Both larger contents take many more pages than the old file holds.
    for (const char *writer : {"deformation file", "program settings file"}) {
        const int larger = writer[0] == 'd' ? 3000 : 100000;
        QTest::addRow("%s, disk full", writer) << writer << 300 << larger << true << QStringLiteral("Disk full");
        QTest::addRow("%s, room for the larger file", writer) << writer << 300 << larger << false << QString();
        // Overwriting needs no more room than the old file holds.
        QTest::addRow("%s, smaller file on a full disk", writer) << writer << 200000 << 20 << true << QString();
    }
}

void TestSpecialFiles::saveInPlace()
{
    QFETCH(QString, writer);
    QFETCH(int, oldSize);
    QFETCH(int, rows);
    QFETCH(bool, full);
    QFETCH(QString, message);
    if (!LockedFolder::canMount() && ::geteuid() == 0)
        QSKIP("a folder that refuses new files to root needs a mount of its own");
    const QByteArray oldHome = qgetenv("TARVELO_HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("TARVELO_HOME", oldHome); });

    // The bytes that an ordinary save writes.
    QTemporaryDir plain;
    const QString name =
        writer.startsWith(QLatin1Char('d')) ? QStringLiteral("obra.dff") : QStringLiteral("lumbrastel.ini");
    save(writer, plain.filePath(name), rows);
    QFile plainFile(plain.filePath(name));
    QVERIFY(plainFile.open(QIODevice::ReadOnly));
    const QByteArray saved = plainFile.readAll();

    QByteArray old(oldSize, 'o');
    for (int i = 64; i < oldSize; i += 64)
        old[i] = '\r';
    LockedFolder folder(name, old);
    if (full)
        folder.fillDisk();
    try {
        save(writer, folder.file(), rows);
        QVERIFY2(message.isEmpty(), "the save did not fail");
        QCOMPARE(folder.read(), saved);
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(folder.read(), old);
    }
    QCOMPARE(folder.entries(), QStringList{name});
}

QTEST_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"
