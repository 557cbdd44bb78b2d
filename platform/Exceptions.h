#pragma once

#include <QString>
#include <exception>
#include <string>

// The run-time's exception family. Every error that reaches a user is one of
// these, carrying the exact message the user sees.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }
    virtual QString className() const { return QStringLiteral("Exception"); }

private:
    QString m_message;
    std::string m_utf8;
};

#define TARVELO_EXCEPTION(Name, Base)                                                                                  \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString className() const override { return QStringLiteral(#Name); }                                           \
    };

// A file could not be opened, read, written or closed.
class EInOutError : public Exception
{
public:
    EInOutError(QString message, int errorCode = 0) : Exception(std::move(message)), m_errorCode(errorCode) {}
    QString className() const override { return QStringLiteral("EInOutError"); }
    int errorCode() const { return m_errorCode; }

    // The run-time message for a system error number (errno).
    static EInOutError fromErrno(int err, const QString &path = QString());
    // A pipe, a device or a socket where a file was expected; the message
    // names it, as no run-time message fits.
    static EInOutError notRegularFile(const QString &path);

private:
    int m_errorCode;
};

TARVELO_EXCEPTION(EConvertError, Exception)
TARVELO_EXCEPTION(ERangeError, Exception)
TARVELO_EXCEPTION(ETemplateLoadError, Exception)
