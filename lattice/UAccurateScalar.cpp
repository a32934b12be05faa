// The accurate rows on any processor: eight lanes of plain doubles with the library's FMA.
#include "lattice/UAccurateKernel.h"

#include <cmath>

namespace AccurateKernel {
namespace {

// One lane per value (W = 1), with single bools as masks: the shared kernel template runs here on
// plain doubles, so the same row code serves processors without a vector unit.
struct TScalarOps {
    using V = double;
    using M = bool;
    static constexpr int W = 1, K = 8;
    static V Load(const double* p) { return *p; }
    static V Set1(double x) { return x; }
    // Fma and Fms round each product and its addition once through std::fma, as fused vector
    // instructions do; a separate multiply and add would round twice and change the bits.
    static V Fma(V a, V b, V c) { return std::fma(a, b, c); }
    static V Fms(V a, V b, V c) { return std::fma(a, b, -c); }
    static V Sqrt(V a) { return std::sqrt(a); }
    static M IsZero(V a) { return a == 0; }
    static V Select(M mask, V a, V b) { return mask ? a : b; }
    static void Store(double* p, V a) { *p = a; }
};

} // namespace

void NewtonRowScalar(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6])
{
    TKernel<TScalarOps>::NewtonRow(p, i, weights, own, slots);
}

void IncomingScalar(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6])
{
    TKernel<TScalarOps>::Incoming(p, i, weights, terms);
}

bool PotentialScalar(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m)
{
    return TKernel<TScalarOps>::Potential(p, i, first, last, q, m);
}

} // namespace AccurateKernel
