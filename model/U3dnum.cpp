#include "model/U3dnum.h"

#include "model/UPhysics.h"
#include "model/UWideMath.h"
#include "text/UNumText.h"

#include <cmath>

void T3DNum::Set(double x, double y, double z)
{
    X = x;
    Y = y;
    Z = z;
}

void T3DNum::Clear()
{
    X = 0;
    Y = 0;
    Z = 0;
}

double T3DNum::Length() const
{
    return Agreed(std::sqrt(X * X + Y * Y + Z * Z), std::sqrt(TWide(X) * X + TWide(Y) * Y + TWide(Z) * Z));
}

double T3DNum::LengthXY() const
{
    return Agreed(std::sqrt(X * X + Y * Y), std::sqrt(TWide(X) * X + TWide(Y) * Y));
}

double T3DNum::Angle() const
{
    const double l = LengthXY();
    if (l == 0)
        return 0;
    // A force beyond the doubles keeps its NaN angle.
    if (!std::isfinite(l))
        return std::acos(X / l);
    // acos(X / l) without the roundings of l and the ratio, which acos magnifies: the nearest
    // double to the angle, so that its degrees print right too.
    return static_cast<double>(std::atan2(TWide(std::fabs(Y)), TWide(X)));
}

double T3DNum::AngleXY() const
{
    const double l = Length();
    if (l == 0)
        return 0;
    if (!std::isfinite(l)) {
        // Rounding can put the ratio a hair above 1; acos would then give NaN.
        const double ratio = LengthXY() / l;
        return std::acos(ratio > 1 ? 1 : ratio);
    }
    return static_cast<double>(std::atan2(TWide(std::fabs(Z)), std::sqrt(TWide(X) * X + TWide(Y) * Y)));
}

double T3DNum::RadToDeg(double radians) const
{
    return radians * 180 * (1 / Physics::Pi);
}

std::string T3DNum::FqComponentsText() const
{
    return "X轴的电磁力Fqx(N):" + FloatToStr(X) + "\r\n"
           "Y轴的电磁力Fqy(N):" + FloatToStr(Y) + "\r\n"
           "Z轴的电磁力Fqz(N):" + FloatToStr(Z) + "\r\n";
}

std::string T3DNum::FgComponentsText() const
{
    return "X轴的引力Fgx(N):" + FloatToStr(X) + "\r\n"
           "Y轴的引力Fgy(N):" + FloatToStr(Y) + "\r\n"
           "Z轴的引力Fgz(N):" + FloatToStr(Z) + "\r\n";
}
