/*
 * Checks the three-component vectors T3DNum and T3DValueNum: setting and clearing, lengths and
 * angles, conversion to degrees, and the text reports of total and component forces. A table of
 * VectorCase rows drives two parameterised tests. One compares the geometry in radians. The other
 * compares every printed line of the electric and gravity reports, which share the same number
 * strings and differ only in their labels. The rows cover the axis directions with both signs,
 * components whose squares leave the range of doubles, and an infinite component.
 */
#include "model/U3dnum.h"
#include "model/U3dvaluenum.h"
#include "text/UNumText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// This is π to the digits a double holds, so RadToDeg(Pi) prints as 180.
const double Pi = 3.141592653589793;

TEST(Vector, StartsAtZeroAndClears)
{
    T3DValueNum v;
    EXPECT_EQ(v.X, 0.0);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.Z, 0.0);
    EXPECT_EQ(v.Value, 0.0);
    v.Set(1, 2, 3, 4);
    EXPECT_EQ(v.Z, 3.0);
    EXPECT_EQ(v.Value, 4.0);
    v.Set(5, 6, 7); // the three-component form leaves Value alone
    EXPECT_EQ(v.X, 5.0);
    EXPECT_EQ(v.Value, 4.0);
    // Clear resets Value along with the three components.
    v.Clear();
    EXPECT_EQ(v.X, 0.0);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.Z, 0.0);
    EXPECT_EQ(v.Value, 0.0);
}

// Geometry in radians, and the numbers of the total report as printed.
struct VectorCase {
    const char* Name;
    double X, Y, Z;
    // Angle is the angle from the XY projection to the X axis, and AngleXY is the angle to the XY
    // plane; neither carries a sign, so both -Y and -Z give π/2.
    double Length, LengthXY, Angle, AngleXY;
    // These are the printed forms, with at most 15 significant digits and trailing zeros dropped,
    // so π/2 prints as 1.5707963267949.
    const char* Xt; const char* Yt; const char* Zt;
    const char* LengthT; const char* AngleXYRad; const char* AngleXYDeg; const char* AngleRad; const char* AngleDeg;
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.Name; }

// A zero vector has every angle 0 rather than NaN, while an infinite component leaves the length
// infinite and makes both angles NaN.
const VectorCase VectorCases[] = {
    {"Zero", 0, 0, 0, 0, 0, 0, 0, "0", "0", "0", "0", "0", "0", "0", "0"},
    {"MinusX", -2, 0, 0, 2, 2, Pi, 0, "-2", "0", "0", "2", "0", "0", "3.14159265358979", "180"},
    {"PlusY", 0, 3, 0, 3, 3, Pi / 2, 0, "0", "3", "0", "3", "0", "0", "1.5707963267949", "90"},
    {"MinusY", 0, -3, 0, 3, 3, Pi / 2, 0, "0", "-3", "0", "3", "0", "0", "1.5707963267949", "90"},
    {"PlusZ", 0, 0, 5, 5, 0, 0, Pi / 2, "0", "0", "5", "5", "1.5707963267949", "90", "0", "0"},
    {"MinusZ", 0, 0, -5, 5, 0, 0, Pi / 2, "0", "0", "-5", "5", "1.5707963267949", "90", "0", "0"},
    {"MinusXMinusY", -1, -1, 0, 1.4142135623730951, 1.4142135623730951, 3 * Pi / 4, 0, "-1", "-1", "0",
     "1.4142135623731", "0", "0", "2.35619449019234", "135"},
    {"ThreeFour", 3, 4, 0, 5, 5, 0.9272952180016122, 0, "3", "4", "0", "5", "0", "0", "0.927295218001612",
     "53.130102354156"},
    // atan(1/√2) is 35.26438968275465649…° (with the program's π): the last digit is 7.
    {"Diagonal", 1, 1, 1, 1.7320508075688772, 1.4142135623730951, Pi / 4, 0.6154797086703874, "1", "1", "1",
     "1.73205080756888", "0.615479708670387", "35.2643896827547", "0.785398163397448", "45"},
    // Components whose squares leave the range of doubles.
    {"Huge", 3e200, -4e200, 0, 5e200, 5e200, 0.9272952180016122, 0, "3E200", "-4E200", "0", "5E200", "0", "0",
     "0.927295218001612", "53.130102354156"},
    {"Tiny", 0, 3e-200, -4e-200, 5e-200, 3e-200, Pi / 2, 0.9272952180016122, "0", "3E-200", "-4E-200", "5E-200",
     "0.927295218001612", "53.130102354156", "1.5707963267949", "90"},
    // An overflowed force: its length is infinite, its direction lost.
    {"Overflowed", INFINITY, 0, 0, INFINITY, INFINITY, NAN, NAN, "INF", "0", "0", "INF", "NAN", "NAN", "NAN", "NAN"},
};

class VectorGeometry : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorGeometry, LengthsAndAngles)
{
    const VectorCase& c = GetParam();
    T3DNum v;
    v.Set(c.X, c.Y, c.Z);
    // Each of the four pairs is checked with the comparison that suits its expected value.
    for (auto [actual, expected] : {std::pair{v.Length(), c.Length}, std::pair{v.LengthXY(), c.LengthXY},
                                    std::pair{v.Angle(), c.Angle}, std::pair{v.AngleXY(), c.AngleXY}}) {
        // NaN never equals itself, so it can only be checked with isnan.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual));
        else if (expected == 0 || std::isinf(expected))
            EXPECT_EQ(actual, expected);
        else
            EXPECT_REL(actual, expected);
    }
}

TEST_P(VectorGeometry, TotalReportsPrintEveryLine)
{
    const VectorCase& c = GetParam();
    T3DValueNum v;
    v.Set(c.X, c.Y, c.Z, -123.0); // Value is never printed
    const std::string n = "\r\n";
    // Both reports print the same eight numbers: the three components, the length, then AngleXY
    // and Angle, each in radians and in degrees.
    EXPECT_EQ(v.FqTotalText(), std::string("X轴的电磁力Fqx(N):") + c.Xt + n +
                                   "Y轴的电磁力Fqy(N):" + c.Yt + n +
                                   "Z轴的电磁力Fqz(N):" + c.Zt + n +
                                   "电磁力的总值Fq(N):" + c.LengthT + n +
                                   "电磁力总值与XY平面的角度AngleXY(弧度):" + c.AngleXYRad + n +
                                   "电磁力总值与XY平面的角度AngleXY(角度):" + c.AngleXYDeg + n +
                                   "电磁力的总值在XY平面的投影与X轴的角度Angle(弧度):" + c.AngleRad + n +
                                   "电磁力的总值在XY平面的投影与X轴的角度Angle(角度):" + c.AngleDeg + n);
    EXPECT_EQ(v.FgTotalText(), std::string("X轴的引力Fgx(N):") + c.Xt + n +
                                   "Y轴的引力Fgy(N):" + c.Yt + n +
                                   "Z轴的引力Fgz(N):" + c.Zt + n +
                                   "引力的总值Fg(N):" + c.LengthT + n +
                                   "引力总值与XY平面的角度AngleXY(弧度):" + c.AngleXYRad + n +
                                   "引力总值与XY平面的角度AngleXY(角度):" + c.AngleXYDeg + n +
                                   "引力的总值在XY平面的投影与X轴的角度Angle(弧度):" + c.AngleRad + n +
                                   "引力的总值在XY平面的投影与X轴的角度Angle(角度):" + c.AngleDeg + n);
    // The component reports are exactly the first three lines of the matching total report.
    EXPECT_EQ(v.FqComponentsText(), std::string("X轴的电磁力Fqx(N):") + c.Xt + n + "Y轴的电磁力Fqy(N):" + c.Yt + n +
                                        "Z轴的电磁力Fqz(N):" + c.Zt + n);
    EXPECT_EQ(v.FgComponentsText(), std::string("X轴的引力Fgx(N):") + c.Xt + n + "Y轴的引力Fgy(N):" + c.Yt + n +
                                        "Z轴的引力Fgz(N):" + c.Zt + n);
}

INSTANTIATE_TEST_SUITE_P(Table, VectorGeometry, ::testing::ValuesIn(VectorCases),
                         [](const ::testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.Name); });

TEST(Vector, ReportOfForceLikeNumbers)
{
    T3DValueNum f;
    // X is tiny beside Y, so the length prints as 2500000000, and the angle to X, about π/2 plus
    // 6e-21, rounds to the same 1.5707963267949 that an exact π/2 gives.
    f.Set(-1.5e-11, 2.5e9, 0, 7);
    EXPECT_EQ(f.FgTotalText(), "X轴的引力Fgx(N):-1.5E-11\r\n"
                               "Y轴的引力Fgy(N):2500000000\r\n"
                               "Z轴的引力Fgz(N):0\r\n"
                               "引力的总值Fg(N):2500000000\r\n"
                               "引力总值与XY平面的角度AngleXY(弧度):0\r\n"
                               "引力总值与XY平面的角度AngleXY(角度):0\r\n"
                               "引力的总值在XY平面的投影与X轴的角度Angle(弧度):1.5707963267949\r\n"
                               "引力的总值在XY平面的投影与X轴的角度Angle(角度):90\r\n");
}

TEST(Vector, RadToDeg)
{
    const T3DNum v;
    // RadToDeg(Pi) must print as exactly 180, while Pi / 4 only needs to come close to 45.
    EXPECT_EQ(FloatToStr(v.RadToDeg(Pi)), "180");
    EXPECT_REL(v.RadToDeg(Pi / 4), 45.0);
    EXPECT_EQ(v.RadToDeg(0), 0.0);
}

} // namespace
