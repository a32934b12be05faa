#pragma once

#include "model/U3dnum.h"

#include <cstdint>
#include <vector>

enum class TForceFamily { Electric, Gravity };

// Which command produced the vectors, and so what they mean.
enum class TForceScope {
    Pair,          // Net: the force on Index1 from Index2
    ParticleTotal, // Net: the total on Index1; FromEach[i]: its part from particle i
    AllTotals,     // OnEach[i]: the total on particle i
};

// The vectors one calculation command reported, in newtons, exactly as printed.
struct TComputedForces {
    TForceFamily Family = TForceFamily::Electric;
    TForceScope Scope = TForceScope::Pair;
    std::int32_t Index1 = -1;
    std::int32_t Index2 = -1;
    T3DNum Net;
    std::vector<T3DNum> FromEach;
    std::vector<T3DNum> OnEach;
};
