#pragma once

#include <cstddef>
#include <string_view>

// The length of the longest start of UTF-8 text that has at most maxBytes and ends
// between two characters, so a cut text never ends in half a character.
inline std::size_t Utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}
