#pragma once
#include <QString>
#include <stdexcept>

namespace hl {

// The one error type of business code. Its text is what the user sees:
// always "错误:" followed by the message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    const QString& text() const { return text_; }     // "错误:" + message
    const QString& message() const { return message_; }

private:
    QString message_;
    QString text_;
};

// Raised by the database layer; carries the transient flag used by the
// action retry (deadlock, serialization failure, busy database).
class DbError : public Error {
public:
    DbError(const QString& message, bool transient) : Error(message), transient_(transient) {}
    bool transient() const { return transient_; }

private:
    bool transient_;
};

[[noreturn]] void RaiseError(const QString& message);

}  // namespace hl
