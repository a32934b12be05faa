#pragma once

#include <string>

// Three Cartesian components: a force in newtons, or a position difference in metres.
class T3DNum {
public:
    double X = 0;
    double Y = 0;
    double Z = 0;

    T3DNum() = default;

    void Set(double x, double y, double z);
    void Clear();

    double Length() const;
    double LengthXY() const;
    // Angle between the XY projection and the +X axis, 0..pi (the sign of Y is not kept).
    double Angle() const;
    // Angle between the vector and the XY plane, 0..pi/2 (the sign of Z is not kept).
    double AngleXY() const;
    double RadToDeg(double radians) const;

    std::string FqComponentsText() const;
    std::string FgComponentsText() const;
};
