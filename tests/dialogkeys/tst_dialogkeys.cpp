// Return and Escape in every dialog do only what its buttons were designed
// for: none of them has a default or a cancel button, so Return presses the
// focused button alone and Escape does nothing.

#include "TestSupport.h"

#include "app/TForm1.h"
#include "chart/Tvissec.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "dialogs/TForm4.h"
#include "dialogs/TaLog.h"
#include "reports/TForm3.h"

#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Picks a fresh dialog for the row's name; any name other than paths, about or history gets the
// chart, built over the caller's table, so that table must outlive the returned dialog. The paths
// dialog gets a callback that does nothing.
std::unique_ptr<QDialog> makeDialog(const QString &name, const ResultsTable &table)
{
    if (name == QLatin1String("paths"))
        return std::make_unique<TForm3>([] {});
    if (name == QLatin1String("about"))
        return std::make_unique<TForm4>();
    if (name == QLatin1String("history"))
        return std::make_unique<TaLog>();
    auto chart = std::make_unique<Tvissec>(table);
    // Clears any maximized, minimized or full-screen state, so the chart shows as a plain window
    // that can be exposed and then checked for closing like the others.
    chart->setWindowState(Qt::WindowNoState);
    return chart;
}

} // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
};

// Each row gives a dialog, the object name of the widget to focus, the key, the button expected to
// emit clicked and whether the dialog ends hidden. For example, Return on Button2 in paths expects
// Button2 clicked and the dialog closed, while Escape on that same button expects nothing at all.
void TestDialogKeys::keys_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("focus"); // empty: the control focused at opening
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pressed"); // the button clicked, empty for none
    QTest::addColumn<bool>("closes");

    const int ret = Qt::Key_Return, esc = Qt::Key_Escape;
    QTest::newRow("paths: Return at opening") << "paths"
                                              << "" << ret << "" << false;
    // Keypad Enter is a distinct Qt key from Return, so it gets its own row.
    QTest::newRow("paths: Enter at opening") << "paths"
                                             << "" << int(Qt::Key_Enter) << "" << false;
    QTest::newRow("paths: Escape at opening") << "paths"
                                              << "" << esc << "" << false;
    QTest::newRow("paths: Return in the second field") << "paths"
                                                       << "Edit2" << ret << "" << false;
    QTest::newRow("paths: Return on Localizar") << "paths"
                                                << "BitBtn2" << ret << "BitBtn2" << false;
    QTest::newRow("paths: Return on Cancelar") << "paths"
                                               << "Button2" << ret << "Button2" << true;
    QTest::newRow("paths: Escape on Cancelar") << "paths"
                                               << "Button2" << esc << "" << false;
    QTest::newRow("about: Return on OK") << "about"
                                         << "Button1" << ret << "Button1" << true;
    QTest::newRow("about: Escape") << "about"
                                   << "" << esc << "" << false;
    QTest::newRow("history: Escape") << "history"
                                     << "" << esc << "" << false;
    QTest::newRow("history: Return on Fechar") << "history"
                                               << "Button1" << ret << "Button1" << true;
    QTest::newRow("chart: Return in the scale") << "chart"
                                                << "se1" << ret << "" << false;
    QTest::newRow("chart: Escape") << "chart"
                                   << "" << esc << "" << false;
    QTest::newRow("chart: Return on Sair") << "chart"
                                           << "Button3" << ret << "Button3" << true;
}

void TestDialogKeys::keys()
{
    QFETCH(QString, dialog);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, pressed);
    QFETCH(bool, closes);

    // The dictionary and kept values are shared state, reset here so one row cannot leak into the
    // next. One file answer is queued so that a Localizar press gets a scripted reply instead of a
    // real file dialog.
    Dictionary::instance().reset();
    kept() = KeptValues{};
    TempSuiteFolder suite;
    suite.write(QStringLiteral("brelok.ini"), "x\r\nEmpresa\r\n");
    ScriptedDialogs answers;
    answers.fileAnswers.push_back({false, {}, 0});
    ErrorRecorder errors;
    TForm1 main;
    ResultsTable table;
    table.setRowCount(2);

    std::unique_ptr<QDialog> d = makeDialog(dialog, table);
    QStringList clicked;
    // Every push button records its object name when clicked, so the test sees exactly which
    // button fired, if any.
    for (QPushButton *b : d->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    d->activateWindow();
    // With no focus name, the key goes to whatever the dialog focused when it opened.
    if (!focus.isEmpty()) {
        auto *target = d->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
    }
    QVERIFY(d->focusWidget());
    QTest::keyClick(d->focusWidget(), Qt::Key(key));
    // Lets queued reactions to the key, such as a close, run before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    // A dialog counts as closed when it is no longer visible.
    QCOMPARE(!d->isVisible(), closes);
    // Only a press of a BitBtn should ask for a file; every other row must leave the queued answer
    // unused, raise no unscripted dialog and record no error.
    QCOMPARE(answers.fileRequests.size(), pressed.startsWith(QLatin1String("BitBtn")) ? 1 : 0);
    QCOMPARE(answers.unexpected, 0);
    QCOMPARE(errors.entries.size(), 0);
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
