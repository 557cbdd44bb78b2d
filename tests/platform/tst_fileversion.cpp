/*
 * Checks GetFileVersionText, which gives a version text for a program carrying a version record
 * and an empty string otherwise. It is fed an empty file, plain text, an ELF header cut after
 * seven bytes, a program without the record and a path that does not exist, and each of these must
 * give empty text.
 */
#include "comparison/FileVersionText.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTest>

class TestFileVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programCarriesItsVersion()
    {
        // PROGRAM_FILE is a macro holding the path of a program expected to carry the record.
        QCOMPARE(GetFileVersionText(QStringLiteral(PROGRAM_FILE)), QStringLiteral("4.0.4.20"));
    }

    void filesWithoutVersion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a program\r\n");
        QTest::newRow("truncated header") << QByteArray("\x7f"
                                                        "ELF\x02\x01\x01",
                                                        7);
    }
    void filesWithoutVersion()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryFile f;
        QVERIFY(f.open());
        f.write(bytes);
        // Flushing makes the bytes visible under fileName() while f stays open.
        f.flush();
        QCOMPARE(GetFileVersionText(f.fileName()), QString());
    }

    void programWithoutVersionRecord()
    {
        // The test program itself is an ELF file without the record.
        QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath()), QString());
        QCOMPARE(GetFileVersionText(QStringLiteral("/no/such/file")), QString());
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_fileversion.moc"
