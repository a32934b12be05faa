/*
 * Snapshots a lattice's particles (only when asked), its shape, the filled part of both scratch
 * total arrays and the all-particle totals when a TLatticeUndo is made, and writes them back when
 * it is destroyed unless Keep was called. Every copy is taken in the constructor, so the
 * destructor only moves pointers back and copies into arrays that already exist.
 */
#include "lattice/ULatticeUndo.h"

#include "lattice/Ucrystalnodes.h"

#include <algorithm>

namespace {

// Copies are made before the work, so putting them back allocates nothing.
template <typename T>
std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& array, std::int32_t count)
{
    if (!array)
        return nullptr;
    // max(count, 1) gives a non-empty array even for a zero or negative count, and max(count, 0)
    // then copies nothing, so an existing but empty array comes back non-null rather than as
    // nullptr.
    std::unique_ptr<T[]> copy(new T[static_cast<std::size_t>(std::max(count, 1))]);
    std::copy(array.get(), array.get() + std::max(count, 0), copy.get());
    return copy;
}

// The entries a total fills: one per particle, as far as the array goes.
std::vector<T3DValueNum> FilledPart(const std::unique_ptr<T3DValueNum[]>& array, std::int32_t count,
                                    std::int32_t cells)
{
    const std::int32_t n = std::min(count, cells);
    if (!array || n <= 0)
        return {};
    return std::vector<T3DValueNum>(array.get(), array.get() + n);
}

} // namespace

TLatticeUndo::TLatticeUndo(TCrystalNodes& nodes, bool particles)
    : FNodes(nodes), FParticles(particles), FCellCount(nodes.CellCount), FShape(nodes.Shape),
      FCells(particles ? CopyArray(nodes.Cells, nodes.CellCount) : nullptr),
      FFqTemp(FilledPart(nodes.FqTemp, nodes.FqTempCount, nodes.CellCount)),
      FFgTemp(FilledPart(nodes.FgTemp, nodes.FgTempCount, nodes.CellCount)),
      FFqAll(CopyArray(nodes.FqAll, nodes.FqAllCount)), FFgAll(CopyArray(nodes.FgAll, nodes.FgAllCount)),
      FFqAllCount(nodes.FqAllCount), FFgAllCount(nodes.FgAllCount)
{
}

TLatticeUndo::~TLatticeUndo()
{
    if (FKeep)
        return;
    if (FParticles) {
        FNodes.Cells = std::move(FCells);
        FNodes.CellCount = FCellCount;
        FNodes.Shape = FShape;
    }
    if (FNodes.FqTemp)
        std::copy(FFqTemp.begin(), FFqTemp.end(), FNodes.FqTemp.get());
    if (FNodes.FgTemp)
        std::copy(FFgTemp.begin(), FFgTemp.end(), FNodes.FgTemp.get());
    FNodes.FqAll = std::move(FFqAll);
    FNodes.FqAllCount = FFqAllCount;
    FNodes.FgAll = std::move(FFgAll);
    FNodes.FgAllCount = FFgAllCount;
}
