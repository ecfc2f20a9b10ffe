#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The root of every failure the program reports: it carries the text the user is shown.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_; // what() must hand out a pointer that lives as long as the exception
};

// A text that is not a number of the kind asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An arithmetic operation without a defined result, such as 0 / 0.
class EInvalidOp : public Exception {
public:
    using Exception::Exception;
};

// A random source that handed out a draw outside [0, 1), which no uniform draw can be.
class EDrawOutOfRange : public Exception {
public:
    using Exception::Exception;
};

// The one place an invalid floating-point operation is reported from.
[[noreturn]] void RaiseInvalidOp();
// The one place a draw outside [0, 1) is reported from; the message quotes it.
[[noreturn]] void RaiseDrawOutOfRange(double draw);
