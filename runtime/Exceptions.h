#pragma once

#include <exception>
#include <string>

// The root of every failure the program reports: it carries the text the user is shown, in
// UTF-16 as the windows show it, and in UTF-8 for what().
class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);

    const std::u16string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_; // what() must hand out a pointer that lives as long as the exception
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
// The one place a text that is no integer is reported from; the message quotes it whole.
[[noreturn]] void RaiseNotAnInteger(std::u16string_view text);
