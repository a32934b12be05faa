#include "lattice/UAllTotals.h"

#include "lattice/Ucrystalnodes.h"

#include <algorithm>

namespace {

T3DValueNum Total(double x, double y, double z)
{
    T3DValueNum sum;
    sum.T3DNum::Set(x, y, z);
    sum.Value = sum.Length();
    return sum;
}

} // namespace

T3DValueNum RowFq(const TCrystalNodes& nodes, std::int32_t i)
{
    const TUnitCell& target = nodes.Cells[i];
    double x = 0, y = 0, z = 0;
    for (std::int32_t j = 0; j < nodes.CellCount; ++j) {
        const T3DValueNum f = nodes.CalcPairFq(target, nodes.Cells[j], nodes.Epsr);
        x += f.X;
        y += f.Y;
        z += f.Z;
    }
    return Total(x, y, z);
}

void SumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress)
{
    ForEachRow(
        nodes.CellCount, nodes.CellCount, [&](std::int32_t i) { totals[i] = RowFq(nodes, i); }, progress);
}

void SumAllFg(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress)
{
    // Entries past the particles keep what they hold and are added too, as the per-particle total adds them.
    const std::int32_t filled = std::min(nodes.FgTempCount, nodes.CellCount);
    ForEachRow(
        nodes.CellCount, filled,
        [&](std::int32_t i) {
            const TUnitCell& target = nodes.Cells[i];
            double x = 0, y = 0, z = 0;
            for (std::int32_t j = 0; j < nodes.FgTempCount; ++j) {
                const T3DValueNum f = j < filled ? nodes.CalcPairFg(target, nodes.Cells[j]) : nodes.FgTemp[j];
                x += f.X;
                y += f.Y;
                z += f.Z;
            }
            totals[i] = Total(x, y, z);
        },
        progress);
}
