/*
 * Builds n×n×n blocks of the given kind for growing n and records the Madelung sums of each one.
 * The largest n that CheckShape accepts is found first. Then each block from 1 up to that n is
 * built in its own TCrystalNodes and passed to CalcMadelung. The series stops early when memory
 * runs out or a block's status is not Ok, and keeps the points gathered so far.
 */
#include "lattice/UMadelungSeries.h"

#include "lattice/UProgress.h"
#include "lattice/Ucrystalnodes.h"

namespace {

TLatticeShape Cube(TLatticeShape shape, std::int32_t n)
{
    shape.NA = shape.NB = shape.NC = n;
    return shape;
}

} // namespace

TMadelungSeries CalcMadelungSeries(const TUnitCell& templ, const TLatticeShape& shape, TProgress* progress)
{
    TMadelungSeries series;
    if (shape.Charges != TChargePattern::Alternating) {
        series.Status = TMadelungStatus::NotAlternating;
        return series;
    }
    // Counts up until CheckShape first refuses a cube, so last is the largest accepted edge.
    std::int32_t last = 0;
    while (CheckShape(Cube(shape, last + 1)) == TShapeCheck::Ok)
        ++last;
    // When no cube is accepted, an alternating face-centred cube reports NotAlternating and any
    // other refusal reports NoLattice.
    if (last == 0)
        series.Status = CheckShape(Cube(shape, 1)) == TShapeCheck::AlternatingFaceCentred
                            ? TMadelungStatus::NotAlternating
                            : TMadelungStatus::NoLattice;
    for (std::int32_t n = 1; n <= last; ++n) {
        if (progress)
            progress->Step(n - 1, last);
        // A fresh lattice for each block leaves the caller's lattice untouched, and each block is
        // freed before the next one is built.
        TCrystalNodes nodes;
        if (nodes.BuildLattice(templ, Cube(shape, n)) < 0)
            break; // out of memory: the blocks so far
        const TMadelungResult m = CalcMadelung(nodes);
        if (m.Status != TMadelungStatus::Ok) {
            series.Status = m.Status;
            break;
        }
        series.Points.push_back({n, nodes.CellCount, m.FiniteSum, m.HasEvjen, m.EvjenSum, m.Infinite});
    }
    if (progress)
        progress->Step(last, last);
    return series;
}
