#pragma once

#include <string>

class TCrystalNodes;

// The lattice as other programs read it, every number with 17 significant digits so it reads
// back to the same double. One type per kind of particle: particles alike in name, mass and charge.

// A LAMMPS data file for atom_style charge in units si (m, kg, C): atom i+1 is particle i; the box
// holds the block with a margin of a tenth of its size on every side. `when` goes into the title line.
std::string LammpsData(const TCrystalNodes& nodes, const std::string& when);

// Extended XYZ: positions in Å, charges in elementary charges, masses in atomic mass units, as
// readers of the format expect. Its species column holds chemical symbols (ElementSymbol); the
// comment line says which particle name each stands for.
std::string ExtendedXyz(const TCrystalNodes& nodes);

// The chemical symbol a particle's name stands for: "Na", "Na+", "Cl1-" or a name starting with
// an element's Chinese name (钠离子: Na); "X", a dummy atom, for any other name.
std::string ElementSymbol(const std::string& name);

// What the lattice is, in words for another program's file: "2x2x2 cells, simple lattice,
// alternating charges".
std::string LatticeDescription(const TCrystalNodes& nodes);

// CODATA 2018, for the units extended XYZ expects.
namespace Codata2018 {
constexpr double ElementaryCharge = 1.602176634e-19;  // C
constexpr double AtomicMassUnit = 1.66053906660e-27;  // kg
} // namespace Codata2018
