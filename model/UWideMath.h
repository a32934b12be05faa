#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

// The force laws once more in long double, whose range holds any product of a few doubles:
// a distance of 1e-300 squared or a charge of 1e308 squared neither vanishes nor overflows.
using TWide = long double;
static_assert(std::numeric_limits<TWide>::max_exponent10 > 4 * 308, "long double must hold products of doubles");

// The double formula's result where it agrees with the long double one, so that ordinary
// reports keep the digits they have always printed; the long double result where the doubles
// overflowed, vanished or lost digits on the way (only a result beyond them is INF or 0).
inline double Agreed(double narrow, TWide wide)
{
    const double w = static_cast<double>(wide);
    if (std::isfinite(narrow) && std::isfinite(w) && std::fabs(narrow - w) <= 4 * DBL_EPSILON * std::fabs(w))
        return narrow;
    return w;
}
