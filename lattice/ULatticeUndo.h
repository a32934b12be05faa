#pragma once

#include "lattice/ULatticeShape.h"
#include "model/U3dvaluenum.h"
#include "model/Uunitcell.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCrystalNodes;

// What a command's long work may change in the lattice, kept aside so that a command stopped
// part-way (cancelled, or failed with an exception) leaves the lattice as it was: its particles,
// the entries of both scratch arrays that a total fills (one per particle) and the results of
// the all-particle totals. Put back on destruction unless Keep() was called.
// The scratch arrays must keep their sizes meanwhile; no command's work changes them. The
// particles are kept only for work that builds a lattice (for others they are the biggest copy).
class TLatticeUndo {
public:
    explicit TLatticeUndo(TCrystalNodes& nodes, bool particles = false);
    ~TLatticeUndo();
    TLatticeUndo(const TLatticeUndo&) = delete;
    TLatticeUndo& operator=(const TLatticeUndo&) = delete;

    // The work ran to its end: what it changed stays.
    void Keep() { FKeep = true; }

private:
    TCrystalNodes& FNodes;
    bool FKeep = false;
    bool FParticles;
    std::int32_t FCellCount;
    TLatticeShape FShape;
    std::unique_ptr<TUnitCell[]> FCells;
    std::vector<T3DValueNum> FFqTemp, FFgTemp;
    std::unique_ptr<T3DValueNum[]> FFqAll, FFgAll;
    std::int32_t FFqAllCount, FFgAllCount;
};
