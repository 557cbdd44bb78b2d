/*
 * Locates three files in the suite folder and reads or writes them line by line. The program
 * settings file is a marker line followed by five values, read back by position and handed with
 * their index to a callback. The suite settings file gives the company name from its second line
 * and the language from the first character of its seventeenth. The working-directory file's first
 * line, mapped through suite::mapPath, becomes the process's current directory.
 */
#include "comparison/Settings.h"

#include "comparison/Dictionary.h"
#include "platform/Conversions.h"
#include "platform/SuiteFolder.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace settings {

QString programSettingsPath() { return suite::path(QStringLiteral("lumbrastel.ini")); }
QString suiteSettingsPath() { return suite::path(QStringLiteral("brelok.ini")); }
QString workingDirectoryPath() { return suite::path(QStringLiteral("tarvelo.dir")); }

namespace {
QString readLine(TextFileReader &in) { return QString::fromStdString(in.readLine()); }
} // namespace

void writeProgramSettings(const ProgramSettings &v)
{
    TextFileWriter out(programSettingsPath());
    out.writeLine(QStringLiteral("V1"));
    // The order of these five writes must match the indices 0 to 4 that readProgramSettings hands
    // out.
    out.writeLine(v.toleranceX);
    out.writeLine(v.toleranceY);
    out.writeLine(v.toleranceZ);
    out.writeLine(v.spreadsheetTemplate);
    out.writeLine(v.chartTemplate);
    out.close();
}

bool readProgramSettings(const std::function<void(int, const QString &)> &apply)
{
    const QString path = programSettingsPath();
    if (!QFileInfo::exists(path))
        return false;
    TextFileReader in(path);
    in.skipLine(); // "V1", never compared
    for (int i = 0; i < 5; ++i)
        apply(i, readLine(in));
    in.close();
    return true;
}

QString readLanguageLine()
{
    TextFileReader in(suiteSettingsPath());
    QString line;
    // Each pass overwrites line, so only the seventeenth line read is returned.
    for (int i = 0; i < 17; ++i)
        line = readLine(in);
    in.close();
    return line;
}

void applyLanguage(Dictionary &dictionary)
{
    const QString line = readLanguageLine();
    // A line starting with '0' leaves the dictionary's language as it is.
    if (line.isEmpty() || line.at(0) == QLatin1Char('0'))
        return;
    // Only the first character is converted, so a line "12" selects language 1.
    dictionary.setLanguage(rtl::strToInt(line.left(1)));
}

bool readCompanyName(QString &companyName)
{
    const QString path = suiteSettingsPath();
    if (!QFileInfo::exists(path))
        return false;
    TextFileReader in(path);
    // Skips the first line, so the company name is taken from the second.
    in.skipLine();
    companyName = readLine(in);
    in.close();
    return true;
}

void applyWorkingDirectory()
{
    const QString path = workingDirectoryPath();
    if (!QFileInfo::exists(path))
        return;
    TextFileReader in(path);
    const QString dir = readLine(in);
    in.close();
    // A NUL character names no folder; the system call would stop at it and
    // enter the folder named by the part before it instead.
    if (!dir.isEmpty() && !dir.contains(QChar(0)))
        QDir::setCurrent(suite::mapPath(dir));
}

} // namespace settings
