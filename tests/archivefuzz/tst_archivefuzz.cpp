// Arbitrary and damaged archives through the reader, the writer and the page
// painter: the entry aborts on a crash or a write that does not read back
// alike, so passing means every input survived.
#include "ArchiveFuzzEntry.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/ReportLayout.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

// A two-page spreadsheet with a picture: every kind of primitive.
QByteArray seedArchive()
{
    using namespace report;
    // The fixed sample argument and the fixed timestamp make the seed the same bytes on every run,
    // so each test row damages identical input.
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    PreparedReport report = ReportLayout::prepare(tpl, data.pipelines(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
    QImage chart(40, 20, QImage::Format_ARGB32);
    chart.fill(Qt::transparent);
    // The temporary painter finishes painting at the end of this statement, before the image is
    // copied into the primitive below.
    QPainter(&chart).drawLine(0, 19, 39, 0);
    PreparedPrimitive picture;
    picture.kind = PreparedPrimitive::Kind::Picture;
    picture.rectMm = QRectF(150, 150, 100, 40);
    picture.picture = chart;
    std::vector<PreparedPage> pages = sample::pagesOf(report);
    // Indexing page 1 requires the prepared report to have at least two pages.
    pages[1].primitives.push_back(picture);
    // Rebuilds the report around the extended page list, keeping the original page setup.
    return ArchiveWriter::toBytes(PreparedReport(report.pageSetup, std::move(pages)));
}

void feed(const QByteArray &input)
{
    // The fuzz entry takes raw unsigned bytes and a length, the same signature a fuzzing driver
    // would call.
    archiveFuzzOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size()));
}

} // namespace

class TestArchiveFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void seedReadsBack() { feed(seedArchive()); }

    void damagedInputs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("random bytes after the magic") << 0;
        QTest::newRow("flipped bytes") << 1;
        QTest::newRow("cut anywhere") << 2;
        QTest::newRow("extreme words spliced in") << 3;
    }

    void damagedInputs()
    {
        QFETCH(int, kind);
        const QByteArray seed = seedArchive();
        // The generator is seeded from the row's kind, so the 1500 inputs of each row repeat
        // exactly from run to run.
        QRandomGenerator rng(kind * 7919 + 3);
        // Includes the extremes of a 32-bit word (zero, the largest and smallest signed value, the
        // largest unsigned one); case 3 writes one of them over four bytes of the seed.
        static const quint32 words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 65536, 3};
        for (int i = 0; i < 1500; ++i) {
            // Every iteration starts from a fresh copy of the seed, so damage never accumulates
            // across iterations.
            QByteArray input = seed;
            switch (kind) {
            case 0: {
                // Case 0 drops the seed entirely: a fixed eight-byte header followed by 0 to 399
                // random bytes.
                input = QByteArray("TRAF\x01\x00\x00\x00", 8);
                const int n = int(rng.bounded(400));
                for (int k = 0; k < n; ++k)
                    input.append(char(rng.bounded(256)));
                break;
            }
            case 1:
                // Overwrites one to eight random positions; the same position may be hit more than
                // once.
                for (int k = 1 + int(rng.bounded(8)); k > 0; --k)
                    input[rng.bounded(int(input.size()))] = char(rng.bounded(256));
                break;
            // Keeps a prefix of 0 to size minus one bytes, so the input is always shorter than the
            // seed and may be empty.
            case 2: input.truncate(rng.bounded(int(input.size()))); break;
            case 3: {
                // The bound keeps the four written bytes inside the buffer; it requires the seed
                // to be longer than four bytes.
                const qsizetype at = rng.bounded(int(input.size()) - 4);
                qToLittleEndian(words[rng.bounded(int(std::size(words)))], input.data() + at);
                break;
            }
            }
            feed(input);
        }
    }
};

QTEST_MAIN(TestArchiveFuzz)
#include "tst_archivefuzz.moc"
