#pragma once

#include <QString>
#include <functional>

class Dictionary;

// The three settings files of the suite folder. Every failure to open, read
// or write raises EInOutError.
namespace settings {

QString programSettingsPath();  // lumbrastel.ini
QString suiteSettingsPath();    // brelok.ini
QString workingDirectoryPath(); // tarvelo.dir

struct ProgramSettings
{
    QString toleranceX, toleranceY, toleranceZ;
    QString spreadsheetTemplate, chartTemplate;
};

// Replaces the program settings file with its six lines. A failed write
// leaves the file that was there whole.
void writeProgramSettings(const ProgramSettings &values);

// Reads the program settings file when it exists, handing over lines 2 to 6
// one by one as read (index 0 = tolerance X ... 4 = chart template), so that
// what was read before a failure has been applied. Returns false when there
// is no file.
bool readProgramSettings(const std::function<void(int index, const QString &value)> &apply);

// Line 17 of the suite settings file (empty when it has fewer lines).
QString readLanguageLine();
// Selects the dictionary's language from the suite settings file: raises
// EInOutError, EConvertError or ERangeError as start-up expects.
void applyLanguage(Dictionary &dictionary);

// Line 2 of the suite settings file, or nothing when the file does not exist.
bool readCompanyName(QString &companyName);

// Makes the first line of the working-directory file the current directory
// when the file exists; a directory that cannot be entered (a line holding a
// NUL character names none) changes nothing.
void applyWorkingDirectory();

} // namespace settings
