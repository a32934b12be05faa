/*
 * Sets and clears a vector together with its scalar Value, and builds the total-force reports: the
 * three component lines, then the length, the angle to the XY plane and the angle of the XY
 * projection to the X axis, each in radians and degrees. The electric and gravity reports share
 * one builder and differ only in their labels.
 */
#include "model/U3dvaluenum.h"

#include "text/UNumText.h"

void T3DValueNum::Set(double x, double y, double z, double value)
{
    T3DNum::Set(x, y, z);
    Value = value;
}

void T3DValueNum::Clear()
{
    Value = 0;
    T3DNum::Clear();
}

namespace {

// Lines 4 to 8 of a total report; the two families differ only in their word for the force.
std::string TotalLines(const T3DNum& v, const char* total, const char* word)
{
    // Each angle is worked out once, so its radian line and degree line print the same value.
    const double angleXY = v.AngleXY();
    const double angle = v.Angle();
    return std::string(total) + FloatToStr(v.Length()) + "\r\n"
         + word + "总值与XY平面的角度AngleXY(弧度):" + FloatToStr(angleXY) + "\r\n"
         + word + "总值与XY平面的角度AngleXY(角度):" + FloatToStr(v.RadToDeg(angleXY)) + "\r\n"
         + word + "的总值在XY平面的投影与X轴的角度Angle(弧度):" + FloatToStr(angle) + "\r\n"
         + word + "的总值在XY平面的投影与X轴的角度Angle(角度):" + FloatToStr(v.RadToDeg(angle)) + "\r\n";
}

} // namespace

std::string T3DValueNum::FqTotalText() const
{
    return FqComponentsText() + TotalLines(*this, "电磁力的总值Fq(N):", "电磁力");
}

std::string T3DValueNum::FgTotalText() const
{
    return FgComponentsText() + TotalLines(*this, "引力的总值Fg(N):", "引力");
}
