#include "TestSupport.h"

#include "app/ProgramMain.h"
#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "controls/GroupBox.h"
#include "controls/TAlignEdit.h"
#include "dialogs/TaLog.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/gui/FileDialogSpec.h"
#include "ui_TForm1.h"

#include <QLibraryInfo>
#include <QTableView>
#include <QTest>

namespace {

QByteArray brelok(const QByteArray &line17, int lines = 17)
{
    QByteArray out;
    for (int i = 1; i <= lines; ++i)
        out += (i == 2 ? QByteArray("Empresa Teste") : i == 17 ? line17 : QByteArray("x")) + "\r\n";
    return out;
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Dictionary::instance().reset();
        kept() = KeptValues{};
        // A comma makes it visible whether StartUp switched the separator to '.'.
        rtl::setDecimalSeparator(',');
    }

    void language_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("16 lines") << brelok("1", 16) << 0;
        QTest::newRow("empty line 17") << brelok("") << 0;
        QTest::newRow("zero") << brelok("0") << 0;
        QTest::newRow("Spanish") << brelok("1") << 1;
        QTest::newRow("English") << brelok("2") << 2;
        QTest::newRow("English, more characters") << brelok("2abc") << 2;
        QTest::newRow("only the first character counts") << brelok("12") << 1;
    }
    void language()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        TempSuiteFolder suite;
        suite.write(QStringLiteral("brelok.ini"), file);
        StartedWindows w = StartUp();
        QCOMPARE(Dictionary::instance().language(), language);
        QVERIFY(aLog != nullptr);
        QCOMPARE(rtl::decimalSeparator(), '.');
    }

    void startUpFailures_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        // Without brelok.ini start-up fails with EInOutError.
        QTest::newRow("no suite settings") << QByteArray() << "EInOutError"
                                           << "File not found";
        QTest::newRow("blank first") << brelok(" 1") << "EConvertError"
                                     << "' ' is not a valid integer value";
        QTest::newRow("letter") << brelok("a") << "EConvertError"
                                << "'a' is not a valid integer value";
        // Only the first character is converted, so "-1" fails on '-', and " 1" on the blank.
        QTest::newRow("sign") << brelok("-1") << "EConvertError"
                              << "'-' is not a valid integer value";
        // Single digits above 2 are refused with ERangeError.
        QTest::newRow("three") << brelok("3") << "ERangeError"
                               << "Language index 3 is out of range";
        QTest::newRow("nine") << brelok("9") << "ERangeError"
                              << "Language index 9 is out of range";
    }
    void startUpFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, className);
        QFETCH(QString, message);
        TempSuiteFolder suite;
        if (!file.isEmpty())
            suite.write(QStringLiteral("brelok.ini"), file);
        try {
            StartUp();
            // Reached only if StartUp returned instead of throwing.
            QFAIL("start-up went on");
        } catch (const Exception &e) {
            QCOMPARE(e.className(), className);
            QCOMPARE(e.message(), message);
        }
        QVERIFY(Form1 == nullptr); // the main window was never kept
        // A failed start-up writes no program settings file.
        QVERIFY(!QFileInfo::exists(suite.file(QStringLiteral("lumbrastel.ini"))));
    }

    // Either language starts the same: no row of the empty table is
    // highlighted, and the group boxes carry their captions on the frame's
    // top line, above every child at its designed place.
    void startState_data()
    {
        QTest::addColumn<QByteArray>("line17");
        QTest::newRow("Portuguese") << QByteArray("0");
        QTest::newRow("Spanish") << QByteArray("1");
    }
    void startState()
    {
        QFETCH(QByteArray, line17);
        TempSuiteFolder suite;
        suite.write(QStringLiteral("brelok.ini"), brelok(line17));
        StartedWindows w = StartUp();
        TForm1 &f = *w.mainWindow;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Gives the shown window a short time to settle before its selection and drawing are
        // checked.
        QTest::qWait(20);
        const auto *grid = f.findChild<QTableView *>(QStringLiteral("sg1"));
        QVERIFY(grid);
        QVERIFY(!grid->selectionModel()->hasSelection());
        QVERIFY(!grid->currentIndex().isValid());

        const QList<GroupBox *> boxes = f.findChildren<GroupBox *>();
        // Four group boxes, each checked for caption gap, frame line and child placement.
        QCOMPARE(boxes.size(), 4);
        for (GroupBox *box : boxes) {
            const QString name = box->objectName();
            const int line = box->frameTop();
            const QRect gap = box->captionGap();
            // The line passes through the caption's middle, and the caption
            // ends above the first row of children.
            QVERIFY2(gap.top() < line && line < gap.bottom(), qPrintable(name));
            for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(child->y() > line + 1, qPrintable(name + QLatin1Char(' ') + child->objectName()));
            const QImage image = box->grab().toImage();
            // Two pixels left of the caption gap on the line must differ from four pixels below
            // it, proving a line is drawn there.
            const QRgb lineColour = image.pixel(gap.left() - 2, line);
            const QRgb background = image.pixel(gap.left() - 2, line + 4);
            QVERIFY2(lineColour != background, qPrintable(name));
            // Twenty pixels from the right edge the line has the same colour, so it runs on past
            // the caption.
            QCOMPARE(image.pixel(box->width() - 20, line), lineColour);
            QCOMPARE(image.pixel(2, box->height() / 2 + 1), background); // inside the left edge
            // Under the caption the line is broken: its gap holds no line colour.
            QVERIFY2(image.pixel(gap.left(), line) != lineColour, qPrintable(name));
            QVERIFY2(image.pixel(gap.right(), line) != lineColour, qPrintable(name));
        }
        // Children at their designed places, relative to their boxes.
        Ui::TForm1 &ui = *f.ui();
        // Designed positions of fields, label and inner box, relative to their parents.
        QCOMPARE(ui.edit3->pos(), QPoint(106, 12));
        QCOMPARE(ui.edit5->pos(), QPoint(439, 11));
        QCOMPARE(ui.Label1->pos(), QPoint(16, 15));
        QCOMPARE(ui.Edit6->pos(), QPoint(50, 16));
        QCOMPARE(ui.GroupBox4->geometry(), QRect(16, 146, 729, 40));
    }

    void spanishTexts()
    {
        TempSuiteFolder suite;
        suite.write(QStringLiteral("brelok.ini"), brelok("1"));
        StartedWindows w = StartUp();
        TForm1 &f = *w.mainWindow;
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Controle de Deformação Versão ")); // the test has no version record
        Ui::TForm1 &ui = *f.ui();
        QCOMPARE(ui.Abrir1->title(), QStringLiteral("Archivos"));
        QCOMPARE(ui.Novo1->text(), QStringLiteral("Nuevo"));
        QCOMPARE(ui.SalvarComo1->text(), QStringLiteral("Salvar Como:"));
        QCOMPARE(ui.Planilha1->text(), QStringLiteral("Planilla de Defromación"));
        QCOMPARE(ui.Fechar1->text(), QStringLiteral("Salir"));
        QCOMPARE(ui.ApagarLinha1->text(), QStringLiteral("Borrar Líneas Seleccionadas"));
        QCOMPARE(ui.Histrico1->text(), QStringLiteral("Histórico"));
        QCOMPARE(ui.GroupBox3->title(), QStringLiteral("Datos del Projecto"));
        QCOMPARE(ui.Label2->text(), QStringLiteral("Tolerancia en Y"));
        QCOMPARE(ui.dxButton1->text(), QStringLiteral("Archivo"));
        QCOMPARE(ui.Button3->text(), QStringLiteral("Gráfico de Deformación"));
        // Filters are description|pattern pairs joined by '|', with the Spanish descriptions from
        // the Dictionary.
        QCOMPARE(
            f.od1()->filter(),
            QStringLiteral("Archiivos de Coordenadas|*.coo|Archivos de Poligonal|*.pol|Archivos de Radiação|*.irr"));
        QCOMPARE(f.sd1()->filter(), QStringLiteral("Archivos de Deformación(*.dff)|*.dff"));
        QCOMPARE(f.table().cellText(0, 0), QStringLiteral("Punto"));
        QCOMPARE(f.table().cellText(4, 0), QStringLiteral("Descripción"));
        QCOMPARE(f.table().cellText(8, 0), QStringLiteral("Descripción"));
        QCOMPARE(f.table().cellText(13, 0), QStringLiteral("SIT Y"));
        // Whatever the locale wrote, numbers read with '.'.
        QCOMPARE(rtl::decimalSeparator(), '.');
        // edit3's default 0.0250 reads back as 0.025 with the '.' separator.
        QCOMPARE(double(rtl::strToFloat(f.edit3()->text())), 0.025);
        QCOMPARE(kept().companyName, QStringLiteral("Empresa Teste"));
        QCOMPARE(kept().toleranceDecimals, 4);
    }

    void standardDialogsSpeakTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("line17");
        QTest::addColumn<QString>("qmFile");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Portuguese") << QByteArray("0") << "qtbase_pt_BR.qm"
                                    << "Cancelar";
        QTest::newRow("Spanish") << QByteArray("1") << "qtbase_es.qm"
                                 << "Cancelar";
        QTest::newRow("English") << QByteArray("2") << ""
                                 << "Cancel";
    }
    void standardDialogsSpeakTheLanguage()
    {
        QFETCH(QByteArray, line17);
        QFETCH(QString, qmFile);
        QFETCH(QString, cancel);
        // Qt's own dialog strings come from installed .qm files, so rows needing one skip when it
        // is absent; English needs none and keeps "Cancel".
        if (!qmFile.isEmpty()
            && !QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + qmFile))
            QSKIP("Qt's translations are not installed");
        TempSuiteFolder suite;
        suite.write(QStringLiteral("brelok.ini"), brelok(line17));
        StartedWindows w = StartUp();
        // Checks that StartUp installed a translator for the chosen language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }

    void translateText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Matching is exact and case-sensitive: "ponto" has no entry, words without an entry pass
        // through, and languages 0 and 2 keep the text as written.
        QTest::newRow("empty") << 1 << ""
                               << "";
        QTest::newRow("Ponto") << 1 << "Ponto"
                               << "Punto";
        QTest::newRow("small letter") << 1 << "ponto"
                                      << "ponto";
        QTest::newRow("REPROVADO es") << 1 << "REPROVADO"
                                      << "REPROVADO";
        QTest::newRow("REPROVADO en") << 2 << "REPROVADO"
                                      << "REPROVADO";
        QTest::newRow("OK") << 1 << "OK"
                            << "OK";
        QTest::newRow("Salvar Como") << 1 << "Salvar Como"
                                     << "Salvar Como:";
        QTest::newRow("caption") << 1 << "Controle de Deformação Versão 1.0.0 - [%s]"
                                 << "Control de Defromación Versión 1.0.0 -[%s]";
        QTest::newRow("English keeps native") << 2 << "Ponto"
                                              << "Ponto";
        QTest::newRow("native") << 0 << "Ponto"
                                << "Ponto";
    }
    void translateText()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Sets the language directly, without StartUp, so only the Dictionary lookup is tested.
        Dictionary::instance().setLanguage(language);
        QCOMPARE(TranslateText(text), expected);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
