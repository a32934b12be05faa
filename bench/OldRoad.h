/*
 * Declares the old all-particle electric totals: one entry in totals per particle of nodes.
 */
#pragma once

#include "lattice/UParallelRows.h"
#include "model/U3dvaluenum.h"

#include <cstdint>

class TCrystalNodes;

void OldSumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress = nullptr,
                 bool vector = true);
