// Report templates, sound, damaged by hand and at random, through the
// template reader's fuzz entry: it reads each, writes back and rereads what
// it read, lays it out over a small table and draws page 1, and fails on a
// crash, an unexpected exception or a broken check.
#include "TemplateFuzzEntry.h"
#include "common/FuzzCorpus.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/TemplateWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

QString run(const QByteArray &bytes)
{
    return templateFuzzOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// One random damage of the kinds a hand edit or a cut copy makes: a few
// characters changed to JSON syntax, a piece removed, a piece of the file
// copied elsewhere, a number set to an extreme.
QByteArray damaged(QByteArray bytes, QRandomGenerator &rng)
{
    static const char syntax[] = "{}[]\":,-0123456789eE.tfn \\";
    static const char *const numbers[] = {"0",          "-0",  "1e308", "-1e308",     "1e-320", "10000",
                                          "10000.0001", "0.5", "1000",  "2147483648", "-1",     "99999999999999999999"};
    if (bytes.isEmpty())
        return bytes;
    const auto anywhere = [&] { return qsizetype(rng.bounded(quint32(bytes.size()))); };
    for (int edits = 1 + int(rng.bounded(3)); edits > 0 && !bytes.isEmpty(); --edits) {
        switch (rng.bounded(4)) {
        case 0: bytes[anywhere()] = syntax[rng.bounded(quint32(sizeof syntax - 1))]; break;
        case 1: bytes.remove(anywhere(), 1 + qsizetype(rng.bounded(64))); break;
        case 2: {
            const QByteArray piece = bytes.mid(anywhere(), 1 + qsizetype(rng.bounded(256)));
            bytes.insert(anywhere(), piece);
            break;
        }
        default: {
            // The next number from a random place.
            qsizetype at = anywhere();
            while (at < bytes.size() && !(bytes[at] >= '0' && bytes[at] <= '9'))
                ++at;
            qsizetype end = at;
            while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == '.'))
                ++end;
            bytes.replace(at, end - at, numbers[rng.bounded(quint32(std::size(numbers)))]);
            break;
        }
        }
    }
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A detail band of more elements than four records of it may put on a page.
QByteArray tooFullForAPage()
{
    QByteArray elements;
    for (int i = 0; i < 60000; ++i)
        elements += QByteArray(i ? "," : "") + R"({"type":"shape","rectMm":[0,0,1,1]})";
    return R"({"format":"rtm-json","version":1,"bands":[{"kind":"detail","pipeline":"Detalhes","elements":[)" + elements
           + "]}]}";
}

} // namespace

class TestTemplateFuzz final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputs_data();
    void inputs();
};

void TestTemplateFuzz::inputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("damages");
    for (const char *shipped : {"examples/suite/planilha-deformacao.rtm", "examples/suite/grafico-deformacao.rtm",
                                "tests/report_designer/planilha.rtm"}) {
        const QByteArray bytes = fileBytes(QStringLiteral(TARVELO_SOURCE_DIR "/") + QLatin1String(shipped));
        QVERIFY2(!bytes.isEmpty(), shipped);
        QTest::newRow(shipped) << bytes << 150;
    }
    QTest::newRow("sample spreadsheet") << report::TemplateWriter::toJson(sample::spreadsheetTemplate()) << 150;
    QTest::newRow("too full for a page") << tooFullForAPage() << 0;
    const auto corpus = keptCorpus(QStringLiteral(FUZZ_CORPUS));
    QVERIFY2(corpus.size() >= 5, FUZZ_CORPUS);
    for (const auto &[name, bytes] : corpus)
        QTest::newRow(qPrintable(QStringLiteral("corpus/") + name)) << bytes << 60;
}

void TestTemplateFuzz::inputs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, damages);
    QString failure = run(bytes);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QRandomGenerator rng{quint32(qHash(QByteArray(QTest::currentDataTag()), 0))};
    for (int i = 0; i < damages; ++i) {
        const QByteArray input = damaged(bytes, rng);
        failure = run(input);
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("damage %1 (%2 bytes): %3").arg(i).arg(input.size()).arg(failure)));
    }
}

QTEST_MAIN(TestTemplateFuzz)
#include "tst_templatefuzz.moc"
