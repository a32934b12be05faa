#pragma once

#include "lattice/UMadelung.h"
#include "model/Uunitcell.h"

#include <cstdint>
#include <vector>

class TProgress;

// The Madelung sums against the size of the block: n×n×n cells of the given kind, from one cell
// up to the largest block the lattice allows, each built beside any lattice in use.
struct TMadelungPoint {
    std::int32_t Cells = 0;     // n along each edge
    std::int32_t Particles = 0;
    double FiniteSum = 0;
    bool HasEvjen = false;
    double EvjenSum = 0;
    double Infinite = 0;
};

struct TMadelungSeries {
    TMadelungStatus Status = TMadelungStatus::Ok; // NotAlternating for a shape of same charges
    std::vector<TMadelungPoint> Points;
};

// The shape's kind and charges are used, its cell counts are not. progress is told each block.
TMadelungSeries CalcMadelungSeries(const TUnitCell& templ, const TLatticeShape& shape, TProgress* progress = nullptr);
