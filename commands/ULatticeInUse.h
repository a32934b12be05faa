#pragma once

#include "lattice/Ucrystalnodes.h"
#include "model/Uunitcell.h"

#include <optional>
#include <string>

// The lattice the commands work on, in one line for the window's status bar: none yet, or its
// cells, kind, charges, particles and scratch arrays, and whether the set-up (the template) or
// the shape has changed since it was built, so that a result is never read as the new lattice's.
struct TLatticeInUse {
    std::string Text;
    // The lattice is not the one the set-up and the shape now describe.
    bool Stale = false;
};

// builtFrom: the template the lattice was built from (nullopt when none was built here).
TLatticeInUse LatticeInUse(const TCrystalNodes& nodes, const std::optional<TUnitCell>& builtFrom,
                             const TUnitCell& templ, const TLatticeShape& shape);
