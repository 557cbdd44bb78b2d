#pragma once

// Fixtures for the suites that test the core without any window: a
// temporary suite folder and the folder where tests leave their pictures.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Points the suite folder at a fresh temporary folder for the fixture's life.
class TempSuiteFolder
{
public:
    TempSuiteFolder()
    {
        m_old = qgetenv("TARVELO_HOME");
        qputenv("TARVELO_HOME", m_dir.path().toLocal8Bit());
    }
    ~TempSuiteFolder() { qputenv("TARVELO_HOME", m_old); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes raw bytes (code page 1252 as given) to a file of the folder.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Where tests leave pictures for a person to look at.
inline QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TARVELO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/tarvelo-test-output");
    QDir().mkpath(dir);
    return dir;
}
