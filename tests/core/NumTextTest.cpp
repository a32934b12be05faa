/*
 * Tests the number text routines FloatToStr, IntToStr, StrToFloat and StrToInt. Table-driven
 * GoogleTest suites fix the printed form of doubles, which inputs each parser accepts or refuses,
 * and the exact wording of EConvertError. A comma-decimal locale is installed around one test to
 * show that printing and parsing ignore LC_NUMERIC. A round-trip test sends about twenty thousand
 * doubles through print, parse and print again. A last table covers full-width input.
 */
#include "text/UException.h"
#include "text/UNumText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const double Inf = std::numeric_limits<double>::infinity();
const double Pi = 3.141592653589793;

// One printing expectation: Value must print as exactly Text, and Text also names the test
// instance through PrintTo.
struct FloatCase {
    double Value;
    const char* Text;
};

// Readable test names in the CTest listing.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.Text; }

const FloatCase FloatCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1e-8, "1E-8"},
    {0.0001, "0.0001"},
    {0.00001, "1E-5"},
    {0.000123456789, "0.000123456789"},
    {123456789012345.0, "123456789012345"},
    {1234567890123456.0, "1.23456789012346E15"},
    {1e15, "1E15"},
    {999999999999999.9, "1E15"},
    {0.1 + 0.2, "0.3"},
    {Pi, "3.14159265358979"},
    {-2.5e-20, "-2.5E-20"},
    {1.5e300, "1.5E300"},
    {-2.5e20, "-2.5E20"},
    {5e-324, "4.94065645841247E-324"},
    {-1.0, "-1"},
    {100.0, "100"},
    {0.5, "0.5"},
    {Inf, "INF"},
    {-Inf, "-INF"},
    {std::nan(""), "NAN"},
};

class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, PrintsGeneralFormatWith15Digits)
{
    EXPECT_EQ(FloatToStr(GetParam().Value), GetParam().Text);
}

// Each row of FloatCases becomes one test here, and the comma-locale test walks the same rows.
INSTANTIATE_TEST_SUITE_P(Table, FloatText, ::testing::ValuesIn(FloatCases));

TEST(IntText, PrintsDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");
    // The minimum is written -2147483647 - 1 because 2147483648 does not fit in int, so the
    // literal would not be an int before negation.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

// A locale that writes 1,5: the system's when it has one, otherwise compiled privately
// (Debian installs none by default) so that the check runs rather than skips.
class CommaLocale {
public:
    // Tries installed locales first. Only when none gives a comma does it make a private
    // directory, compile de_DE there with localedef and point LOCPATH at it before trying again.
    // Any failure along the way leaves Active() false.
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (Use(name))
                return;
        // mkdtemp rewrites the X characters in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/kalvoria-locale-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        FMadeDir = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + FMadeDir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        // setlocale looks for compiled locales under LOCPATH, so this must be set before the
        // second Use. It stays set until the destructor.
        setenv("LOCPATH", FMadeDir.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    // Resets LC_NUMERIC to C whether or not a locale was taken. It removes LOCPATH and the
    // compiled locale only if the constructor made them, so later tests see the default locale.
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (!FMadeDir.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(FMadeDir, ignored);
        }
    }
    bool Active() const { return FActive; }

private:
    // Sets LC_NUMERIC to name and keeps it only if its decimal point really is a comma; otherwise
    // it falls back to C so that an unsuitable locale never lingers.
    bool Use(const char* name)
    {
        FActive = std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",";
        if (!FActive)
            std::setlocale(LC_NUMERIC, "C");
        return FActive;
    }
    bool FActive = false;
    std::string FMadeDir;
};

// Under the comma locale every FloatCases row must still print with a full stop, and parsing must
// accept only the full stop. Accepting 1,5 here would show a parser that follows LC_NUMERIC.
TEST(FloatTextLocale, FullStopUnderCommaLocale)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma is available";
    for (const FloatCase& c : FloatCases)
        EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Text;
    EXPECT_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

// Whatever the program prints it can read back to the same text.
TEST(FloatTextRoundTrip, ReadingPrintedTextPrintsTheSame)
{
    std::vector<double> values;
    // Covers powers of ten from the subnormal 1e-323 up to 1e307, and their multiples by -7/3,
    // whose repeating digits fill all 15 printed places. The range stops at 307 so that -7/3 times
    // the power stays finite.
    for (int e = -323; e <= 307; ++e) {
        values.push_back(std::pow(10.0, e));
        values.push_back(-7.0 / 3.0 * std::pow(10.0, e));
    }
    // A fixed seed keeps the random set the same on every run. Each draw is copied into the bits
    // of a double, which spreads values over every exponent including subnormals; NaNs and
    // infinities are dropped.
    std::mt19937_64 random(20210101);
    while (values.size() < 20000) {
        const std::uint64_t bits = random();
        double v;
        static_assert(sizeof v == sizeof bits);
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    // The extremes of the normal range, plus two values just below DBL_MAX that print close to the
    // overflow edge.
    values.insert(values.end(), {DBL_MIN, -DBL_MIN, 1.7976931348623e308, -1.79769313486231e308, DBL_MAX, -DBL_MAX});
    for (double v : values) {
        const std::string text = FloatToStr(v);
        double back = 0;
        // Printing must give text the parser accepts, and printing the parsed value must give the
        // same text again. The text is then a fixed point even where 15 digits cannot recover
        // every bit.
        ASSERT_TRUE(TryStrToFloat(text, back)) << text;
        ASSERT_EQ(FloatToStr(back), text);
        // For normal values the parsed value must lie within half a unit of the 15th digit, at
        // most 5e-15 relative. Subnormals carry fewer significant bits and are exempt.
        if (std::fabs(v) >= DBL_MIN) {
            ASSERT_LE(std::fabs(back - v), 5e-15 * std::fabs(v)) << text;
        }
    }
}

struct ParseCase {
    const char* Text;
    std::optional<double> Value; // nullopt: refused
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << "'" << c.Text << "'"; }

class FloatParse : public ::testing::TestWithParam<ParseCase> {};

// A refused text must throw EConvertError with a message that quotes the text exactly as given.
// The FAIL inside the try reports a text that was accepted instead.
TEST_P(FloatParse, AcceptsDecimalNumbersOnly)
{
    const ParseCase& c = GetParam();
    if (!c.Value) {
        try {
            StrToFloat(c.Text);
            FAIL() << "accepted '" << c.Text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.Text) + "' is not a valid floating point value");
        }
        return;
    }
    const double v = StrToFloat(c.Text);
    // An expected zero is compared exactly; any other value goes through EXPECT_REL from
    // TestSupport.
    if (*c.Value == 0)
        EXPECT_EQ(v, 0.0);
    else
        EXPECT_REL(v, *c.Value);
}

// Accepted: surrounding spaces and tabs, a leading plus, either case of E and a signed exponent.
// Refused: empty or blank text, a decimal comma, hex, trailing characters, an exponent without
// digits, a lone sign, every spelling of infinity or NaN, and values that overflow a double.
INSTANTIATE_TEST_SUITE_P(Table, FloatParse,
                         ::testing::Values(ParseCase{"1.5", 1.5}, ParseCase{"  1.5  ", 1.5},
                                           ParseCase{"\t-2.5E-20 ", -2.5e-20}, ParseCase{"+3", 3.0},
                                           ParseCase{"1e5", 1e5}, ParseCase{"1E+5", 1e5},
                                           ParseCase{"1E-8", 1e-8}, ParseCase{"1.5E300", 1.5e300},
                                           ParseCase{"0.000123456789", 0.000123456789},
                                           ParseCase{"5e-324", 4.9406564584124654e-324},
                                           ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt},
                                           ParseCase{"1,5", std::nullopt}, ParseCase{"0x10", std::nullopt},
                                           ParseCase{"abc", std::nullopt}, ParseCase{"1.5abc", std::nullopt},
                                           ParseCase{"1.5 2", std::nullopt}, ParseCase{"1e", std::nullopt},
                                           ParseCase{"-", std::nullopt}, ParseCase{"inf", std::nullopt},
                                           ParseCase{"INF", std::nullopt}, ParseCase{"-Infinity", std::nullopt},
                                           ParseCase{"nan", std::nullopt}, ParseCase{"NAN", std::nullopt},
                                           ParseCase{"1e999", std::nullopt}, ParseCase{"-1e999", std::nullopt},
                                           // The largest double as printed reads back; just above it overflows.
                                           ParseCase{"1.79769313486232E308", DBL_MAX},
                                           ParseCase{"-1.79769313486232E308", -DBL_MAX},
                                           ParseCase{"1.79769313486233E308", std::nullopt}));

// Values below the smallest subnormal are accepted rather than refused as overflow is; the result
// is zero or a finite subnormal. -0 parses to a zero that prints without a sign.
TEST(FloatParseEdges, UnderflowAndNegativeZero)
{
    const double tiny = StrToFloat("1e-400");
    EXPECT_TRUE(tiny == 0 || (std::fabs(tiny) < DBL_MIN && std::isfinite(tiny)));
    const double negativeZero = StrToFloat("-0");
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_EQ(FloatToStr(negativeZero), "0");
}

struct IntCase {
    const char* Text;
    std::optional<std::int32_t> Value; // nullopt: refused
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "'" << c.Text << "'"; }

class IntParse : public ::testing::TestWithParam<IntCase> {};

// The same refusal contract as FloatParse, with its own message wording.
TEST_P(IntParse, Accepts32BitDecimalIntegersOnly)
{
    const IntCase& c = GetParam();
    if (!c.Value) {
        try {
            StrToInt(c.Text);
            FAIL() << "accepted '" << c.Text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.Text) + "' is not a valid integer value");
        }
        return;
    }
    EXPECT_EQ(StrToInt(c.Text), *c.Value);
}

// The exact int32 bounds are accepted, and one past either bound is refused, as is a twenty-digit
// value; -0 reads as plain 0. Decimal points, exponents, commas and hex are refused even where the
// value would be whole, as with 1e3.
INSTANTIATE_TEST_SUITE_P(Table, IntParse,
                         ::testing::Values(IntCase{"0", 0}, IntCase{" 42 ", 42}, IntCase{"+7", 7}, IntCase{"-0", 0},
                                           IntCase{"-2147483648", -2147483647 - 1},
                                           IntCase{"2147483647", 2147483647}, IntCase{"", std::nullopt},
                                           IntCase{" ", std::nullopt}, IntCase{"2147483648", std::nullopt},
                                           IntCase{"-2147483649", std::nullopt},
                                           IntCase{"99999999999999999999", std::nullopt},
                                           IntCase{"1.5", std::nullopt}, IntCase{"1e3", std::nullopt},
                                           IntCase{"1,5", std::nullopt}, IntCase{"0x10", std::nullopt},
                                           IntCase{"abc", std::nullopt}, IntCase{"12abc", std::nullopt},
                                           IntCase{"-", std::nullopt}));

// What a Chinese input method types in full width reads as the ASCII it stands for; the message
// of a text that is still no number quotes it as typed.
struct WideCase {
    // Float and Int are judged separately, so one text can be a valid float yet be refused as an
    // integer.
    const char* Text;
    std::optional<double> Float;      // nullopt: refused
    std::optional<std::int32_t> Int;  // nullopt: refused
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << "'" << c.Text << "'"; }

class FullWidthParse : public ::testing::TestWithParam<WideCase> {};

// Both parsers run on every text. A refusal message quotes the text in its full-width form, not
// the ASCII it was converted to.
TEST_P(FullWidthParse, ReadsAsItsAsciiForm)
{
    const WideCase& c = GetParam();
    if (c.Float) {
        EXPECT_EQ(StrToFloat(c.Text), *c.Float);
    } else {
        try {
            StrToFloat(c.Text);
            FAIL() << "accepted as float '" << c.Text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.Text) + "' is not a valid floating point value");
        }
    }
    if (c.Int) {
        EXPECT_EQ(StrToInt(c.Text), *c.Int);
    } else {
        try {
            StrToInt(c.Text);
            FAIL() << "accepted as integer '" << c.Text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.Text) + "' is not a valid integer value");
        }
    }
}

// Full-width digits, signs, full stop and E map to ASCII, and the ideographic space U+3000 is
// trimmed like a space. 2147483648 is a valid float but one past the int32 maximum, so only
// StrToInt refuses it. The minus sign U+2212 and the full-width per cent sign are not mapped, and
// a lone sign or a lone U+3000 leaves no number.
INSTANTIATE_TEST_SUITE_P(
    Table, FullWidthParse,
    ::testing::Values(WideCase{"０１２３４５６７８９", 123456789.0, 123456789},
                      WideCase{"１２３", 123.0, 123}, WideCase{"－７", -7.0, -7}, WideCase{"＋８", 8.0, 8},
                      WideCase{"３．５", 3.5, std::nullopt}, WideCase{"３Ｅ－１０", 3e-10, std::nullopt},
                      WideCase{"２ｅ＋５", 2e5, std::nullopt}, WideCase{"\u3000４２\u3000", 42.0, 42},
                      // Full width and ASCII mixed, as an input method switched half-way gives.
                      WideCase{"1．5E－8", 1.5e-8, std::nullopt}, WideCase{"－2147483648", -2147483648.0, -2147483647 - 1},
                      WideCase{"２１４７４８３６４８", 2147483648.0, std::nullopt},
                      // Still no number: full-width comma, letters, other wide signs, a lone sign.
                      WideCase{"３，０Ｅ－１０", std::nullopt, std::nullopt}, WideCase{"ａｂｃ", std::nullopt, std::nullopt},
                      WideCase{"１Ｅ", std::nullopt, std::nullopt}, WideCase{"－", std::nullopt, std::nullopt},
                      WideCase{"\u3000", std::nullopt, std::nullopt}, WideCase{"１\u2212２", std::nullopt, std::nullopt},
                      WideCase{"１２３％", std::nullopt, std::nullopt}, WideCase{"Ｘ１", std::nullopt, std::nullopt},
                      // A cut sequence is no digit.
                      WideCase{"1\xEF\xBC", std::nullopt, std::nullopt}));

} // namespace
