/*
 * Exercises the main window's report features end to end. It covers the values the report host
 * answers for its header and detail pipelines, the status colours it sets record by record, the
 * built-in spreadsheet layout and the sample templates, and the menu and chart-window actions that
 * open designer, preview and print windows. Each test starts in init from a fresh main window over
 * a new temporary suite folder with default kept values, and cleanup tears these down. Tests fill
 * the main window's edits and results table, then either build a TForm5 host over the main
 * window's report source or trigger an action that builds one; afterwards Form5 must be null
 * again. Modal windows are answered by ModalDriver steps queued before the action, and PDF output
 * is checked through external command-line tools.
 */
#include "TestSupport.h"
#include "report_common/SampleReport.h"

#include "app/TForm1.h"
#include "chart/Tvissec.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "controls/TAlignEdit.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/ReportDesigner.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/Report.h"
#include "reports/ReportAction.h"
#include "reports/ReportFields.h"
#include "reports/SpreadsheetLayout.h"
#include "reports/TForm5.h"
#include "ui_TForm1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(QVariant)

namespace {

// The root comes from a compile-time definition, so the sample suite files are read from the
// source tree wherever the test binary runs.
const QString SourceDir = QStringLiteral(TARVELO_SOURCE_DIR);
const QString SuiteExamples = SourceDir + QStringLiteral("/examples/suite");

// Drives the modal windows an action opens: each step runs, from inside the
// window's own event loop, on the next modal window that shows and is not
// the one before it.
class ModalDriver
{
public:
    using Step = std::function<void(QWidget *)>;

    // Polling starts at construction, so a driver must exist before the call that opens the first
    // modal window; its steps then run from inside that call's own modal loop.
    explicit ModalDriver(std::deque<Step> steps) : m_steps(std::move(steps)) { arm(); }
    // The number of steps run so far; tests compare it with the windows they expect, and a smaller
    // count means an expected window never opened.
    int ran() const { return m_ran; }

private:
    // A fresh single shot each time: a repeating timer would not fire again
    // while a step runs a nested modal loop.
    void arm()
    {
        // Bound to m_context, so once the driver is destroyed any pending shot is dropped and
        // never calls back into a freed driver.
        QTimer::singleShot(5, &m_context, [this] { poll(); });
    }

    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // Re-armed before the step runs: a step that opens another modal window, such as a print
        // dialog from a preview, blocks inside step(), and the next step still needs a poll to
        // fire from that inner loop.
        arm();
        // Nothing happens when no modal window is up, when the window a step already ran on is
        // still showing, or when every step has run; polling goes on regardless until the driver
        // is destroyed.
        if (!w || w == m_last || m_steps.empty())
            return;
        m_last = w;
        // The step leaves the queue before it runs, so a nested poll during it takes the next
        // step, not this one again.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_ran;
        step(w);
    }

    // Steps not yet run, in the order their windows are expected to show.
    std::deque<Step> m_steps;
    // Holds no children; it only ties the timer callbacks to the driver's lifetime.
    QObject m_context;
    // The window the last step ran on, compared by address only and never dereferenced.
    QWidget *m_last = nullptr;
    int m_ran = 0;
};

// Runs pdftotext with -layout, so table columns stay on their lines, and "-" so the text goes to
// standard output; whatever was written within sixty seconds is returned, and an empty string when
// the tool is missing or fails, so the text checks then fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's report. For a line such as "Pages:          1" the capture
// gives 1, and -1 comes back when no such line appears, as when the file or the tool is missing.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The prepared texts of an element, page after page, with their colours.
QList<std::pair<QString, QColor>> textsOf(const report::PreparedReport &prepared, const QString &elementName)
{
    QList<std::pair<QString, QColor>> out;
    // Pages come in order and primitives in their page order, so for a detail element the list
    // runs record by record; only text primitives are taken.
    for (const report::PreparedPage &page : sample::pagesOf(prepared))
        for (const report::PreparedPrimitive &p : page.primitives)
            if (p.elementName == elementName && p.kind == report::PreparedPrimitive::Kind::Text)
                out.append({p.text, p.color});
    return out;
}

// Counts laid-out detail records over all pages, one per filled rectangle.
int detailRows(const report::PreparedReport &prepared)
{
    // The detail band's box is the one filled shape of the layout.
    int rows = 0;
    for (const report::PreparedPage &page : sample::pagesOf(prepared))
        for (const report::PreparedPrimitive &p : page.primitives)
            if (p.kind == report::PreparedPrimitive::Kind::Rectangle && !p.transparent)
                ++rows;
    return rows;
}

// Expected status colours: green for a status of exactly "OK", red for anything else, as
// statusColour_data spells out.
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

} // namespace

// Qt Test calls init before and cleanup after each private slot, so no test sees another's main
// window, suite folder or kept values.
class TestReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSuiteFolder> m_suite;
    // The main window under test; its edits, results table and actions feed every report built
    // here.
    std::unique_ptr<TForm1> m_main;

    // Hands a chart window its "Imprimir Gráfico" as the main window's chart
    // button does.
    void openedLikeTheMainWindow(Tvissec &chart)
    {
        // The callback reads the main window's report source when the chart button is clicked, not
        // when the chart window is set up.
        chart.setChartReportPreview([this](QWidget *w) { previewChartReport(m_main->reportSource(), w); });
    }

    // Copies the sample suite folder's templates and settings into the
    // temporary suite folder and loads the settings as the main window does.
    void useSampleSettings()
    {
        // The suite folder is new for each test, so no older copy stands in the way of these.
        for (const char *name : {"lumbrastel.ini", "planilha-deformacao.rtm", "grafico-deformacao.rtm"})
            QFile::copy(SuiteExamples + QLatin1Char('/') + QLatin1String(name), m_suite->file(QLatin1String(name)));
        // Loaded only after the copies exist, since the settings file is one of them.
        m_main->LoadSettings();
    }

    // Reads the sample suite's comparison through the main window's readers:
    // eleven paired points (P07 was not surveyed), graded against 0.025 m.
    void readSampleComparison()
    {
        // Each file dialog the readers open takes the next queued answer, so each answer is queued
        // just before the click that opens its dialog.
        ScriptedDialogs dialogs;
        dialogs.fileAnswers.push_back({true, SuiteExamples + QStringLiteral("/ponte-referencia.coo"), 1});
        m_main->Button1Click();
        dialogs.fileAnswers.push_back({true, SuiteExamples + QStringLiteral("/ponte-levantamento.coo"), 1});
        m_main->Button2Click();
        // Twelve rows: row 0 holds no record (see recordNReadsRowNPlusOne), and the other eleven
        // hold the paired points.
        QCOMPARE(m_main->table().rowCount(), 12);
    }

    // Gives every header source the value headerFieldValue_data expects: untrimmed client text,
    // one tolerance with a dot, one empty and one with a comma, which stays text because init
    // makes the dot the decimal separator.
    void setHeaderSources()
    {
        kept().companyName = QStringLiteral("Topografia Exemplo Ltda.");
        m_main->Edit6()->setText(QStringLiteral(" Prefeitura Municipal "));
        m_main->Edit7()->setText(QStringLiteral("Ponte do Ribeirão"));
        m_main->Edit8()->setText(QStringLiteral("Pilares 1 a 12"));
        m_main->Edit1()->setText(QStringLiteral("/levantamentos/ponte-referencia.coo"));
        m_main->Edit2()->setText(QStringLiteral("/levantamentos/ponte-levantamento.coo"));
        m_main->edit3()->setText(QStringLiteral("0.0250"));
        m_main->edit4()->setText(QString());
        m_main->edit5()->setText(QStringLiteral("0,0250"));
    }

private Q_SLOTS:
    void init()
    {
        // The number conversion tests rely on a dot separator; "0,0250" stays text only because of
        // it.
        rtl::setDecimalSeparator('.');
        kept() = KeptValues{};
        m_suite = std::make_unique<TempSuiteFolder>();
        // Written before the main window exists, so anything the window reads from the suite
        // folder while it is built is already in place.
        m_suite->write(QStringLiteral("brelok.ini"), "x\r\nEmpresa\r\n");
        m_main = std::make_unique<TForm1>();
        // Cleared after construction so that whatever the new window put there does not reach the
        // header tests, which set the company themselves.
        kept().companyName.clear();
    }
    void cleanup()
    {
        // Torn down in the reverse of init's order.
        m_main.reset();
        m_suite.reset();
    }

    // ---- field values -------------------------------------------------

    void headerFieldValue_data()
    {
        // Expected values carry their type, and the test compares type ids, so a double where text
        // is expected fails even when both print alike.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("company") << "$Empresa" << QVariant(QStringLiteral("Topografia Exemplo Ltda."));
        // Blanks are kept: the value is the edit's text as typed.
        QTest::newRow("client untrimmed") << "$Cliente" << QVariant(QStringLiteral(" Prefeitura Municipal "));
        QTest::newRow("work") << "$Obra" << QVariant(QStringLiteral("Ponte do Ribeirão"));
        QTest::newRow("stretch") << "$Trecho" << QVariant(QStringLiteral("Pilares 1 a 12"));
        // Empty until a deformation file is chosen; deformationFileNameOnceChosen covers the
        // chosen case.
        QTest::newRow("no deformation file yet") << "$Arquivo deformação" << QVariant(QString(""));
        QTest::newRow("reference file") << "$Arquivo de Referência"
                                        << QVariant(QStringLiteral("/levantamentos/ponte-referencia.coo"));
        QTest::newRow("survey file") << "$Arquivo de Levantamento"
                                     << QVariant(QStringLiteral("/levantamentos/ponte-levantamento.coo"));
        // edit3 holds "0.0250", which converts to the double 0.025.
        QTest::newRow("tolerance converts") << "$Tolerância X" << QVariant(0.025);
        QTest::newRow("empty tolerance is empty text") << "$Tolerância Y" << QVariant(QString(""));
        QTest::newRow("comma tolerance stays text") << "$Tolerância Z" << QVariant(QStringLiteral("0,0250"));
        QTest::newRow("unknown name") << "$Desconhecido" << QVariant(QString(""));
        // Names match exactly, so a lower-case first letter finds nothing.
        QTest::newRow("case matters") << "$cliente" << QVariant(QString(""));
        // "$Outro campoX" has X as its 13th character, as "$Tolerância X" does, yet the name is
        // unknown and answers empty text.
        QTest::newRow("unknown with X at 13") << "$Outro campoX" << QVariant(QString(""));
        // The header pipeline does not answer detail names.
        QTest::newRow("detail name in header") << "$Ponto" << QVariant(QString(""));
    }
    void headerFieldValue()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        setHeaderSources();
        TForm5 host(m_main->reportSource());
        const QVariant value = host.CabecalhoGetFieldValue(field);
        QCOMPARE(value.typeId(), expected.typeId());
        // A null variant passes only where empty text is expected.
        QVERIFY(!value.isNull() || expected.toString().isEmpty());
        QCOMPARE(value, expected);
    }

    void deformationFileNameOnceChosen()
    {
        kept().currentDeformationFile = QStringLiteral("/obras/ponte.dff");
        TForm5 host(m_main->reportSource());
        QCOMPARE(host.CabecalhoGetFieldValue(QStringLiteral("$Arquivo deformação")),
                 QVariant(QStringLiteral("/obras/ponte.dff")));
    }

    void detailFieldValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("point") << "$Ponto" << QVariant(QStringLiteral("P01"));
        // The cell holds "350203.750"; the text converts to this double.
        QTest::newRow("X0") << "$X Projeto" << QVariant(350203.75);
        QTest::newRow("Y0") << "$Y Projeto" << QVariant(7400112.5);
        // A "0" cell converts to 0.0, not to empty text; blanking zeros is left to the layout's
        // texts.
        QTest::newRow("Z0 zero") << "$Z Projeto" << QVariant(0.0);
        QTest::newRow("reference description") << "$Descrição Projeto" << QVariant(QStringLiteral("Pilar ponte"));
        QTest::newRow("empty X1 is empty text") << "$X Levantamento" << QVariant(QString(""));
        // A comma is not the decimal separator here, so the text is handed over as it stands.
        QTest::newRow("Y1 not a number") << "$Y Levantamento" << QVariant(QStringLiteral("7400112,502"));
        QTest::newRow("Z1") << "$Z Levantamento" << QVariant(801.347);
        QTest::newRow("survey description") << "$Descrição Levantamento" << QVariant(QStringLiteral("Leitura 2"));
        QTest::newRow("DX") << "$DX" << QVariant(0.002);
        QTest::newRow("DY negative") << "$DY" << QVariant(-0.031);
        QTest::newRow("DZ blank") << "$DZ" << QVariant(QString(""));
        QTest::newRow("status X") << "$Situação X" << QVariant(QStringLiteral("OK"));
        QTest::newRow("status Y") << "$Situação Y" << QVariant(QStringLiteral("REPROVADO"));
        QTest::newRow("status Z empty") << "$Situação Z" << QVariant(QString(""));
        // No table column feeds the picture field, so its value request gives empty text.
        QTest::newRow("picture field has no value") << "$Gráfico Deformação" << QVariant(QString(""));
        QTest::newRow("unknown") << "$DW" << QVariant(QString(""));
        // The detail pipeline does not answer header names.
        QTest::newRow("header name in detail") << "$Tolerância X" << QVariant(QString(""));
    }
    void detailFieldValue()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        ResultsTable &t = m_main->table();
        // One record in table column order: point, three reference values and description, three
        // survey values and description, three differences, then three statuses; row 1 of the
        // table is record 0.
        const char *row1[15] = {"P01",         "350203.750",  "7400112.500",
                                "0",           "Pilar ponte", "",
                                "7400112,502", "801.347",     "Leitura 2",
                                "0.00200",     "-0.03100",    "",
                                "OK",          "REPROVADO",   ""};
        for (int c = 0; c < 15; ++c)
            t.setCellText(c, 1, QString::fromUtf8(row1[c]));
        TForm5 host(m_main->reportSource());
        host.Detalhes().setCurrentIndex(0);
        const QVariant value = host.DetalhesGetFieldValue(field);
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    // A text the run time reads as a number too large for a double cannot be
    // handed over as one: it goes as its text, never as infinity.
    void numberBeyondDoubleRangeStaysText()
    {
        // edit3 feeds "$Tolerância X"; 1e400 lies beyond the largest double, about 1.8e308.
        m_main->edit3()->setText(QStringLiteral("1e400"));
        // Column 9 feeds $DX and column 10 feeds $DY, as in detailFieldValue.
        m_main->table().setCellText(9, 1, QStringLiteral("-1E400"));
        m_main->table().setCellText(10, 1, QStringLiteral("1e308"));
        TForm5 host(m_main->reportSource());
        host.Detalhes().setCurrentIndex(0);
        QCOMPARE(host.CabecalhoGetFieldValue(QStringLiteral("$Tolerância X")), QVariant(QStringLiteral("1e400")));
        QCOMPARE(host.DetalhesGetFieldValue(QStringLiteral("$DX")), QVariant(QStringLiteral("-1E400")));
        // 1e308 is still within range, so it converts to a double.
        QCOMPARE(host.DetalhesGetFieldValue(QStringLiteral("$DY")), QVariant(1e308));
    }

    // The conversion tests pick out exactly the fields declared as numbers.
    void numericNamesAreTheDoubleFields()
    {
        TForm5 host(m_main->reportSource());
        // Each pipeline's fields are checked against that pipeline's own name test, so a declared
        // field type and the conversion cannot drift apart.
        for (report::Pipeline *p : {&host.Cabecalho(), &host.Detalhes()})
            for (const report::PipelineField &f : p->fields()) {
                const bool numeric = p == &host.Cabecalho() ? ReportFields::isHeaderNumber(f.name)
                                                            : ReportFields::isDetailNumber(f.name);
                QCOMPARE(numeric, f.dataType == report::FieldDataType::Double);
            }
        QCOMPARE(host.Cabecalho().fields().size(), size_t(10));
        QCOMPARE(host.Detalhes().fields().size(), size_t(16));
        // The sixteenth detail field is the picture, not a double.
        QCOMPARE(host.Detalhes().fields().back().dataType, report::FieldDataType::Graphic);
        // Characters, not bytes: the accented letter counts once.
        QVERIFY(ReportFields::isHeaderNumber(QStringLiteral("$Tolerância X")));
        QVERIFY(!ReportFields::isHeaderNumber(QStringLiteral("$Tolerânci X"))); // X is the 13th byte
        // X is the third character here and the fourth byte.
        QVERIFY(ReportFields::isDetailNumber(QStringLiteral("$ÃX")));
        // A character outside the basic plane (two UTF-16 units) counts once too.
        QVERIFY(ReportFields::isDetailNumber(QString::fromUtf8("$\U0001D400X")));
        // One more letter makes X the fourth character, and the name is no longer numeric.
        QVERIFY(!ReportFields::isDetailNumber(QString::fromUtf8("$\U0001D400aX")));
    }

    void recordNReadsRowNPlusOne()
    {
        ResultsTable &t = m_main->table();
        // Rows 1 to 3 get P1 to P3; row 0 is left alone.
        for (int r = 1; r <= 3; ++r)
            t.setCellText(0, r, QStringLiteral("P%1").arg(r));
        TForm5 host(m_main->reportSource());
        // The initial table has four rows, so there are three detail records whatever they hold;
        // the header pipeline has one.
        QCOMPARE(host.Detalhes().recordCount(), 3);
        QCOMPARE(host.Cabecalho().recordCount(), 1);
        for (int k = 0; k < 3; ++k) {
            // Record k reads row k + 1, so record 0 gives P1.
            host.Detalhes().setCurrentIndex(k);
            QCOMPARE(host.DetalhesGetFieldValue(QStringLiteral("$Ponto")).toString(), QStringLiteral("P%1").arg(k + 1));
        }
    }

    // ---- status colours -------------------------------------------------

    void statusColour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("OK") << "OK" << Green;
        QTest::newRow("REPROVADO") << "REPROVADO" << Red;
        // Only exactly "OK" is green: empty text, lower case, a leading blank and any other word
        // all give red.
        QTest::newRow("empty") << "" << Red;
        QTest::newRow("lower case") << "ok" << Red;
        QTest::newRow("blank before") << " OK" << Red;
        QTest::newRow("translated") << "RECHAZADO" << Red;
    }
    void statusColour()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        TForm5 host(m_main->reportSource());
        // The status texts of the X, Y and Z columns, found by element name in the host's layout.
        report::DataTextElement *texts[3] = {host.ppDBText24(), host.ppDBText25(), host.ppDBText26()};
        const char *fields[3] = {"$Situação X", "$Situação Y", "$Situação Z"};
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY(texts[axis]);
            // Status columns are 12 to 14; row 1 is record 0.
            m_main->table().setCellText(12 + axis, 1, status);
            // Start from the other colour so the request must set it.
            texts[axis]->setColor(colour == Green ? Red : Green);
            // The value request itself sets the element's colour; nothing else runs between it and
            // the colour check.
            QCOMPARE(host.DetalhesGetFieldValue(QString::fromUtf8(fields[axis])), QVariant(status));
            QCOMPARE(texts[axis]->color(), colour);
        }
    }

    void statusColoursPerRecordInLaidOutReport()
    {
        ResultsTable &t = m_main->table();
        // The second record's Z status is lower case and must come out red.
        const char *statuses[3][3] = {{"OK", "REPROVADO", "OK"}, {"REPROVADO", "OK", "ok"}, {"OK", "OK", "REPROVADO"}};
        for (int r = 1; r <= 3; ++r)
            for (int axis = 0; axis < 3; ++axis)
                t.setCellText(12 + axis, r, QString::fromUtf8(statuses[r - 1][axis]));
        TForm5 host(m_main->reportSource());
        // Preparing asks for each record's values in turn, so each laid-out text must keep the
        // colour set for its own record, not the colour of the last record.
        const report::PreparedReport prepared = host.r1()->prepare();
        const char *names[3] = {"ppDBText24", "ppDBText25", "ppDBText26"};
        for (int axis = 0; axis < 3; ++axis) {
            const auto texts = textsOf(prepared, QString::fromLatin1(names[axis]));
            QCOMPARE(texts.size(), 3);
            for (int r = 0; r < 3; ++r) {
                const QString s = QString::fromUtf8(statuses[r][axis]);
                QCOMPARE(texts[r].first, s);
                QCOMPARE(texts[r].second, s == QLatin1String("OK") ? Green : Red);
            }
        }
    }

    void layoutWithoutStatusTextsStillAnswers()
    {
        TForm5 host(m_main->reportSource());
        report::ReportTemplate &tpl = host.r1()->reportTemplate();
        for (const char *name : {"ppDBText24", "ppDBText25", "ppDBText26"})
            tpl.findElement(QString::fromLatin1(name))->setName(QStringLiteral("outro_%1").arg(QLatin1String(name)));
        m_main->table().setCellText(12, 1, QStringLiteral("OK"));
        // The host finds no X status text, yet it still answers the value; there is just no text
        // to recolour.
        QVERIFY(!host.ppDBText24());
        QCOMPARE(host.DetalhesGetFieldValue(QStringLiteral("$Situação X")), QVariant(QStringLiteral("OK")));
    }

    // ---- record counts and the chart picture ------------------------------

    void initialTableGivesThreeEmptyRecords()
    {
        TForm5 host(m_main->reportSource());
        QCOMPARE(m_main->table().rowCount(), 4);
        QCOMPARE(host.Detalhes().recordCount(), 3);
        const report::PreparedReport prepared = host.r1()->prepare();
        QCOMPARE(prepared.pageCount(), 1);
        // Three filled boxes, one per empty record.
        QCOMPARE(detailRows(prepared), 3);
        // Empty cells give no text primitives for these elements.
        for (const char *name : {"ppDBText11", "ppDBText12", "ppDBText20", "ppDBText24"})
            QVERIFY(textsOf(prepared, QString::fromLatin1(name)).isEmpty());
    }

    void pictureField()
    {
        readSampleComparison();
        TForm5 host(m_main->reportSource());
        const QString field = QStringLiteral("$Gráfico Deformação");
        // With no chart window open, the picture is null.
        QVERIFY(host.DetalhesGetFieldAsPicture(field).isNull());
        {
            // The chart window lives only in this block; the last check below runs after it is
            // destroyed.
            Tvissec chart(m_main->table(), m_main.get());
            chart.show();
            // Drawn first, so the chart has a picture to hand over.
            chart.DrawChart();
            QVERIFY(!chart.picture().isNull());
            const QImage picture = host.DetalhesGetFieldAsPicture(field);
            QCOMPARE(picture, chart.picture());
            // Handed by reference: the very pixels the chart window keeps.
            QCOMPARE(picture.constBits(), chart.picture().constBits());
            // The name must match with its accents; a plain-letter spelling finds nothing.
            QVERIFY(host.DetalhesGetFieldAsPicture(QStringLiteral("$Grafico Deformacao")).isNull());
            QVERIFY(host.DetalhesGetFieldAsPicture(QStringLiteral("$Ponto")).isNull());
        }
        // Once the chart window is gone the field is null again, so the host does not keep its own
        // copy.
        QVERIFY(host.DetalhesGetFieldAsPicture(field).isNull());
    }

    // ---- the report host's settings ------------------------------------

    void hostSettings()
    {
        TForm5 host(m_main->reportSource());
        // The host builds the report but is never shown itself.
        QVERIFY(!host.isVisible());
        const report::PageSetup &page = host.r1()->reportTemplate().pageSetup();
        QCOMPARE(page.paperName, QStringLiteral("A4"));
        QCOMPARE(page.orientation, QPageLayout::Landscape);
        // A4 in landscape gives 297 by 210 mm; the height is the 210 that
        // pageCountFollowsRows_data starts from.
        QCOMPARE(page.pageSizeMm(), QSizeF(297, 210));
        QCOMPARE(page.marginsMm, QMarginsF(6.35, 6.35, 6.35, 6.35));
        QCOMPARE(page.documentName, QStringLiteral("Relatório de Nivelamento"));
        QVERIFY(page.twoPass);
        QVERIFY(host.r1()->allowPrintToFile());
        QVERIFY(host.r1()->allowPrintToArchive());
        QCOMPARE(host.ppDesigner1().Caption, QStringLiteral("Sistema Tarvelo"));
        QCOMPARE(host.ppDesigner1().Geometry, QRect(100, 50, 600, 400));
        QCOMPARE(host.ppDesigner1().Report(), host.r1());
        // While a host lives, Form5 points at it; the action tests check that Form5 is null again
        // once their host is gone.
        QCOMPARE(Form5, &host);
    }

    void builtInLayout()
    {
        const report::ReportTemplate tpl = SpreadsheetLayout::build();
        // These heights set how many detail rows fit on a page; pageCountFollowsRows_data works
        // the count out from them.
        QCOMPARE(tpl.band(report::BandKind::Header)->heightMm(), 60.325);
        QCOMPARE(tpl.band(report::BandKind::Detail)->heightMm(), 3.969);
        QCOMPARE(tpl.band(report::BandKind::Footer)->heightMm(), 17.463);
        QCOMPARE(tpl.band(report::BandKind::Detail)->pipelineName(), QStringLiteral("Detalhes"));

        // Sixteen detail texts, left to right, each inside its column.
        QList<const report::DataTextElement *> texts;
        for (const auto &e : tpl.band(report::BandKind::Detail)->elements())
            if (auto *t = dynamic_cast<const report::DataTextElement *>(e.get()))
                texts.append(t);
        QCOMPARE(texts.size(), 16);
        // The sixteenth text repeats the point field.
        const char *fields[16] = {"$Ponto",
                                  "$X Projeto",
                                  "$Y Projeto",
                                  "$Z Projeto",
                                  "$Descrição Projeto",
                                  "$X Levantamento",
                                  "$Y Levantamento",
                                  "$Z Levantamento",
                                  "$Descrição Levantamento",
                                  "$DX",
                                  "$DY",
                                  "$DZ",
                                  "$Situação X",
                                  "$Situação Y",
                                  "$Situação Z",
                                  "$Ponto"};
        const QColor teal(0, 128, 128), blue(0, 0, 255);
        for (int c = 0; c < 16; ++c) {
            const report::DataTextElement &t = *texts[c];
            QCOMPARE(t.fieldName(), QString::fromUtf8(fields[c]));
            // ColumnBoundariesMm has one more entry than there are texts: column c runs from entry
            // c to entry c + 1.
            QVERIFY(t.rectMm().left() >= SpreadsheetLayout::ColumnBoundariesMm[c]);
            QVERIFY(t.rectMm().right() <= SpreadsheetLayout::ColumnBoundariesMm[c + 1]);
            QCOMPARE(t.alignment(), report::TextAlignment::Center);
            QCOMPARE(t.font().family, QStringLiteral("Arial Narrow"));
            // The numeric fields get the thousands format, so 350203.75 prints as 350,203.750, as
            // the PDF test expects.
            const bool numeric = (c >= 1 && c <= 3) || (c >= 5 && c <= 7) || (c >= 9 && c <= 11);
            QCOMPARE(t.displayFormat(), numeric ? QStringLiteral("#,0.000;-#,0.000") : QString());
            // Only the first three columns blank a zero value.
            QCOMPARE(t.blankWhenZero(), c <= 2);
            const QColor expected = c >= 12 && c <= 14  ? Red
                                    : c >= 9 && c <= 11 ? blue
                                    : c >= 5 && c <= 8  ? teal
                                                        : QColor(Qt::black);
            QCOMPARE(t.color(), expected);
        }
        // The status texts carry the names the host looks them up by.
        QCOMPARE(texts[12]->name(), QStringLiteral("ppDBText24"));
        QCOMPARE(texts[13]->name(), QStringLiteral("ppDBText25"));
        QCOMPARE(texts[14]->name(), QStringLiteral("ppDBText26"));

        // Element names are unique: the host finds the status texts by name.
        QSet<QString> names;
        int elements = 0;
        for (report::Band *b : tpl.bands())
            for (const auto &e : b->elements()) {
                names.insert(e->name());
                ++elements;
            }
        // Equal counts mean no name was seen twice.
        QCOMPARE(names.size(), elements);
    }

    void examplesAreMadeFromTheBuiltInLayout()
    {
        QFile spreadsheet(SuiteExamples + QStringLiteral("/planilha-deformacao.rtm"));
        QVERIFY(spreadsheet.open(QIODevice::ReadOnly));
        // Byte for byte, the sample template must be the serialized built-in layout, so a layout
        // change needs the sample file written again.
        QCOMPARE(spreadsheet.readAll(), report::TemplateWriter::toJson(SpreadsheetLayout::build()));

        const report::ReportTemplate chart =
            report::TemplateReader::readFile(SuiteExamples + QStringLiteral("/grafico-deformacao.rtm"));
        const report::Band *detail = chart.band(report::BandKind::Detail);
        QVERIFY(detail);
        QCOMPARE(detail->pipelineName(), QStringLiteral("Detalhes"));
        // The chart template's detail band holds the picture and nothing else.
        QCOMPARE(detail->elementCount(), 1);
        auto *picture = dynamic_cast<const report::PictureElement *>(detail->elementAt(0));
        QVERIFY(picture);
        QCOMPARE(picture->fieldName(), QStringLiteral("$Gráfico Deformação"));
        QSet<QString> headerFields;
        for (const auto &e : chart.band(report::BandKind::Header)->elements())
            if (auto *t = dynamic_cast<const report::DataTextElement *>(e.get()))
                headerFields.insert(t->fieldName());
        // Every header field the host answers appears in the chart template's header as well.
        for (const QString &name : ReportFields::headerFieldNames())
            QVERIFY2(headerFields.contains(name), qPrintable(name));
    }

    // ---- the report actions ---------------------------------------------

    void missingTemplateReachesErrorReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("spreadsheet");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("/nao/existe/modelo.rtm");
        // The flag says which kept path the action reads: the spreadsheet template for every
        // action here but the chart one.
        for (auto [action, spreadsheet] : {std::pair{"Planilha1", true}, std::pair{"GrficodeDeformao1", false},
                                           std::pair{"VisualizarImpresso1", true}, std::pair{"Imprimir1", true}}) {
            // An empty path gives a message that ends in the colon and blank.
            QTest::addRow("%s, no path", action)
                << action << spreadsheet << QString() << QStringLiteral("File not found: ");
            QTest::addRow("%s, missing file", action)
                << action << spreadsheet << missing << QStringLiteral("File not found: ") + missing;
        }
    }
    void missingTemplateReachesErrorReport()
    {
        QFETCH(QString, action);
        QFETCH(bool, spreadsheet);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The other path names a good template: only the right one is used.
        const QString good = m_suite->file(QStringLiteral("bom.rtm"));
        report::TemplateWriter::writeFile(SpreadsheetLayout::build(), good);
        // The path under test goes to the slot the action reads, and the good template goes to the
        // other, so a wrongly chosen path would load and open a window.
        kept().spreadsheetTemplatePath = spreadsheet ? path : good;
        kept().chartTemplatePath = spreadsheet ? good : path;
        ErrorRecorder errors;
        // Closes any window that shows; ran() staying at 0 proves that none did.
        ModalDriver modal({[](QWidget *w) { w->close(); }});
        m_main->findChild<QAction *>(action)->trigger();
        QCOMPARE(modal.ran(), 0);
        QCOMPARE(errors.entries.size(), 1);
        // Exactly one error, of the template load class, and no dialog.
        QCOMPARE(errors.entries[0].className, QStringLiteral("ETemplateLoadError"));
        QCOMPARE(errors.entries[0].message, message);
        // The host is gone once the failed action returns.
        QCOMPARE(Form5, nullptr);
    }

    void chartWindowActionIsSilent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no path") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nao/existe/grafico.rtm");
        QTest::newRow("not a template") << QStringLiteral("lixo.rtm");
    }
    void chartWindowActionIsSilent()
    {
        QFETCH(QString, path);
        // Absolute and empty paths are used as given; a relative name is written into the suite
        // folder as a file that holds no template.
        kept().chartTemplatePath =
            path.isEmpty() || path.startsWith(QLatin1Char('/')) ? path : m_suite->write(path, "not json");
        readSampleComparison();
        ErrorRecorder errors;
        Tvissec chart(m_main->table(), m_main.get());
        openedLikeTheMainWindow(chart);
        chart.show();
        ModalDriver modal({[](QWidget *w) { w->close(); }});
        // The chart window's Button1 starts the preview through the callback set above.
        chart.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QCOMPARE(modal.ran(), 0);
        QVERIFY(errors.entries.isEmpty());
        // The failure closes nothing: the chart window stays open.
        QVERIFY(chart.isVisible());
        QCOMPARE(Form5, nullptr);
    }

    void chartWindowPreviewsOneRecordWithThePicture()
    {
        readSampleComparison();
        m_main->Edit7()->setText(QStringLiteral("Ponte do Ribeirão"));
        // Settings load after the comparison is read and the edit is set.
        useSampleSettings();
        Tvissec chart(m_main->table(), m_main.get());
        openedLikeTheMainWindow(chart);
        chart.show();
        // Drawn before the click so the record has a picture.
        chart.DrawChart();
        ErrorRecorder errors;
        int records = -1;
        report::PreparedReport prepared;
        std::vector<report::PreparedPage> pages;
        const uchar *chartBits = nullptr;
        ModalDriver modal({[&](QWidget *w) {
            QVERIFY(qobject_cast<report::PreviewWindow *>(w));
            // The host the button built is reachable through Form5 only while its preview is open.
            records = Form5->Detalhes().recordCount();
            // Kept whole: the host and its pipelines go with the preview.
            pages = sample::pagesOf(Form5->r1()->prepare());
            prepared = report::PreparedReport(Form5->r1()->reportTemplate().pageSetup(), pages);
            // Taken while the chart window still shows, for the shared-pixels check below.
            chartBits = chart.picture().constBits();
            w->close();
        }});
        chart.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QCOMPARE(modal.ran(), 1);
        QVERIFY(errors.entries.isEmpty());
        // The chart preview holds one record, not the eleven points of the table.
        QCOMPARE(records, 1);
        QCOMPARE(prepared.pageCount(), 1);
        int pictures = 0;
        for (const report::PreparedPrimitive &p : pages.front().primitives)
            if (p.kind == report::PreparedPrimitive::Kind::Picture && p.picture.constBits() == chartBits)
                ++pictures;
        QCOMPARE(pictures, 1);
        // The render is saved for looking at by hand; the check is only that saving succeeds.
        QVERIFY(
            report::PagePainter::render(prepared, 0, 100).save(testOutputDir() + QStringLiteral("/reports-chart.png")));
        // The header fields come from the main window, as in the spreadsheet.
        QCOMPARE(textsOf(prepared, QStringLiteral("ppDBText3")).value(0).first, QStringLiteral("Ponte do Ribeirão"));
        QCOMPARE(Form5, nullptr);
    }

    void designerActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("spreadsheet") << "Planilha1"
                                     << "planilha-deformacao.rtm";
        QTest::newRow("chart") << "GrficodeDeformao1"
                               << "grafico-deformacao.rtm";
    }
    void designerActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        readSampleComparison();
        useSampleSettings();
        ErrorRecorder errors;
        ModalDriver modal({[&](QWidget *w) {
            // Caption and size come from the host's designer settings checked in hostSettings.
            QCOMPARE(w->windowTitle(), QStringLiteral("Sistema Tarvelo"));
            QCOMPARE(w->size(), QSize(600, 400));
            QVERIFY(Form5);
            // One record per table row after row 0.
            QCOMPARE(Form5->Detalhes().recordCount(), m_main->table().rowCount() - 1);
            // The kept path names another folder (see sampleSettingsPointAtTheSampleTemplates),
            // yet the template is read from the suite folder under the same file name.
            QCOMPARE(Form5->r1()->reportTemplate().fileName(), m_suite->path() + QLatin1Char('/') + file);
            // No chart window can be open while the main window's menu is used.
            QVERIFY(Form5->DetalhesGetFieldAsPicture(QStringLiteral("$Gráfico Deformação")).isNull());
            // The grab is saved for looking at by hand.
            w->grab().save(testOutputDir() + QStringLiteral("/reports-designer-") + QFileInfo(file).baseName()
                           + QStringLiteral(".png"));
            w->close();
        }});
        m_main->findChild<QAction *>(action)->trigger();
        QCOMPARE(modal.ran(), 1);
        QVERIFY(errors.entries.isEmpty());
        QCOMPARE(Form5, nullptr);
    }

    // Every action loads its template file again: a change saved from the
    // designer reaches the next preview, a change not saved is gone.
    void eachActionLoadsItsTemplateAfresh()
    {
        const QString path = m_suite->file(QStringLiteral("modelo.rtm"));
        report::TemplateWriter::writeFile(SpreadsheetLayout::build(), path);
        kept().spreadsheetTemplatePath = path;
        // The title is the first bold label in the header band.
        auto title = [](report::ReportTemplate &tpl) -> report::LabelElement * {
            for (const auto &e : tpl.band(report::BandKind::Header)->elements())
                if (auto *l = dynamic_cast<report::LabelElement *>(e.get()); l && l->font().bold)
                    return l;
            return nullptr;
        };
        QStringList titles;
        // Reads the loaded title, then removes the header band from that loaded template; if the
        // template were kept between actions, the next preview would have no title to find.
        auto lookAndSpoil = [&](QWidget *w) {
            titles.append(title(Form5->r1()->reportTemplate())->text());
            Form5->r1()->reportTemplate().removeBand(report::BandKind::Header);
            w->close();
        };
        // Edits the title in the designer's document and saves it to the template file.
        auto designAndSave = [&](QWidget *w) {
            auto *designer = qobject_cast<report::ReportDesigner *>(w);
            QVERIFY(designer);
            designer->document().edit(QStringLiteral("Título"), [&](report::ReportTemplate &tpl) {
                title(tpl)->setText(QStringLiteral("PLANILHA REVISADA"));
            });
            QVERIFY(designer->save());
            w->close();
        };
        ErrorRecorder errors;
        {
            // Each driver lives for one action, so its steps cannot run on a later action's
            // window.
            ModalDriver modal({lookAndSpoil});
            m_main->VisualizarImpresso1Click();
        }
        {
            ModalDriver modal({designAndSave});
            m_main->Planilha1Click();
            QCOMPARE(modal.ran(), 1);
        }
        {
            ModalDriver modal({lookAndSpoil});
            m_main->VisualizarImpresso1Click();
        }
        // The first preview shows the file's title and the second shows the saved edit; the band
        // removed in between left no trace.
        QCOMPARE(titles, QStringList({QStringLiteral("PLANILHA DE DEFORMAÇÃO"), QStringLiteral("PLANILHA REVISADA")}));
        QVERIFY(errors.entries.isEmpty());
        QCOMPARE(Form5, nullptr);
    }

    // The host recolours the status texts record by record; the designer's
    // preview must leave the template it edits as it was, so saving after a
    // preview writes the bytes a save alone writes.
    void designerPreviewLeavesTheTemplateAlone()
    {
        readSampleComparison();
        const QString path = m_suite->file(QStringLiteral("modelo.rtm"));
        report::TemplateWriter::writeFile(SpreadsheetLayout::build(), path);
        kept().spreadsheetTemplatePath = path;
        auto fileBytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        ErrorRecorder errors;
        QByteArray savedAlone, savedAfterPreview;
        int previewPages = 0;
        {
            // First pass: save with no preview, for the reference bytes.
            ModalDriver modal({[&](QWidget *w) {
                QVERIFY(qobject_cast<report::ReportDesigner *>(w)->save());
                savedAlone = fileBytes();
                w->close();
            }});
            m_main->Planilha1Click();
            QCOMPARE(modal.ran(), 1);
        }
        {
            // The designer's preview opens a second modal window from inside this step; the second
            // step runs from that inner loop, reads the page count and closes the window, so
            // preview() returns and the save follows.
            ModalDriver modal({[&](QWidget *w) {
                                   auto *designer = qobject_cast<report::ReportDesigner *>(w);
                                   designer->preview();
                                   QVERIFY(designer->save());
                                   savedAfterPreview = fileBytes();
                                   w->close();
                               },
                               [&](QWidget *w) {
                                   previewPages = qobject_cast<report::PreviewWindow *>(w)->pageCount();
                                   w->close();
                               }});
            m_main->Planilha1Click();
            QCOMPARE(modal.ran(), 2);
        }
        QCOMPARE(previewPages, 1);
        QVERIFY(!savedAlone.isEmpty());
        // Equal bytes mean the preview's recolouring did not reach the edited template.
        QCOMPARE(savedAfterPreview, savedAlone);
        QVERIFY(errors.entries.isEmpty());
    }

    void cancelledPrintDialogPrintsNothing()
    {
        useSampleSettings();
        ErrorRecorder errors;
        bool sawPrintDialog = false;
        ModalDriver modal({[&](QWidget *w) {
            // The print dialog is recognised by its device combo box.
            sawPrintDialog = w->findChild<QComboBox *>(QStringLiteral("device")) != nullptr;
            // Rejecting the dialog is the cancel; the action must then print nothing and report
            // nothing.
            static_cast<QDialog *>(w)->reject();
        }});
        m_main->findChild<QAction *>(QStringLiteral("Imprimir1"))->trigger();
        QCOMPARE(modal.ran(), 1);
        QVERIFY(sawPrintDialog);
        QVERIFY(errors.entries.isEmpty());
        QCOMPARE(Form5, nullptr);
    }

    void pageCountFollowsRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // (210 - 2 x 6.35 - 60.325 - 17.463) / 3.969: thirty rows a page.
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("30") << 30 << 1;
        // 210 - 12.7 - 60.325 - 17.463 = 119.512, and 119.512 / 3.969 is about 30.1, so row 31
        // starts a second page.
        QTest::newRow("31") << 31 << 2;
        // 95 rows fill three pages of 30 and put the last 5 on a fourth.
        QTest::newRow("95") << 95 << 4;
    }
    void pageCountFollowsRows()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        ResultsTable &t = m_main->table();
        for (int r = 1; r <= rows; ++r)
            t.setCellText(0, r, QStringLiteral("P%1").arg(r));
        // Fixes the row count at rows + 1, so the initial table's empty rows add no records when
        // rows is below three.
        t.setRowCount(rows + 1);
        TForm5 host(m_main->reportSource());
        const report::PreparedReport prepared = host.r1()->prepare();
        QCOMPARE(prepared.pageCount(), pages);
        QCOMPARE(detailRows(prepared), rows);
        const auto points = textsOf(prepared, QStringLiteral("ppDBText11"));
        QCOMPARE(points.size(), rows);
        QCOMPARE(points.last().first, QStringLiteral("P%1").arg(rows));
        const auto pageTexts = textsOf(prepared, QStringLiteral("ppSystemVariable3"));
        // Both %1 take the page count, so for 95 rows the last page reads "Página 4 de 4".
        QCOMPARE(pageTexts.last().first, QStringLiteral("Página %1 de %1").arg(pages));
    }

    // The sample comparison, previewed from the main window with the sample
    // settings and printed from the preview to a PDF file.
    void sampleSpreadsheetPreviewAndPdf()
    {
        setHeaderSources();
        // All three tolerances now read 0.0250 and convert to numbers.
        m_main->edit4()->setText(QStringLiteral("0.0250"));
        m_main->edit5()->setText(QStringLiteral("0.0250"));
        readSampleComparison();
        kept().currentDeformationFile = QStringLiteral("/obras/ponte.dff");
        useSampleSettings();
        QCOMPARE(m_main->table().rowCount(), 12); // P07 has no survey

        const QString pdf = testOutputDir() + QStringLiteral("/reports-spreadsheet.pdf");
        const QString png = testOutputDir() + QStringLiteral("/reports-spreadsheet.png");
        // Removed first so a file left by an earlier run cannot pass the checks.
        QFile::remove(pdf);
        ErrorRecorder errors;
        bool maximised = false;
        int pageCount = 0;
        // The preview step triggers print, which opens the print dialog from inside this step; the
        // second step answers it with the PDF device and the file name before the preview closes.
        ModalDriver modal({[&](QWidget *w) {
                               auto *preview = qobject_cast<report::PreviewWindow *>(w);
                               QVERIFY(preview);
                               maximised = preview->windowState() & Qt::WindowMaximized;
                               pageCount = preview->pageCount();
                               // The host is reachable through Form5 while its preview is open.
                               const report::PreparedReport prepared = Form5->r1()->prepare();
                               QVERIFY(report::PagePainter::render(prepared, 0, 150).save(png));
                               preview->findChild<QAction *>(QStringLiteral("print"))->trigger();
                               preview->close();
                           },
                           [&](QWidget *w) {
                               auto *device = w->findChild<QComboBox *>(QStringLiteral("device"));
                               device->setCurrentIndex(device->findData(int(report::OutputDevice::Pdf)));
                               w->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(pdf);
                               static_cast<QDialog *>(w)->accept();
                           }});
        m_main->findChild<QAction *>(QStringLiteral("VisualizarImpresso1"))->trigger();
        QCOMPARE(modal.ran(), 2);
        QVERIFY(errors.entries.isEmpty());
        QVERIFY(maximised);
        QCOMPARE(pageCount, 1);
        QVERIFY(QFileInfo::exists(png));

        // The eleven records fit on one page of the PDF as well.
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        for (const char *expected : {"PLANILHA DE DEFORMAÇÃO",
                                     "Topografia Exemplo Ltda.",
                                     "Prefeitura Municipal",
                                     "Ponte do Ribeirão",
                                     "/obras/ponte.dff",
                                     "/examples/suite/ponte-referencia.coo",
                                     "PONTOS DE REFERÊNCIA",
                                     "PONTOS LEVANTADOS EM CAMPO",
                                     "DIFERENÇAS CALCULADAS",
                                     "SITUAÇÃO PARA TOLERÂNCIA",
                                     "SISTEMA TARVELO",
                                     "Página 1 de 1",
                                     "0.025",
                                     "350,203.750",
                                     "7,400,112.500",
                                     "801.350",
                                     "Pilar ponte",
                                     "Leitura 2",
                                     "P12",
                                     "REPROVADO",
                                     "0.031",
                                     "-0.027",
                                     "-0.026"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The point with no survey gives no record.
        QVERIFY(!text.contains(QStringLiteral("P07")));
        // Exactly three statuses in the sample fail.
        QCOMPARE(text.count(QStringLiteral("REPROVADO")), 3);
    }

    void sampleSettingsPointAtTheSampleTemplates()
    {
        useSampleSettings();
        // The sample settings name both templates by Windows paths.
        QCOMPARE(kept().spreadsheetTemplatePath, QStringLiteral("c:\\tarvelo\\planilha-deformacao.rtm"));
        QCOMPARE(kept().chartTemplatePath, QStringLiteral("c:\\tarvelo\\grafico-deformacao.rtm"));
        ErrorRecorder errors;
        ModalDriver modal({[](QWidget *w) { w->close(); }});
        // The action still opens one modal window with these paths in place.
        m_main->VisualizarImpresso1Click();
        QCOMPARE(modal.ran(), 1);
    }
};

// Builds the application object the windows need and runs each private slot of TestReports.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
