#pragma once

#include <exception>
#include <string>

#include <QString>

// The error classes the player's rules raise and the top-level guard sorts:
// EAbort ends a command silently; every other Exception is shown in the error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Ends the command in progress without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A value that cannot be converted (a time outside one day, a malformed number).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An operating-system error while reading or writing a file that was opened.
class EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode)
        : Exception(std::move(message)), m_code(errorCode) {}
    int errorCode() const { return m_code; }

private:
    int m_code;
};

// The settings file could not be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};
