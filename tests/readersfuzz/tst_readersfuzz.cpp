// Arbitrary bytes through both readers, pairing and grading: the entry
// aborts on a crash or a broken invariant, so passing means it survived.
#include "ReadersFuzzEntry.h"
#include "common/FuzzCorpus.h"
#include "platform/Conversions.h"

#include <QRandomGenerator>
#include <QTest>

class TestReadersFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Row 0 feeds raw random bytes and row 1 builds inputs from the pieces below.
    void randomInputs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("random bytes") << 0;
        QTest::newRow("line-shaped pieces") << 1;
    }

    void randomInputs()
    {
        QFETCH(int, kind);
        rtl::setDecimalSeparator('.');
        // Pieces that steer inputs into the interesting corners: line ends,
        // byte 26, markers, long and blank fields, numbers and names.
        static const QByteArray pieces[] = {"\r\n",
                                            "\r",
                                            "\n",
                                            "\x1a",
                                            "$Tipo",
                                            "$Tipo\r\n$Tipo\r\n",
                                            "P1",
                                            "p1",
                                            "   ",
                                            "\t",
                                            "7400000.123",
                                            "-1e5",
                                            "..",
                                            "\xC7\xD3\x80\x81",
                                            QByteArray(1, '\0'),
                                            QByteArray(120, ' '),
                                            QByteArray(300, 'X'),
                                            "P000001        ",
                                            "  350000.456     800.123MARCO"};
        // A fixed seed per row, so every run sees the same inputs: row 0 seeds 17 and row 1 seeds
        // 1000020.
        QRandomGenerator rng(kind * 1000003 + 17);
        for (int i = 0; i < 3000; ++i) {
            QByteArray input;
            // Every input starts with two random bytes, so none is shorter than two bytes.
            input.append(char(rng.bounded(256)));
            input.append(char(rng.bounded(256)));
            // From 0 to 59 more parts follow.
            const int parts = int(rng.bounded(60));
            for (int p = 0; p < parts; ++p) {
                if (kind == 0)
                    input.append(char(rng.bounded(256)));
                else
                    input.append(pieces[rng.bounded(int(std::size(pieces)))]);
            }
            readersFuzzOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size()));
        }
    }

    void keptCorpus()
    {
        rtl::setDecimalSeparator('.');
        // When no kept inputs are found the test is skipped, not passed with nothing run.
        const auto corpus = ::keptCorpus(QStringLiteral(FUZZ_CORPUS));
        if (corpus.isEmpty())
            QSKIP("no input kept in " FUZZ_CORPUS);
        for (const auto &[name, input] : corpus) {
            // The name is printed before the run so an abort shows which kept input caused it.
            qDebug("%s", qPrintable(name));
            readersFuzzOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestReadersFuzz)
#include "tst_readersfuzz.moc"
