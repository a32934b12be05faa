#pragma once

#include <stdexcept>
#include <string>

// The program's error classes. A command that meets one is abandoned and the
// front end shows the message (the window in its error box, the tool on stderr).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A record file that cannot be read or written, or no printer to print on.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
