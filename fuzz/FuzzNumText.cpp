// Number text: any text read as a double or an integer, and any double written and read back.

#include "FuzzCheck.h"

#include "text/UException.h"
#include "text/UNumText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// what() ends at the first NUL byte of a message.
bool SameMessage(const char* what, const std::string& expected)
{
    return std::string(what) == expected.c_str();
}

bool OnlyNumberCharacters(const std::string& text)
{
    return text.find_first_not_of("-0123456789.E") == std::string::npos;
}

// The text the program prints for a finite value reads back as the same text.
void CheckPrintedReadsBack(double value)
{
    const std::string printed = FloatToStr(value);
    FuzzCheck(OnlyNumberCharacters(printed), "printed number uses only -0-9.E");
    double back = 0;
    FuzzCheck(TryStrToFloat(printed, back), "printed number reads back");
    FuzzCheck(FloatToStr(back) == printed, "printed number reads back as the same text");
    // Half a unit of the 15th digit, and the rounding of reading it back.
    if (std::fabs(value) >= 2.2250738585072014e-308)
        FuzzCheck(std::fabs(back - value) <= 5.5e-15 * std::fabs(value), "printed number within 15 digits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    double value = 0;
    const bool isFloat = TryStrToFloat(text, value);
    try {
        FuzzCheck(StrToFloat(text) == value && isFloat, "StrToFloat agrees with TryStrToFloat");
    } catch (const EConvertError& e) {
        FuzzCheck(!isFloat, "StrToFloat refuses only what TryStrToFloat refuses");
        FuzzCheck(SameMessage(e.what(), "'" + text + "' is not a valid floating point value"), "float error names the text");
    }
    if (isFloat) {
        // Overflow, infinities and NaN are refused, so every accepted number is finite.
        FuzzCheck(std::isfinite(value), "accepted float is finite");
        CheckPrintedReadsBack(value);
    }

    std::int32_t integer = 0;
    const bool isInt = TryStrToInt(text, integer);
    try {
        FuzzCheck(StrToInt(text) == integer && isInt, "StrToInt agrees with TryStrToInt");
    } catch (const EConvertError& e) {
        FuzzCheck(!isInt, "StrToInt refuses only what TryStrToInt refuses");
        FuzzCheck(SameMessage(e.what(), "'" + text + "' is not a valid integer value"), "integer error names the text");
    }
    if (isInt) {
        std::int32_t back = 0;
        FuzzCheck(TryStrToInt(IntToStr(integer), back) && back == integer, "integer reads back");
        FuzzCheck(isFloat && value == integer, "every integer text is a float text of the same value");
    }

    // The same bytes as the bits of a double and of an integer.
    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        if (std::isfinite(bits))
            CheckPrintedReadsBack(bits);
        else
            FuzzCheck(FloatToStr(bits) == (std::isnan(bits) ? "NAN" : bits < 0 ? "-INF" : "INF"), "non-finite text");
        std::int64_t wide = 0;
        std::memcpy(&wide, data, sizeof wide);
        FuzzCheck(IntToStr(wide) == std::to_string(wide), "integer text is decimal");
    }
    return 0;
}
