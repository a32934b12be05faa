#pragma once

#include "lattice/UParallelRows.h"

#include <cstdint>
#include <vector>

class TCrystalNodes;

// The particles as the accurate rows read them: coordinates and weights (charges and masses)
// scaled by powers of two, which is exact, so that no square or cube on the way comes near
// under- or overflow; padded to whole blocks of eight with weightless particles far from all.
struct TRowParticles {
    std::vector<double> X, Y, Z, Q, M;
    std::int32_t Count = 0;
    int Shift = 0;  // X = stored coordinates · 2^-Shift, all below 1 in size
    int QShift = 0; // Q = charges · 2^-QShift
    int MShift = 0; // M = masses · 2^-MShift
    // Some coordinate, charge or mass would not scale exactly: every row takes the law's road.
    bool Extreme = false;
};

TRowParticles MakeRowParticles(const TCrystalNodes& nodes);

// A double-double: the unevaluated sum H + L.
struct TDD {
    double H = 0, L = 0;
};

// Σⱼ Wⱼ·(pᵢ − pⱼ)/rᵢⱼ³ over every particle j (coinciding ones give nothing) with the charges
// (masses false) or the masses, in the scaled units, for every particle: sums[3·i + axis]. Each
// pair is formed once (Newton's third law); the rows are shared out into RowPartitions parts,
// whatever the number of cores, so that the order of every addition is fixed. A sum that is not
// finite met a distance beyond what the scaled doubles hold: its row takes the law's own road.
constexpr int RowPartitions = 6;
// Which kernels: the widest the processor has, or a narrower one (all give the same bits).
enum class TKernelSet { Widest, Avx2, Plain };
bool HasKernelSet(TKernelSet set);
void AccurateForces(const TRowParticles& p, bool masses, std::vector<TDD>& sums, const TRowProgress& progress,
                    TKernelSet set = TKernelSet::Widest);
// The same sums for particle i alone, bit for bit: its own row and the terms of the rows before
// it, added in the order the all-particle road adds them. False when a sum is not finite.
bool AccurateForce(const TRowParticles& p, std::int32_t i, bool masses, TDD sums[3],
                   TKernelSet set = TKernelSet::Widest);
// Σⱼ Qⱼ/rᵢⱼ and Σⱼ Mⱼ/rᵢⱼ over j in [first, last), coinciding particles left out; scaled units.
bool AccuratePotential(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m,
                       TKernelSet set = TKernelSet::Widest);

// A double-double times a power of two, for factors that may lie beyond the doubles' range.
struct TScaledDD {
    TDD Mant;
    int Exp = 0;
};
// n1·n2·s·2^exp2 / den rounded once to a double (+0 for zero, ±INF beyond the doubles); a zero
// den gives 0 (no force in a zero permittivity).
double ScaledProduct(double n1, double n2, TDD s, int exp2, TScaledDD den);
// The same to 64 bits, before its rounding to a double.
long double ScaledProductWide(double n1, double n2, TDD s, int exp2, TScaledDD den);
// The double that prints (15 significant digits) as v correctly rounded does: the nearest double,
// or its neighbour where the nearest one lies across a 15-digit rounding edge from v.
double Printable(long double v);
// ε0·epsr·π·4, the product of the program's constants, within a few u² (not rounded on the way).
TScaledDD ElectricDenominator(double epsr);
constexpr TScaledDD NoDenominator{{1, 0}, 0};
TDD AddDD(TDD a, TDD b);
TDD MulDD(TDD a, double b);
