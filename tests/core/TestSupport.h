#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

// Expected forces are worked out apart from the code under test (by hand and with
// another program), never by calling it.

// 1/(4π·ε0) with ε0 = 8.85418781762e-12 F/m: the electric force between 1 C and 1 C at
// 1 m, and equally between 1e-8 C and 1e-8 C at 1e-8 m (the default crystal's edge).
constexpr double CoulombK = 8987551787.3685722;
// G·m·m/a² for the default crystal (m = 1e-8 kg, a = 1e-8 m): G itself.
constexpr double GravityEdge = 6.672e-11;

// Relative comparison: closed forms and the code round differently in the last bits.
inline ::testing::AssertionResult NearRel(double actual, double expected, double rel = 1e-12)
{
    const double diff = std::fabs(actual - expected);
    if (diff <= rel * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << actual << " differs from " << expected
                                         << " by " << diff / std::fabs(expected) << " relative";
}

#define EXPECT_REL(actual, expected) EXPECT_TRUE(NearRel((actual), (expected)))

// The number printed after label up to the next CR LF; NaN when the label is missing.
inline double NumberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nan("");
    const std::size_t start = at + label.size();
    const std::size_t end = text.find("\r\n", start);
    return std::strtod(text.substr(start, end - start).c_str(), nullptr);
}

inline std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The total reports of a zero vector: every number prints as a single 0.
inline const std::string ZeroFqTotal = "X轴的电磁力Fqx(N):0\r\n"
                                       "Y轴的电磁力Fqy(N):0\r\n"
                                       "Z轴的电磁力Fqz(N):0\r\n"
                                       "电磁力的总值Fq(N):0\r\n"
                                       "电磁力总值与XY平面的角度AngleXY(弧度):0\r\n"
                                       "电磁力总值与XY平面的角度AngleXY(角度):0\r\n"
                                       "电磁力的总值在XY平面的投影与X轴的角度Angle(弧度):0\r\n"
                                       "电磁力的总值在XY平面的投影与X轴的角度Angle(角度):0\r\n";
inline const std::string ZeroFgTotal = "X轴的引力Fgx(N):0\r\n"
                                       "Y轴的引力Fgy(N):0\r\n"
                                       "Z轴的引力Fgz(N):0\r\n"
                                       "引力的总值Fg(N):0\r\n"
                                       "引力总值与XY平面的角度AngleXY(弧度):0\r\n"
                                       "引力总值与XY平面的角度AngleXY(角度):0\r\n"
                                       "引力的总值在XY平面的投影与X轴的角度Angle(弧度):0\r\n"
                                       "引力的总值在XY平面的投影与X轴的角度Angle(角度):0\r\n";

inline const std::string StarLine = "**************************************\r\n";
