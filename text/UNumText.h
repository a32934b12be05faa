#pragma once

#include <cstdint>
#include <string>

// Number <-> text as the whole program writes and reads it. Locale-independent:
// the decimal separator is always a full stop.

// General format, at most 15 significant digits: "0", "0.0001", "1E-5", "-2.5E20".
std::string FloatToStr(double value);

// Decimal, with a minus sign when negative.
std::string IntToStr(std::int64_t value);

// Full-width digits, ＋ － ． Ｅ ｅ and the ideographic space (a Chinese input method's) read as
// their ASCII forms; the error message quotes the text as it was typed.

// Throw EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const std::string& text);

// Throw EConvertError "'%s' is not a valid integer value"; 32-bit signed range.
std::int32_t StrToInt(const std::string& text);

// The same checks without throwing.
bool TryStrToFloat(const std::string& text, double& value);
bool TryStrToInt(const std::string& text, std::int32_t& value);
