#pragma once

#include "lattice/UParallelRows.h"
#include "model/U3dvaluenum.h"

#include <cstdint>

class TCrystalNodes;

// The net force on every particle, spread over the machine's cores. Each component is the exact
// sum over the stored positions, charges and masses, rounded once (UAccurateKernel.h has the
// bound), so entry i is what the per-particle total of particle i reports, bit for bit: the
// same row, whichever thread does it. The lattice's checks must have passed.
// vector: the kernel for the processor's vector unit where it has one (the same bits); false
// takes the plain one, as on a processor without it.
void SumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress = nullptr,
              bool vector = true);
void SumAllFg(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress = nullptr);

// Net electric force and net gravity on particle i, the per-particle totals.
T3DValueNum RowFq(const TCrystalNodes& nodes, std::int32_t i);
T3DValueNum RowFg(const TCrystalNodes& nodes, std::int32_t i);
