#pragma once
// The exceptions the program raises for database, file and platform failures.
// They travel up to the one application exception handler at the event-loop
// boundary; senders report device-link failures as result codes instead.
#include <QString>
#include <exception>
#include <stdexcept>

namespace orvane {

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A file could not be opened, written or closed.
class FileError : public AppError {
public:
    FileError(const QString& message, const QString& path)
        : AppError(message)
        , path_(path)
    {
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A database failure. `code` is the error code the rest of the program acts
// on (11276: the connection to the meet server was lost); `nativeCode` is the
// driver's own code, kept for the message.
class DatabaseError : public AppError {
public:
    static constexpr int ConnectionLost = 11276;

    DatabaseError(const QString& message, int code = 0, const QString& nativeCode = {})
        : AppError(message)
        , code_(code)
        , nativeCode_(nativeCode)
    {
    }
    int code() const { return code_; }
    const QString& nativeCode() const { return nativeCode_; }

private:
    int code_;
    QString nativeCode_;
};

// True when `e` is a DatabaseError saying the established connection was
// lost (the case the program restarts for).
bool IsConnectionLost(std::exception_ptr e);

// The text to show for any exception: an AppError's message, another
// exception's what(), or a fixed text for anything else.
QString ExceptionMessage(std::exception_ptr e);

} // namespace orvane
