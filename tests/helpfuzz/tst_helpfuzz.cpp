// Compiled help files, sound, damaged by hand and mutated at random, through
// the help reader's fuzz entry: it aborts on a crash, a broken limit or an
// inconsistency, so passing means the reader survived them all.
#include "HelpFuzzEntry.h"
#include "help/HelpFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

void run(const QByteArray &bytes)
{
    helpFuzzOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// One random damage of the kinds that broke readers before: a few bytes
// changed, a header or directory field set to an extreme, a cut, a copy of
// one part over another.
QByteArray mutated(QByteArray bytes, QRandomGenerator &rng)
{
    if (bytes.size() < 8)
        return bytes;
    static const quint32 extremes[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const auto anywhere = [&](qsizetype room) { return qsizetype(rng.bounded(quint32(bytes.size() - room))); };
    switch (rng.bounded(5)) {
    case 0:
        for (int n = 1 + int(rng.bounded(8)); n > 0; --n)
            bytes[anywhere(0)] = char(rng.bounded(256));
        break;
    case 1: {
        // Headers and the first directory chunk hold the fields that count.
        const qsizetype at = std::min(anywhere(4), qsizetype(rng.bounded(0x400))) & ~qsizetype(3);
        qToLittleEndian(extremes[rng.bounded(int(std::size(extremes)))], bytes.data() + at);
        break;
    }
    case 2: bytes.truncate(anywhere(0)); break;
    case 3: {
        const qsizetype length = 1 + qsizetype(rng.bounded(quint32(std::min<qsizetype>(bytes.size() / 2, 4096))));
        const qsizetype from = anywhere(length), to = anywhere(length);
        const QByteArray part = bytes.mid(from, length);
        bytes.replace(to, length, part);
        break;
    }
    default: {
        const qsizetype at = anywhere(8) & ~qsizetype(7);
        qToLittleEndian(qint64(1) << rng.bounded(64), bytes.data() + at);
        break;
    }
    }
    return bytes;
}

} // namespace

class TestHelpFuzz final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputs_data();
    void inputs();
};

void TestHelpFuzz::inputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QDir corpus(QStringLiteral(FUZZ_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 10, qPrintable(corpus.path()));
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(name)) << f.readAll();
    }
    HelpFileBuilder sound;
    QTest::newRow("hand-made") << sound.build();
    HelpFileBuilder linked;
    linked.linkedChunks = true;
    QTest::newRow("hand-made, chunks in a cycle") << linked.build();
}

void TestHelpFuzz::inputs()
{
    QFETCH(QByteArray, bytes);
    run(bytes);
    QRandomGenerator rng{quint32(qHash(QByteArray(QTest::currentDataTag())))};
    for (int i = 0; i < 300; ++i)
        run(mutated(bytes, rng));
}

QTEST_GUILESS_MAIN(TestHelpFuzz)
#include "tst_helpfuzz.moc"
