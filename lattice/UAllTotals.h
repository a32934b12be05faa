#pragma once

#include "lattice/UParallelRows.h"
#include "model/U3dvaluenum.h"

#include <cstdint>

class TCrystalNodes;

// The net force on every particle, spread over the machine's cores. Entry i is exactly what
// CalcCellFq(i) followed by SumFqTemp(CellCount) gives (CalcCellFg(i) and SumFgTemp of the entries it filled
// for gravity): the same pair forces added in the same order, whichever thread does it.
// The lattice's checks must have passed.
// vector: four targets at a time where the processor can (AVX); false takes the one-target road,
// as on a processor without it.
void SumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress = nullptr,
              bool vector = true);
void SumAllFg(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress = nullptr);

// Net electric force on particle i, added as the per-particle total adds it.
T3DValueNum RowFq(const TCrystalNodes& nodes, std::int32_t i);
