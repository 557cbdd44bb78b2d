#pragma once

// Shared test fixtures of the window suites: those of the core suites, plus
// scripted dialogs and an error-report recorder.

#include "CoreTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ErrorReport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <deque>
#include <functional>

// Answers dialogs from queues; an unexpected dialog fails the answer (returns
// cancel) and is recorded, so a test can assert none was shown.
class ScriptedDialogs final : public dialogs::Provider
{
public:
    struct FileAnswer
    {
        bool accept = true;
        QString fileName;
        int filterIndex = 0; // 0: keep the request's
    };
    struct Message
    {
        QString text, caption;
        unsigned flags;
    };

    ScriptedDialogs() { dialogs::setProvider(this); }
    ~ScriptedDialogs() override { dialogs::setProvider(nullptr); }

    std::deque<FileAnswer> fileAnswers;
    std::deque<int> messageAnswers;
    QList<dialogs::FileRequest> fileRequests; // every request as shown
    QList<Message> messages;
    int unexpected = 0;

    bool openFile(QWidget *, dialogs::FileRequest &r) override { return answer(r); }
    bool saveFile(QWidget *, dialogs::FileRequest &r) override { return answer(r); }
    int messageBox(QWidget *, const QString &text, const QString &caption, unsigned flags) override
    {
        messages.append({text, caption, flags});
        if (messageAnswers.empty())
            return dialogs::IdOk;
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }

private:
    bool answer(dialogs::FileRequest &r)
    {
        fileRequests.append(r);
        if (fileAnswers.empty()) {
            ++unexpected;
            return false;
        }
        const FileAnswer a = fileAnswers.front();
        fileAnswers.pop_front();
        if (!a.accept)
            return false;
        r.fileName = a.fileName;
        if (a.filterIndex > 0)
            r.filterIndex = a.filterIndex;
        return true;
    }
};

// Records the application-level error report instead of showing it.
class ErrorRecorder
{
public:
    struct Entry
    {
        QString className, message;
    };
    ErrorRecorder()
    {
        errorreport::setRecorder([this](const QString &c, const QString &m) { entries.append({c, m}); });
    }
    ~ErrorRecorder() { errorreport::setRecorder(nullptr); }
    QList<Entry> entries;
    QStringList messages() const
    {
        QStringList out;
        for (const Entry &e : entries)
            out << e.message;
        return out;
    }
};
