#pragma once

#include "text/UUtf8.h"

#include <cstddef>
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
    EInOutError(const std::string& message, const std::string& reason) : Exception(message), Reason(reason) {}
    // Why, where known (a sentence in Chinese); the window shows it on a line under the message.
    std::string Reason;
};

// A message as the front ends show it: at most maxBytes, cut at a character boundary and
// marked with "…", so a megabyte pasted into a field does not come back as a megabyte of message.
inline std::string ShortMessage(const std::string& message, std::size_t maxBytes = 1000)
{
    if (message.size() <= maxBytes)
        return message;
    return message.substr(0, Utf8Prefix(message, maxBytes)) + "…";
}
