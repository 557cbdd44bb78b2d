/*
 * Checks that dialogs::qtNameFilters turns a "|"-separated list of alternating descriptions and
 * patterns into Qt name filters. Each description gets its patterns in parentheses, and semicolons
 * between patterns become blanks. A description that already shows its pattern, with or without a
 * blank before it, is kept as it is.
 */
#include "platform/gui/Dialogs.h"

#include <QTest>

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("coordinates")
            << "Arquivos de Coordenadas|*.coo|Arquivos de Poligonal|*.pol|Arquivos de Irradiação|*.irr"
            << QStringList{"Arquivos de Coordenadas (*.coo)", "Arquivos de Poligonal (*.pol)",
                           "Arquivos de Irradiação (*.irr)"};
        QTest::newRow("pattern already named")
            << "Arquivos de Deformação (*.dff)|*.dff" << QStringList{"Arquivos de Deformação (*.dff)"};
        QTest::newRow("pattern named without a blank")
            << "Archivos de Deformación(*.dff)|*.dff" << QStringList{"Archivos de Deformación(*.dff)"};
        QTest::newRow("several patterns") << "Modelos|*.rtm;*.json" << QStringList{"Modelos (*.rtm *.json)"};
        QTest::newRow("description without its pattern") << "Todos|*.*" << QStringList{"Todos (*.*)"};
        // A trailing description with no pattern after it produces no filter, so the list comes
        // out empty.
        QTest::newRow("dangling description") << "Só texto" << QStringList{};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(dialogs::qtNameFilters(filter), expected);
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
