// The suite's settings files, sound, damaged by hand and at random, through
// the settings readers' fuzz entry: it checks what each reader gives against
// the file's lines, so passing means every reader survived them all and read
// them right.
#include "SettingsFuzzEntry.h"
#include "common/FuzzCorpus.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString run(const QByteArray &bytes)
{
    return settingsFuzzOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// One random damage: bytes changed to line ends, the end-of-file byte, digits
// and the characters paths and numbers are made of; a cut; a line repeated;
// the file handed to another reader.
QByteArray damaged(QByteArray bytes, QRandomGenerator &rng)
{
    static const char alphabet[] = {'\r', '\n', '\x1a', '\0', '0',  '1', '2', '3', '9',    '$',
                                    '-',  ' ',  'c',    ':',  '\\', '.', '/', 'a', '\xe7', '\x81'};
    if (bytes.size() < 2)
        return bytes + char(rng.bounded(256));
    const auto body = [&] { return 1 + qsizetype(rng.bounded(quint32(bytes.size() - 1))); };
    switch (rng.bounded(4)) {
    case 0:
        for (int n = 1 + int(rng.bounded(4)); n > 0; --n)
            bytes[body()] = alphabet[rng.bounded(quint32(sizeof alphabet))];
        break;
    case 1: bytes.truncate(body()); break;
    case 2: {
        const qsizetype from = body();
        const qsizetype end = bytes.indexOf('\r', from);
        bytes.insert(body(), bytes.mid(from, (end < 0 ? bytes.size() : end + 1) - from));
        break;
    }
    default: bytes[0] = char(rng.bounded(3)); break;
    }
    return bytes;
}

} // namespace

class TestSettingsFuzz final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void inputs_data();
    void inputs();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_oldTmp;
};

void TestSettingsFuzz::init()
{
    // The entry writes each input, and saves the program settings, in a
    // folder under TMPDIR: here one of the test's own, in memory where the
    // system offers it, so that thousands of saves do not wait for the disk.
    m_tmp = std::make_unique<QTemporaryDir>(QDir(QStringLiteral("/dev/shm")).exists()
                                                ? QStringLiteral("/dev/shm/tarvelo-XXXXXX")
                                                : QDir::tempPath() + QStringLiteral("/tarvelo-XXXXXX"));
    QVERIFY(m_tmp->isValid());
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

void TestSettingsFuzz::cleanup()
{
    m_oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_oldTmp);
    m_tmp.reset();
}

void TestSettingsFuzz::inputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto corpus = keptCorpus(QStringLiteral(FUZZ_CORPUS));
    QVERIFY2(corpus.size() >= 10, FUZZ_CORPUS);
    for (const auto &[name, bytes] : corpus)
        QTest::newRow(qPrintable(name)) << bytes;
    QTest::newRow("long lines") << QByteArray(1, '\0') + QByteArray(200000, 'x') + "\r\n" + QByteArray(100000, 'y');
    QTest::newRow("many lines") << QByteArray(1, '\1') + QByteArray("\r\n").repeated(100000) + "2";
}

void TestSettingsFuzz::inputs()
{
    QFETCH(QByteArray, bytes);
    const QString home = qEnvironmentVariable("TARVELO_HOME"), current = QDir::currentPath();
    QString failure = run(bytes);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QRandomGenerator rng{quint32(qHash(QByteArray(QTest::currentDataTag()), 0))};
    for (int i = 0; i < 300; ++i) {
        const QByteArray input = damaged(bytes, rng);
        failure = run(input);
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("damage %1 (%2 bytes): %3").arg(i).arg(input.size()).arg(failure)));
    }
    QCOMPARE(qEnvironmentVariable("TARVELO_HOME"), home);
    QCOMPARE(QDir::currentPath(), current);
}

QTEST_GUILESS_MAIN(TestSettingsFuzz)
#include "tst_settingsfuzz.moc"
