/*
 * Turns an exception that escaped a handler into one line on standard error. The line is followed
 * either by a call to the installed recorder or by a critical message box titled with the
 * application's name.
 */
#include "platform/gui/ErrorReport.h"

#include "platform/Exceptions.h"
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <cstdio>
#include <exception>

namespace errorreport {
namespace {
Recorder g_recorder;
}

void setRecorder(Recorder recorder) { g_recorder = std::move(recorder); }

void report(const QString &className, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(className), qPrintable(message));
    std::fflush(stderr);
    // With a recorder installed the box is never shown. The line on standard error is written in
    // both cases.
    if (g_recorder) {
        g_recorder(className, message);
        return;
    }
    QString caption = QApplication::applicationDisplayName();
    // An empty display name falls back to the application name for the caption.
    if (caption.isEmpty())
        caption = QApplication::applicationName();
    dialogs::messageBox(QApplication::activeWindow(), message, caption, dialogs::MbOk | dialogs::MbIconError);
}

void report(const Exception &e) { report(e.className(), e.message()); }

bool guarded(const std::function<void()> &body)
{
    // Handlers run from the most specific type down. Anything not derived from std::exception is
    // not caught here and propagates to the caller.
    try {
        body();
        return true;
    } catch (const Exception &e) {
        report(e);
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        report(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace errorreport
