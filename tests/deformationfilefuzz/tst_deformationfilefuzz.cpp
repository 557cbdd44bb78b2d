// Arbitrary bytes through the deformation file reader, and the writer on
// what it read: the fuzz target's entry on seeded inputs and on the kept
// corpus, so every test run exercises it.
#include "DeformationFileFuzzEntry.h"
#include "common/DeformationFileFixture.h"
#include "common/FuzzCorpus.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestDeformationFileFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Thousands of saves: in memory where the system offers it, so that
        // the flush of each save does not wait for the disk.
        m_memoryDir = std::make_unique<QTemporaryDir>(QDir(QStringLiteral("/dev/shm")).exists()
                                                          ? QStringLiteral("/dev/shm/tarvelo-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/tarvelo-XXXXXX"));
        QVERIFY(m_memoryDir->isValid());
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_memoryDir->path().toLocal8Bit());
    }
    void cleanup()
    {
        m_oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_oldTmp);
        m_memoryDir.reset();
    }

    // Every input opens without an error, a crash or a hang, and gives what
    // the format's rules say (checked by the entry itself).
    void hostileInputs()
    {
        QList<QByteArray> inputs = {
            QByteArray(),
            QByteArray(100000, 'x'),
            dff(kHeaderLines + QList<QByteArray>{QByteArray(100000, 'A'), QByteArray(100000, ' ') + "Z"}),
            dff({QByteArray(100000, 'h'), QByteArray(100000, '\0')}) + QByteArray(100000, '\n'),
            QByteArray(5000, '\r'),
            QByteArray(5000, '\x1a'),
            kCrLf.repeated(9) + QByteArray("*\0*\0OK\r\n", 8),
            dff(kHeaderLines + QList<QByteArray>{pointLine({"P\0", "*", "OK", "\x81\x8d\x8f\x90\x9d"})}),
        };
        QByteArray binary(70000, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 7919) & 0xFF);
        inputs << binary;

        QRandomGenerator rng(20240611);
        static const char alphabet[] = {' ', ' ', ' ', '\r', '\n', '\x1a', '\0',   '\t',
                                        '*', 'O', 'K', 'a',  '1',  '.',    '\xe7', '\x81'};
        for (int i = 0; i < 2000; ++i) {
            QByteArray b(int(rng.bounded(i < 1900 ? 1200 : 20000)), '\0');
            const bool anyByte = rng.bounded(4) == 0;
            for (char &c : b)
                c = anyByte ? char(rng.bounded(256)) : alphabet[rng.bounded(int(sizeof alphabet))];
            inputs << b;
        }
        for (int i = 0; i < inputs.size(); ++i) {
            const QByteArray &in = inputs.at(i);
            const QString failure =
                deformationFileFuzzOneInput(reinterpret_cast<const std::uint8_t *>(in.constData()), size_t(in.size()));
            if (!failure.isEmpty())
                QFAIL(qPrintable(QStringLiteral("input %1 (%2 bytes): %3").arg(i).arg(in.size()).arg(failure)));
        }
    }

    void keptCorpus()
    {
        const auto corpus = ::keptCorpus(QStringLiteral(FUZZ_CORPUS));
        if (corpus.isEmpty())
            QSKIP("no input kept in " FUZZ_CORPUS);
        for (const auto &[name, input] : corpus) {
            const QString failure = deformationFileFuzzOneInput(
                reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size()));
            if (!failure.isEmpty())
                QFAIL(qPrintable(name + QStringLiteral(": ") + failure));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_memoryDir;
    QByteArray m_oldTmp;
};

QTEST_GUILESS_MAIN(TestDeformationFileFuzz)
#include "tst_deformationfilefuzz.moc"
