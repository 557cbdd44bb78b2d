#pragma once

#include <QString>

class QWidget;

// The one road to modal file dialogs and message boxes, so tests can script
// the answers. The program uses the real Qt dialogs.
namespace dialogs {

// A file dialog in the platform's terms: a filter of "Description|*.ext|..."
// pairs, a 1-based filter index, the file name shown and chosen.
struct FileRequest
{
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;
    QString defaultExt; // without the point
    QString initialDir;
    bool overwritePrompt = false; // save dialogs: ask before replacing a file
    bool fileMustExist = false;   // open dialogs
};

// Message box flags and answers, with the platform's values.
enum MessageFlags : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbYesNoCancel = 0x3,
    MbYesNo = 0x4,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
    MbTaskModal = 0x2000,
};
enum MessageResult : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

class Provider
{
public:
    virtual ~Provider() = default;
    // Returns true when the user chose a file; request.fileName and
    // request.filterIndex then hold the choice.
    virtual bool openFile(QWidget *parent, FileRequest &request) = 0;
    virtual bool saveFile(QWidget *parent, FileRequest &request) = 0;
    virtual int messageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags) = 0;
};

// The provider in use; the Qt one unless a test installed another.
Provider &provider();
// Installs p (not owned); nullptr restores the Qt dialogs.
void setProvider(Provider *p);

inline bool openFile(QWidget *parent, FileRequest &request) { return provider().openFile(parent, request); }
inline bool saveFile(QWidget *parent, FileRequest &request) { return provider().saveFile(parent, request); }
inline int messageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags)
{
    return provider().messageBox(parent, text, caption, flags);
}

// "Desc|*.a|Desc2|*.b" as Qt name filters ("Desc (*.a)").
QStringList qtNameFilters(const QString &platformFilter);

} // namespace dialogs
