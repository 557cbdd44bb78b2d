/*
 * Fuzz entry for the settings readers. The first byte picks one of three suite files; the rest is
 * written as that file in a per-process folder. TARVELO_HOME points at that folder for the run and
 * is then restored. Each check compares what the reader took with the lines given by the suite's
 * rules. The program settings must survive a save and a read, the language line must choose a
 * language or raise the matching error, and the first line must enter exactly the folders that can
 * be entered.
 */
#include "SettingsFuzzEntry.h"

#include "fuzz/SuiteTextLines.h"

#include "comparison/Dictionary.h"
#include "comparison/Settings.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"
#include "platform/Exceptions.h"
#include "platform/SuiteFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <string>
#include <vector>

namespace {

// Beside the other temporary files (TMPDIR), one folder per process.
QString suiteDir()
{
    // The process id keeps parallel fuzz processes apart.
    const QString d =
        QDir::tempPath() + QStringLiteral("/tarvelo-fuzz-settings-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(d);
    return d;
}

// Line n (from 1) as the program sees it; past the end, empty.
QString lineOf(const std::vector<std::string> &lines, size_t n)
{
    return n <= lines.size() ? cp1252::toQString(lines[n - 1]) : QString();
}

// A line for a message, its NUL characters visible.
QString shown(const QString &line) { return QString(line.left(80)).replace(QChar(0), QStringLiteral("\\0")); }

QString programSettings(const std::vector<std::string> &lines)
{
    QStringList got;
    bool inOrder = true;
    const auto collect = [&](int index, const QString &value) {
        // Index k must arrive as the k-th value, so the five values come as 0 to 4 in order.
        inOrder = inOrder && index == got.size();
        got.append(value);
    };
    if (!settings::readProgramSettings(collect))
        return QStringLiteral("the program settings file was not found");
    if (!inOrder || got.size() != 5)
        return QStringLiteral("%1 values handed over, in order: %2").arg(got.size()).arg(inOrder);
    for (int i = 0; i < 5; ++i)
        if (got[i] != lineOf(lines, size_t(i) + 2))
            return QStringLiteral("value %1 is not line %2").arg(i).arg(i + 2);

    // Saved on close and read at the next start: the same values.
    settings::writeProgramSettings({got[0], got[1], got[2], got[3], got[4]});
    QStringList again;
    // Here only the values are compared; their order was already checked above.
    settings::readProgramSettings([&](int, const QString &value) { again.append(value); });
    if (again != got)
        return QStringLiteral("the program settings changed by a save and a read");
    return {};
}

QString suiteSettings(const std::vector<std::string> &lines)
{
    QString company = QStringLiteral("before");
    if (!settings::readCompanyName(company) || company != lineOf(lines, 2))
        return QStringLiteral("the company name is not line 2");
    const QString line17 = lineOf(lines, 17);
    if (settings::readLanguageLine() != line17)
        return QStringLiteral("the language line is not line 17");

    // Only the first character counts: 0 or nothing keeps the native
    // language, 1 and 2 choose one, another digit is out of range, anything
    // else is not a number.
    const char separator = rtl::decimalSeparator();
    // The decimal separator is put back after applyLanguage, so each input starts from the same
    // separator.
    const auto restore = qScopeGuard([separator] { rtl::setDecimalSeparator(separator); });
    Dictionary dictionary(std::vector<Dictionary::Row>{});
    // An empty line counts as "0".
    const QChar first = line17.isEmpty() ? QChar(u'0') : line17.at(0);
    QString raised;
    try {
        settings::applyLanguage(dictionary);
    } catch (const Exception &e) {
        raised = e.className();
    }
    // For example, "3x" must raise ERangeError, "2" must raise nothing, and "a" or "-1" must raise
    // EConvertError.
    const QString expected = first >= u'3' && first <= u'9'   ? QStringLiteral("ERangeError")
                             : first >= u'0' && first <= u'9' ? QString()
                                                              : QStringLiteral("EConvertError");
    if (raised != expected)
        return QStringLiteral("language line \"%1\" raised \"%2\"").arg(shown(line17), raised);
    // A language that was accepted must equal its digit: "2" chooses language 2.
    if (raised.isEmpty() && dictionary.language() != first.unicode() - u'0')
        return QStringLiteral("language line \"%1\" chose language %2").arg(shown(line17)).arg(dictionary.language());
    return {};
}

QString workingDirectory(const std::vector<std::string> &lines)
{
    const QString before = QDir::currentPath();
    // The old folder is restored afterwards, so later inputs resolve relative lines from the same
    // place.
    const auto restore = qScopeGuard([before] { QDir::setCurrent(before); });
    settings::applyWorkingDirectory();
    const QString after = QDir::currentPath();
    const QString line = lineOf(lines, 1);
    if (line.isEmpty())
        return after == before ? QString() : QStringLiteral("an empty line changed the current folder");
    // The folder the line names, from the folder current before; a NUL
    // character names none.
    const QFileInfo named(QDir(before), suite::mapPath(line));
    // Entering a folder needs it to be a folder and to be executable, which on Unix is search
    // permission.
    const bool enterable = !line.contains(QChar(0)) && named.isDir() && named.isExecutable();
    // Compared with the canonical path, which has "." and ".." parts and symbolic links resolved.
    if (enterable && after != named.canonicalFilePath())
        return QStringLiteral("\"%1\" was not entered").arg(shown(line));
    if (!enterable && after != before)
        return QStringLiteral("\"%1\" entered \"%2\"").arg(shown(line), after.left(80));
    return {};
}

} // namespace

QString settingsFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    // An empty input has no selector byte and passes.
    if (size < 1)
        return {};
    const QByteArray oldHome = qgetenv("TARVELO_HOME");
    // Records whether the variable was set at all, so that one set to empty is restored as empty,
    // not removed.
    const bool hadHome = qEnvironmentVariableIsSet("TARVELO_HOME");
    const auto restoreHome =
        qScopeGuard([&] { hadHome ? qputenv("TARVELO_HOME", oldHome) : qunsetenv("TARVELO_HOME"); });
    qputenv("TARVELO_HOME", QFile::encodeName(suiteDir()));

    static const QString names[] = {QStringLiteral("lumbrastel.ini"), QStringLiteral("brelok.ini"),
                                    QStringLiteral("tarvelo.dir")};
    // For example, a first byte of 4 writes brelok.ini and runs suiteSettings.
    const int reader = data[0] % 3;
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    {
        QFile f(suite::path(names[reader]));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return QStringLiteral("cannot write the input file");
    }
    const std::vector<std::string> lines = suiteTextLines(bytes);
    try {
        switch (reader) {
        case 0: return programSettings(lines);
        case 1: return suiteSettings(lines);
        default: return workingDirectory(lines);
        }
    } catch (const Exception &e) {
        return QStringLiteral("%1 raised: %2").arg(names[reader], e.message());
    }
}
