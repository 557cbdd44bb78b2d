/*
 * Drives the report template dialog through the main window's menu entry while TestSupport scripts
 * its file dialogs and supplies a temporary suite folder. The tests check what OK, Cancelar and
 * the close box leave in lumbrastel.ini and in the kept values, as well as the dialog's error
 * path, placement and Spanish texts. runDialog queues the test's steps on a zero timer before the
 * blocking menu call, so they run inside the modal dialog's event loop. init gives each test a
 * reset dictionary, empty kept values, a fresh suite folder and a shown main window.
 */
#include "TestSupport.h"

#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "platform/gui/FileDialogSpec.h"
#include "reports/TForm3.h"
#include "ui_TForm3.h"

#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Runs the menu entry with steps that act on the modal dialog once it shows.
void runDialog(TForm1 &main, const std::function<void(TForm3 &)> &steps)
{
    bool ran = false;
    // A zero timer fires once an event loop runs, which first happens inside the modal dialog, so
    // the steps find Form3 open.
    QTimer::singleShot(0, [&] {
        QVERIFY(Form3 != nullptr);
        steps(*Form3);
        ran = true;
        // Steps that pressed OK or Cancelar have already closed the dialog. Otherwise it is closed
        // here so that the menu call can return.
        if (Form3 && Form3->isVisible())
            Form3->close();
    });
    main.IdentificarPadrodeRelatrios1Click();
    // If the dialog never entered its event loop, the timer would not have fired before this
    // point.
    QVERIFY(ran);
    // Form3 is null again once the menu call returns, so the dialog is gone after it closes.
    QVERIFY(Form3 == nullptr);
}

} // namespace

class TestTemplatePaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSuiteFolder> m_suite;
    std::unique_ptr<TForm1> m_main;

private Q_SLOTS:
    void init()
    {
        Dictionary::instance().reset();
        kept() = KeptValues{};
        m_suite = std::make_unique<TempSuiteFolder>();
        // brelok.ini is written before the main window is built.
        m_suite->write(QStringLiteral("brelok.ini"), "x\r\nEmpresa\r\n");
        m_main = std::make_unique<TForm1>();
        m_main->show();
    }
    void cleanup()
    {
        // The main window goes first because closing it can still write lumbrastel.ini into the
        // suite folder, as okWritesPreviousPaths shows.
        m_main.reset();
        m_suite.reset();
    }

    void okWithNoPathsWritesEmptyLines()
    {
        runDialog(*m_main, [](TForm3 &d) {
            QVERIFY(d.ui()->Edit1->text().isEmpty());
            QVERIFY(d.ui()->Edit2->text().isEmpty());
            d.ui()->Button1->click();
            QVERIFY(!d.isVisible());
        });
        // The file holds V1, three 0.0250 lines and then two empty lines for the two template
        // paths.
        QCOMPARE(m_suite->read(QStringLiteral("lumbrastel.ini")),
                 QByteArray("V1\r\n0.0250\r\n0.0250\r\n0.0250\r\n\r\n\r\n"));
    }

    void closingKeepsChosenPaths_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("Cancelar") << "Button2";
        QTest::newRow("close box") << "close";
    }
    void closingKeepsChosenPaths()
    {
        QFETCH(QString, closeWith);
        ScriptedDialogs dialogs;
        // Answers are consumed in order: the first goes to BitBtn1 (spreadsheet) and the second to
        // BitBtn2 (chart).
        dialogs.fileAnswers.push_back({true, QStringLiteral("/modelos/planilha.rtm")});
        dialogs.fileAnswers.push_back({true, QStringLiteral("/modelos/grafico.rtm")});
        runDialog(*m_main, [&](TForm3 &d) {
            d.ui()->BitBtn1->click();
            d.ui()->BitBtn2->click();
            QCOMPARE(d.ui()->Edit1->text(), QStringLiteral("/modelos/planilha.rtm"));
            if (closeWith == QLatin1String("close"))
                d.close();
            else
                d.ui()->Button2->click();
        });
        // Paths chosen with Localizar reach the kept values even without OK, but no lumbrastel.ini
        // is written.
        QCOMPARE(kept().spreadsheetTemplatePath, QStringLiteral("/modelos/planilha.rtm"));
        QCOMPARE(kept().chartTemplatePath, QStringLiteral("/modelos/grafico.rtm"));
        QCOMPARE(dialogs.fileRequests.at(0).filter, QStringLiteral("Arquivos de Padrão de Relatório (*.rtm)|*.rtm"));
        QVERIFY(!QFileInfo::exists(m_suite->file(QStringLiteral("lumbrastel.ini"))));
    }

    void okWritesPreviousPaths()
    {
        kept().spreadsheetTemplatePath = QStringLiteral("/old/a.rtm");
        kept().chartTemplatePath = QStringLiteral("/old/b.rtm");
        ScriptedDialogs dialogs;
        dialogs.fileAnswers.push_back({true, QStringLiteral("/new/a.rtm")});
        runDialog(*m_main, [](TForm3 &d) {
            QCOMPARE(d.ui()->Edit1->text(), QStringLiteral("/old/a.rtm"));
            d.ui()->BitBtn1->click();
            d.ui()->Button1->click();
        });
        // OK writes the paths kept before this opening, /old/a.rtm and /old/b.rtm, while the kept
        // value takes the newly chosen /new/a.rtm.
        QCOMPARE(m_suite->read(QStringLiteral("lumbrastel.ini")),
                 QByteArray("V1\r\n0.0250\r\n0.0250\r\n0.0250\r\n/old/a.rtm\r\n/old/b.rtm\r\n"));
        QCOMPARE(kept().spreadsheetTemplatePath, QStringLiteral("/new/a.rtm"));
        // Opening again shows the new path; the main window's close writes it.
        runDialog(*m_main, [](TForm3 &d) { QCOMPARE(d.ui()->Edit1->text(), QStringLiteral("/new/a.rtm")); });
        QVERIFY(m_main->close());
        QVERIFY(m_suite->read(QStringLiteral("lumbrastel.ini")).contains("/new/a.rtm\r\n/old/b.rtm\r\n"));
    }

    void cancelledLocalizarKeepsField()
    {
        kept().chartTemplatePath = QStringLiteral("/old/b.rtm");
        ScriptedDialogs dialogs;
        // A cancelled file dialog answers false with an empty path.
        dialogs.fileAnswers.push_back({false, QString()});
        runDialog(*m_main, [](TForm3 &d) {
            d.ui()->BitBtn2->click();
            QCOMPARE(d.ui()->Edit2->text(), QStringLiteral("/old/b.rtm"));
        });
        QCOMPARE(kept().chartTemplatePath, QStringLiteral("/old/b.rtm"));
    }

    void failedOkKeepsDialogOpen()
    {
        ErrorRecorder errors;
        // The file is made read-only, so the write done by OK fails. Its mode is set back to 0644
        // afterwards so that cleanup can remove the folder.
        const QString path = m_suite->write(QStringLiteral("lumbrastel.ini"), "V1\r\n");
        ::chmod(QFile::encodeName(path).constData(), 0444);
        ScriptedDialogs dialogs;
        dialogs.fileAnswers.push_back({true, QStringLiteral("/new/a.rtm")});
        runDialog(*m_main, [&](TForm3 &d) {
            d.ui()->BitBtn1->click();
            d.ui()->Button1->click();
            // After the failed write the dialog stays open, and one "File access denied" message
            // is recorded.
            QVERIFY(d.isVisible());
            QCOMPARE(errors.messages(), QStringList{QStringLiteral("File access denied")});
        });
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QCOMPARE(kept().spreadsheetTemplatePath, QStringLiteral("/new/a.rtm"));
    }

    // The dialog shows at the centre of the screen wherever the main window is.
    void centredOnTheScreen()
    {
        // The main window is moved to the top-left corner, so a dialog centred on it would sit far
        // from the screen's centre. The check allows 6 pixels of difference.
        m_main->move(0, 0);
        QPoint centre, screenCentre;
        runDialog(*m_main, [&](TForm3 &d) {
            centre = d.geometry().center();
            screenCentre = d.screen()->availableGeometry().center();
            QCOMPARE(d.size(), QSize(610, 112));
        });
        QVERIFY2((centre - screenCentre).manhattanLength() <= 6,
                 qPrintable(QStringLiteral("dialog centre %1,%2, screen %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
    }

    void spanishTexts()
    {
        // Language 1 gives the Spanish texts checked below. The path in Edit1 shows unchanged,
        // with its non-ASCII characters.
        Dictionary::instance().setLanguage(1);
        kept().spreadsheetTemplatePath = QStringLiteral("/modelos/Planilha de Deformação.rtm");
        runDialog(*m_main, [](TForm3 &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Identificación de los Modelos de Informes"));
            QCOMPARE(d.ui()->Label1->text(), QStringLiteral("Planilla de Defromación"));
            QCOMPARE(d.ui()->Label2->text(), QStringLiteral("Gráfico de Deformación"));
            QCOMPARE(d.ui()->BitBtn1->text(), QStringLiteral("Localizar"));
            QCOMPARE(d.ui()->Button2->text(), QStringLiteral("Cancelar"));
            QCOMPARE(d.od1()->filter(), QStringLiteral("Archivos de Modelo de informes (*.rtm)|*.rtm"));
            QCOMPARE(d.ui()->Edit1->text(), QStringLiteral("/modelos/Planilha de Deformação.rtm"));
        });
    }
};

QTEST_MAIN(TestTemplatePaths)
#include "tst_templatepaths.moc"
