#include "text/UNumText.h"

#include "text/UException.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

std::string_view TrimBlanks(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// sign? (digits ('.' digits?)? | '.' digits) ([eE] sign? digits)?
bool IsDecimalNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

// What a Chinese input method types in full width, read as the ASCII it stands for: digits
// U+FF10..U+FF19, ＋ － ． Ｅ ｅ and the ideographic space. Everything else stays as it was.
std::string AsciiNumberText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if (i + 2 < text.size() && b(0) == 0xEF && (b(1) == 0xBC || b(1) == 0xBD)) {
            // U+FF00..U+FF7F: EF BC 80..BF, EF BD 80..BF
            const unsigned code = 0xFF00u + ((b(1) - 0xBCu) << 6) + (b(2) & 0x3Fu);
            if (code >= 0xFF10 && code <= 0xFF19) {
                out += static_cast<char>('0' + (code - 0xFF10));
                i += 3;
                continue;
            }
            const char ascii = code == 0xFF0B ? '+' : code == 0xFF0D ? '-' : code == 0xFF0E ? '.'
                             : code == 0xFF25 ? 'E' : code == 0xFF45 ? 'e' : '\0';
            if (ascii) {
                out += ascii;
                i += 3;
                continue;
            }
        } else if (i + 2 < text.size() && b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) {
            out += ' ';
            i += 3;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The text itself when it is plain ASCII (nearly always), else its ASCII reading.
const std::string& NumberText(const std::string& text, std::string& converted)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            converted = AsciiNumberText(text);
            return converted;
        }
    return text;
}

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

} // namespace

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // %g with 15 digits already rounds, drops trailing zeros and picks the same
    // notation; only its exponent ("e-08", "e+300") is written differently here.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    char* end = res.ptr;
    if (char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)))) {
        // Rewritten in place: one allocation for the finished text.
        *e = 'E';
        char* to = e + 1;
        const char* from = to;
        if (*from == '-')
            *to++ = *from++;
        else if (*from == '+')
            ++from;
        while (from + 1 < end && *from == '0')
            ++from;
        while (from < end)
            *to++ = *from++;
        end = to;
    }
    return std::string(buf, static_cast<std::size_t>(end - buf));
}

std::string IntToStr(std::int64_t value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool TryStrToFloat(const std::string& text, double& value)
{
    std::string converted;
    const std::string_view s = TrimBlanks(NumberText(text, converted));
    if (!IsDecimalNumber(s))
        return false;
    // Already checked to be plain decimal, so strtod cannot read hex, inf or nan here.
    const std::string number(s);
    double v = strtod_l(number.c_str(), nullptr, CLocale());
    if (std::isinf(v)) {
        // The largest doubles print as 1.79769313486232E308, a hair above the
        // largest double: that text must read back as what it shows.
        const long double wide = strtold_l(number.c_str(), nullptr, CLocale());
        if (std::fabs(wide) > 1.79769313486232e308L)
            return false; // overflow: no result computed from it would mean anything
        v = std::copysign(std::numeric_limits<double>::max(), v);
    }
    value = v;
    return true;
}

bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    std::string converted;
    std::string_view s = TrimBlanks(NumberText(text, converted));
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return false;
        v = v * 10 + (c - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

double StrToFloat(const std::string& text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}

std::int32_t StrToInt(const std::string& text)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return v;
}
