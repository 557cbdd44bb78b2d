#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class Exception;

// The application-level error report: an exception that no handler caught
// shows as a critical message box with its message (and one line on standard
// error); the program goes on.
namespace errorreport {

// Reports an exception caught at the edge of an event handler.
void report(const Exception &e);
void report(const QString &className, const QString &message);

// Replaces the message box with a recorder (tests); nullptr restores it.
using Recorder = std::function<void(const QString &className, const QString &message)>;
void setRecorder(Recorder recorder);

// Runs an event handler's body; whatever it raises goes to the report.
// Returns true when it ran without an exception.
bool guarded(const std::function<void()> &body);

// Binds a window's event handler to a signal, run inside the report.
template<typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}

} // namespace errorreport
