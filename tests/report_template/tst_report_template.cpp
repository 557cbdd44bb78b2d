/*
 * Tests that report templates save to and load from files, and that bad input fails in a
 * controlled way. everyKind builds a template with one element of each kind, and minimal wraps a
 * bands array in a valid format header. The round-trip tests write with TemplateWriter or
 * saveToFile, read back with TemplateReader or loadFromFile, and compare the two JSON
 * serializations. The failure tests check that missing, malformed, oversized or fuzzed input
 * raises only ETemplateLoadError, with a message in the engine's current language. Each test works
 * in its own TempSuiteFolder, and any engine language change is reset on exit.
 */
#include "common/TestSupport.h"
#include "platform/Exceptions.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace report;

namespace {

// One element of every kind, every property away from its default.
ReportTemplate everyKind()
{
    ReportTemplate tpl;
    // A3 in landscape, checked later as a 420 by 297 mm page size after the round trip.
    tpl.pageSetup().setPaperByName(QStringLiteral("A3"));
    tpl.pageSetup().orientation = QPageLayout::Landscape;
    tpl.pageSetup().marginsMm = QMarginsF(5, 6, 7, 8.25);
    // Non-ASCII letters and embedded quotes make sure the writer escapes the document name and the
    // reader restores it exactly.
    tpl.pageSetup().documentName = QStringLiteral("Relatório \"teste\"");
    tpl.pageSetup().twoPass = false;

    // Bands are added out of print order (Title, Detail, Footer, Summary, Header) so
    // bandsKeepPrintOrder can show that bands() reorders them.
    Band &title = tpl.addBand(BandKind::Title, 12.5);
    auto label = std::make_unique<LabelElement>();
    label->setName(QStringLiteral("lbl"));
    label->setRectMm({1.25, 2.5, 30, 4});
    // Braces, a backslash and double quotes exercise JSON escaping inside element text.
    label->setText(QStringLiteral("SITUAÇÃO {x} \\ \"q\""));
    label->setFont({QStringLiteral("Arial Narrow"), 9.5, true, true, true});
    label->setColor(QColor(1, 2, 3));
    label->setAlignment(TextAlignment::Right);
    label->setTransparent(false);
    label->setBackgroundColor(QColor(250, 240, 230));
    title.insertElement(std::move(label));

    Band &detail = tpl.addBand(BandKind::Detail, 3.969);
    detail.setPipelineName(QStringLiteral("Detalhes"));
    auto data = std::make_unique<DataTextElement>();
    data->setName(QStringLiteral("ppDBText24"));
    data->setRectMm({208.227, 0, 16.405, 3.969});
    data->setPipelineName(QStringLiteral("Detalhes"));
    data->setFieldName(QStringLiteral("$Situação X"));
    data->setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
    data->setBlankWhenZero(true);
    data->setAlignment(TextAlignment::Center);
    // A half-transparent colour checks that the alpha channel survives the file as well as RGB.
    data->setColor(QColor(255, 0, 0, 128));
    detail.insertElement(std::move(data));
    auto picture = std::make_unique<PictureElement>();
    picture->setName(QStringLiteral("chart"));
    picture->setRectMm({10, 0, 100, 60});
    picture->setPipelineName(QStringLiteral("Detalhes"));
    picture->setFieldName(QStringLiteral("$Gráfico Deformação"));
    picture->setKeepAspectRatio(false);
    detail.insertElement(std::move(picture));

    Band &footer = tpl.addBand(BandKind::Footer, 17.463);
    auto sys = std::make_unique<SystemVariableElement>();
    sys->setName(QStringLiteral("pages"));
    sys->setRectMm({200, 1, 70, 4});
    sys->setVariable(SystemVariable::PageSetDesc);
    sys->setWording(QStringLiteral("Folha %1/%2"));
    sys->setDisplayFormat(QStringLiteral("x"));
    footer.insertElement(std::move(sys));
    auto line = std::make_unique<LineElement>();
    line->setName(QStringLiteral("rule"));
    // A line is stored by its two end points in millimetres rather than by a rect, which matches
    // the fromMm/toMm keys the reader requires.
    line->setLineMm(QLineF(273.58, 6.879, 12.7, 0.265));
    line->setStyle(LineStyle::Double);
    line->setWeightPt(1.5);
    line->setColor(QColor(0, 128, 128));
    footer.insertElement(std::move(line));
    auto shape = std::make_unique<ShapeElement>();
    shape->setName(QStringLiteral("box"));
    shape->setRectMm({12.7, 0, 260.88, 4.498});
    shape->setPenColor(Qt::blue);
    shape->setPenWeightPt(0.25);
    shape->setFillColor(Qt::yellow);
    shape->setTransparent(false);
    footer.insertElement(std::move(shape));
    // A zero-height band is still kept, so the reader must accept a height of 0.
    tpl.addBand(BandKind::Summary, 0);
    tpl.addBand(BandKind::Header, 60.325);
    return tpl;
}

// Wraps a raw bands array in a header the reader accepts, with format and version but no page
// section, so each bad-file row varies only the bands.
QByteArray minimal(const QByteArray &bands) { return R"({"format":"rtm-json","version":1,"bands":)" + bands + "}"; }

} // namespace

// Each private slot runs as one test case, and a slot with the _data suffix supplies the rows for
// the slot of the same name.
class TestReportTemplate final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsEveryKind();
    void bandsKeepPrintOrder();
    void missingFile_data();
    void missingFile();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void messagesInTheEngineLanguage_data();
    void messagesInTheEngineLanguage();
    void failedLoadKeepsLayout();
    void unknownKeysIgnoredMissingKeysDefault();
    void fuzzedAndTruncatedFilesFailCleanly();
    void saveFailureRaises();
};

void TestReportTemplate::roundTripKeepsEveryKind()
{
    // The folder gives each test a fresh location; file() builds a path inside it and write()
    // stores content and returns that same path.
    TempSuiteFolder folder;
    ReportTemplate tpl = everyKind();
    tpl.setFileName(folder.file(QStringLiteral("every.rtm")));
    tpl.saveToFile();

    ReportTemplate loaded;
    loaded.setFileName(tpl.fileName());
    // loaded starts empty, so anything that matches afterwards came from the file.
    loaded.loadFromFile();
    // Equal files mean every property read back as written.
    QCOMPARE(TemplateWriter::toJson(loaded), TemplateWriter::toJson(tpl));

    QCOMPARE(loaded.pageSetup(), tpl.pageSetup());
    // Landscape swaps the A3 portrait size of 297 by 420 mm into 420 wide by 297 high.
    QCOMPARE(loaded.pageSetup().pageSizeMm(), QSizeF(420, 297));
    auto *label = loaded.findElementAs<LabelElement>(QStringLiteral("lbl"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("SITUAÇÃO {x} \\ \"q\""));
    QCOMPARE(label->font(), (FontSpec{QStringLiteral("Arial Narrow"), 9.5, true, true, true}));
    QCOMPARE(label->backgroundColor(), QColor(250, 240, 230));
    auto *data = loaded.findElementAs<DataTextElement>(QStringLiteral("ppDBText24"));
    QVERIFY(data);
    QCOMPARE(data->rectMm(), QRectF(208.227, 0, 16.405, 3.969));
    QCOMPARE(data->fieldName(), QStringLiteral("$Situação X"));
    QCOMPARE(data->color(), QColor(255, 0, 0, 128));
    QVERIFY(data->blankWhenZero());
    auto *line = loaded.findElementAs<LineElement>(QStringLiteral("rule"));
    QVERIFY(line);
    QCOMPARE(line->lineMm(), QLineF(273.58, 6.879, 12.7, 0.265));
    QCOMPARE(line->style(), LineStyle::Double);
    QCOMPARE(loaded.findElementAs<SystemVariableElement>(QStringLiteral("pages"))->wording(),
             QStringLiteral("Folha %1/%2"));
    QVERIFY(!loaded.findElementAs<PictureElement>(QStringLiteral("chart"))->keepAspectRatio());
    QVERIFY(!loaded.findElementAs<ShapeElement>(QStringLiteral("box"))->transparent());
    QCOMPARE(loaded.band(BandKind::Detail)->pipelineName(), QStringLiteral("Detalhes"));
    // bandOf must return the band that owns the element, and here it is the Detail band the data
    // text was inserted into.
    QCOMPARE(loaded.bandOf(data), loaded.band(BandKind::Detail));

    // The shared sample spreadsheet survives too.
    ReportTemplate sheet = sample::spreadsheetTemplate();
    // Write, read and write again; equal output shows the shared sample template loses nothing on
    // one round trip.
    QCOMPARE(TemplateWriter::toJson(TemplateReader::fromJson(TemplateWriter::toJson(sheet), QStringLiteral("x"))),
             TemplateWriter::toJson(sheet));
}

void TestReportTemplate::bandsKeepPrintOrder()
{
    const ReportTemplate tpl = everyKind();
    QList<BandKind> kinds;
    for (const Band *b : tpl.bands())
        kinds << b->kind();
    // Whatever the order of addBand calls, bands() yields Header, Title, Detail, Summary, Footer.
    QCOMPARE(kinds, (QList<BandKind>{BandKind::Header, BandKind::Title, BandKind::Detail, BandKind::Summary,
                                     BandKind::Footer}));
    // A copy is deep: changing it leaves the original alone.
    ReportTemplate copy = tpl;
    // The copy must own its own elements, or this edit would show through in tpl.
    copy.findElementAs<LabelElement>(QStringLiteral("lbl"))->setText(QStringLiteral("changed"));
    QCOMPARE(tpl.findElementAs<LabelElement>(QStringLiteral("lbl"))->text(), QStringLiteral("SITUAÇÃO {x} \\ \"q\""));
}

void TestReportTemplate::missingFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("empty");
    // An empty path is passed as is rather than joined to the folder, so the message ends right
    // after "File not found: ".
    QTest::newRow("empty path") << QString() << true;
    QTest::newRow("missing file") << QStringLiteral("nada.rtm") << false;
    QTest::newRow("missing folder") << QStringLiteral("sem/pasta.rtm") << false;
    // Points at the "sub" folder that missingFile creates, so a directory with the given name must
    // also count as not found.
    QTest::newRow("a folder, not a file") << QStringLiteral("sub") << false;
}

void TestReportTemplate::missingFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, empty);
    TempSuiteFolder folder;
    // Created before every row, though only the "a folder, not a file" row refers to it.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    const QString path = empty ? QString() : folder.file(relative);
    ReportTemplate tpl;
    tpl.setFileName(path);
    try {
        tpl.loadFromFile();
        QFAIL("no error raised");
    } catch (const ETemplateLoadError &e) {
        // The message is the fixed text followed by the exact path that was set, so joined folder
        // paths must appear unchanged.
        QCOMPARE(e.message(), QStringLiteral("File not found: ") + path);
    }
}

void TestReportTemplate::rejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Each reason is a fragment expected inside the Portuguese message, which is the engine's
    // language 0 and the one in force unless a test changes it.
    QTest::newRow("empty file") << QByteArray() << "não é um arquivo de modelo";
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4) << "não é um arquivo de modelo";
    QTest::newRow("another JSON") << QByteArray(R"({"a":1})") << "não é um arquivo de modelo";
    QTest::newRow("array root") << QByteArray("[1,2]") << "não é um arquivo de modelo";
    QTest::newRow("newer version") << QByteArray(R"({"format":"rtm-json","version":2})") << "versão mais nova";
    // A version of 1.5 is rejected for not being a whole number, before any comparison with the
    // newest supported version is reported.
    QTest::newRow("fractional version") << QByteArray(R"({"format":"rtm-json","version":1.5})") << "versão do formato";
    QTest::newRow("bands not a list") << minimal(R"({"kind":"detail"})") << "bands não é uma lista";
    QTest::newRow("unknown band") << minimal(R"([{"kind":"side"}])") << "valor desconhecido \"side\"";
    // Each band kind may appear at most once in a file.
    QTest::newRow("repeated band") << minimal(R"([{"kind":"detail"},{"kind":"detail"}])") << "repete a banda";
    // Band heights must lie in a bounded range, so both a huge value and a negative value fail
    // with the same reason.
    QTest::newRow("huge band") << minimal(R"([{"kind":"detail","heightMm":1e300}])") << "fora do intervalo";
    QTest::newRow("negative band") << minimal(R"([{"kind":"detail","heightMm":-1}])") << "fora do intervalo";
    QTest::newRow("unknown element") << minimal(
        R"([{"kind":"detail","elements":[{"type":"script","rectMm":[0,0,1,1]}]}])")
                                     << "tipo desconhecido \"script\"";
    QTest::newRow("element not an object") << minimal(R"([{"kind":"detail","elements":[7]}])") << "não é um objeto";
    QTest::newRow("rect too short") << minimal(R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1]}]}])")
                                    << "deve ter 4 números";
    // Missing-key messages name the full JSON path, indexes included, such as
    // bands[0].elements[0].rectMm.
    QTest::newRow("rect missing") << minimal(R"([{"kind":"detail","elements":[{"type":"label"}]}])")
                                  << "falta bands[0].elements[0].rectMm";
    QTest::newRow("negative width") << minimal(
        R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,-1,1]}]}])")
                                    << "tamanho negativo";
    QTest::newRow("text as number") << minimal(
        R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1,1],"text":5}]}])")
                                    << "text não é um texto";
    QTest::newRow("bad colour") << minimal(
        R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1,1],"color":"red"}]}])")
                                << "não é uma cor";
    // A font size of 0 pt is out of range, so sizes must be strictly positive.
    QTest::newRow("zero font") << minimal(
        R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1,1],"font":{"pt":0}}]}])")
                               << "fora do intervalo";
    QTest::newRow("line without end") << minimal(R"([{"kind":"detail","elements":[{"type":"line","fromMm":[0,0]}]}])")
                                      << "falta bands[0].elements[0].toMm";
    QTest::newRow("bad orientation") << QByteArray(
        R"({"format":"rtm-json","version":1,"page":{"orientation":"sideways"}})")
                                     << "orientation";
    QTest::newRow("negative margin") << QByteArray(
        R"({"format":"rtm-json","version":1,"page":{"marginsMm":[-1,0,0,0]}})")
                                     << "fora do intervalo";
    // 100000 opening brackets test that very deep nesting is reported as "not a template file"
    // like any other unparseable input.
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << "não é um arquivo de modelo";
    // 70000 characters in one text value is over the reader's per-string length limit.
    QTest::newRow("too long text") << minimal(
        R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1,1],"text":")" + QByteArray(70000, 'a')
        + "\"}]}]") << "longo demais";
    const QByteArray sound = minimal("[]");
    // Trailing spaces are valid JSON whitespace, so only the size can fail here; the padding makes
    // the total exactly MaxFileBytes + 1, one byte past the limit.
    QTest::newRow("past the size limit") << sound + QByteArray(TemplateReader::MaxFileBytes + 1 - sound.size(), ' ')
                                         << "grande demais";
}

void TestReportTemplate::rejectsBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TempSuiteFolder folder;
    const QString path = folder.write(QStringLiteral("bad.rtm"), content);
    try {
        // Reading directly through TemplateReader needs no ReportTemplate, so only the thrown
        // message is under test.
        TemplateReader::readFile(path);
        QFAIL("no error raised");
    } catch (const ETemplateLoadError &e) {
        // Every rejection begins with the same prefix naming the file, and the row's reason
        // follows it.
        QVERIFY2(e.message().startsWith(QStringLiteral("Modelo de relatório inválido \"%1\": ").arg(path)),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

void TestReportTemplate::messagesInTheEngineLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("pattern");
    // Language 0 gives Portuguese and 1 gives Spanish; the \d+ accepts any parse position, so the
    // test does not depend on where the JSON parser stops.
    QTest::newRow("pt, broken JSON")
        << 0 << QByteArray(R"({"a":[1,2)")
        << "^Modelo de relatório inválido \"%1\": não é um arquivo de modelo \\(JSON inválido na posição \\d+\\)\\.$";
    QTest::newRow("es, broken JSON") << 1 << QByteArray(R"({"a":[1,2)")
                                     << "^Modelo de informe no válido \"%1\": no es un archivo de modelo \\(JSON no "
                                        "válido en la posición \\d+\\)\\.$";
    QTest::newRow("es, bad colour")
        << 1 << minimal(R"([{"kind":"detail","elements":[{"type":"label","rectMm":[0,0,1,1],"color":"red"}]}])")
        << "^Modelo de informe no válido \"%1\": bands\\[0\\]\\.elements\\[0\\]\\.color no es un color\\.$";
}

// Qt's own wording (in whatever language its translations give) never mixes
// into the message: all of it is in the engine's language.
void TestReportTemplate::messagesInTheEngineLanguage()
{
    QFETCH(int, language);
    QFETCH(QByteArray, content);
    QFETCH(QString, pattern);
    TempSuiteFolder folder;
    const QString path = folder.write(QStringLiteral("bad.rtm"), content);
    EngineText::setLanguage(language);
    // The guard resets the language to 0 however the test leaves the function, including when
    // QFAIL returns early, so later tests still get Portuguese messages.
    const auto restore = qScopeGuard([] { EngineText::setLanguage(0); });
    try {
        TemplateReader::readFile(path);
        QFAIL("no error raised");
    } catch (const ETemplateLoadError &e) {
        // The path is escaped before it is put into the pattern, so characters such as dots or
        // separators in it match only themselves.
        const QRegularExpression re(pattern.arg(QRegularExpression::escape(path)));
        QVERIFY2(re.match(e.message()).hasMatch(), qPrintable(e.message()));
    }
}

void TestReportTemplate::failedLoadKeepsLayout()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = everyKind();
    // A lone "{" cannot parse, so loading fails after the template already holds the everyKind
    // layout.
    tpl.setFileName(folder.write(QStringLiteral("bad.rtm"), "{"));
    QVERIFY_THROWS_EXCEPTION(ETemplateLoadError, tpl.loadFromFile());
    // After the failed load the old elements remain and the file name is unchanged, so a bad file
    // never leaves a half-loaded template.
    QVERIFY(tpl.findElement(QStringLiteral("ppDBText24")));
    QCOMPARE(tpl.fileName(), folder.file(QStringLiteral("bad.rtm")));
}

void TestReportTemplate::unknownKeysIgnoredMissingKeysDefault()
{
    // Extra keys at the root, in bands and in elements ("extra", "future", "glow") must be
    // ignored, not rejected.
    const ReportTemplate tpl = TemplateReader::fromJson(
        R"({"format":"rtm-json","version":1,"extra":{"x":[1,2]},
            "bands":[{"kind":"detail","future":true,"elements":[{"type":"dataText","rectMm":[1,2,3,4],"name":"d","glow":9}]}]})",
        QStringLiteral("mem"));
    const auto *d = tpl.findElementAs<DataTextElement>(QStringLiteral("d"));
    QVERIFY(d);
    // Keys left out take defaults: a 10 pt font with the standard family, left alignment, a
    // transparent background, a default page setup and a band height of 0.
    QCOMPARE(d->font().family, QStringLiteral("Arial"));
    QCOMPARE(d->font().pointSize, 10.0);
    QCOMPARE(d->alignment(), TextAlignment::Left);
    QVERIFY(d->transparent());
    QCOMPARE(tpl.pageSetup(), PageSetup());
    QCOMPARE(tpl.band(BandKind::Detail)->heightMm(), 0.0);
}

void TestReportTemplate::fuzzedAndTruncatedFilesFailCleanly()
{
    // Starts from a valid file, so every mutation is close to real input and reaches deep into the
    // reader.
    const QByteArray good = TemplateWriter::toJson(everyKind());
    int loaded = 0, rejected = 0;
    // Only ETemplateLoadError is caught; any other exception would escape and fail the test, so
    // each attempt counts exactly once, as loaded or as rejected.
    auto attempt = [&](const QByteArray &bytes) {
        try {
            TemplateReader::fromJson(bytes, QStringLiteral("fuzz"));
            ++loaded;
        } catch (const ETemplateLoadError &) {
            ++rejected;
        }
    };
    // Truncations every 7 bytes, from the empty prefix at cut 0 up to just short of the full file.
    for (int cut = 0; cut < good.size(); cut += 7)
        attempt(good.left(cut));
    // A fixed seed makes the 3000 mutated inputs the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator rng(20240611);
    static const char interesting[] = "{}[]\":,-0123456789eE.tfn \\";
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        // Each round applies 1 to 4 edits to a fresh copy of the good file.
        const int edits = 1 + int(rng.bounded(4));
        for (int k = 0; k < edits; ++k) {
            const int at = int(rng.bounded(int(bytes.size())));
            switch (rng.bounded(3)) {
            // The "- 1" leaves out the string's terminating NUL, so only the listed JSON
            // punctuation, digits and letters are written.
            case 0: bytes[at] = interesting[rng.bounded(int(sizeof interesting) - 1)]; break;
            // Deletes 1 to 8 bytes starting at the chosen position.
            case 1: bytes.remove(at, 1 + int(rng.bounded(8))); break;
            // Inserts a copy of 1 to 16 bytes taken from elsewhere in the same buffer, which
            // duplicates valid-looking fragments; mid stops at the end if the span runs past it.
            default: bytes.insert(at, bytes.mid(int(rng.bounded(int(bytes.size()))), 1 + int(rng.bounded(16)))); break;
            }
        }
        attempt(bytes);
    }
    // At least one mutation must be rejected, or the fuzzing never reached the error paths.
    QVERIFY(rejected > 0);
    // The truncation loop runs ceil(size / 7) times, written as (size + 6) / 7; for example, size
    // 15 gives cuts 0, 7 and 14, which is 21 / 7 = 3 attempts.
    QVERIFY(loaded + rejected == 3000 + (good.size() + 6) / 7);
}

void TestReportTemplate::saveFailureRaises()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = everyKind();
    // None of the folders in this path exist, so the write cannot open the file.
    tpl.setFileName(folder.file(QStringLiteral("no/such/folder/x.rtm")));
    // A write failure raises EInOutError, not the load error type.
    QVERIFY_THROWS_EXCEPTION(EInOutError, tpl.saveToFile());
}

// The tests need no GUI, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_report_template.moc"
