#pragma once

#include "model/U3dnum.h"

// A vector with a scalar beside it; a force result keeps its signed magnitude in Value.
class T3DValueNum : public T3DNum {
public:
    double Value = 0;

    T3DValueNum() = default;

    using T3DNum::Set;
    void Set(double x, double y, double z, double value);
    void Clear();

    // The reports print Length(), never Value.
    std::string FqTotalText() const;
    std::string FgTotalText() const;
};
