#pragma once

#include "lattice/UParallelRows.h"

#include <cstdint>

class TCrystalNodes;

// Potential energies of the lattice's particles, in J. The electric energy uses the
// permittivity given (the lattice's Epsr, as the per-particle totals do); coinciding
// particles add nothing, as they exert no force.

enum class TEnergyStatus { Ok, NoLattice, IndexOutside };

struct TParticleEnergy {
    TEnergyStatus Status = TEnergyStatus::Ok;
    std::int32_t Index = -1;
    double U = 0;  // Σ k·qᵢ·qⱼ/(Epsr·r) over every other particle
    double Ug = 0; // Σ −G·mᵢ·mⱼ/r
};

struct TTotalEnergy {
    TEnergyStatus Status = TEnergyStatus::Ok;
    std::int32_t Count = 0;
    double U = 0;  // each pair once
    double Ug = 0;
};

TParticleEnergy CalcParticleEnergy(const TCrystalNodes& nodes, std::int32_t index, double epsr);
// O(N²/2) pairs, spread over the machine's cores; the result does not depend on how.
TTotalEnergy CalcTotalEnergy(const TCrystalNodes& nodes, double epsr, const TRowProgress& progress = nullptr);

// Σ qⱼ/r and Σ mⱼ/r from particle i over j in [first, last), j ≠ i.
struct TPotentialSums {
    double Q = 0;
    double M = 0;
};
TPotentialSums PotentialSums(const TCrystalNodes& nodes, std::int32_t i, std::int32_t first, std::int32_t last);
