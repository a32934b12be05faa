#pragma once

#include "picture/UComputedForces.h"

// Told by the calculation commands what they computed; the command-line tool has none.
class TForceObserver {
public:
    virtual ~TForceObserver() = default;
    virtual void ForcesComputed(const TComputedForces& forces) = 0;
};
