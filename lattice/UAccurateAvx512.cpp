// The accurate rows with AVX-512 (this file alone is compiled for it; the caller asks the processor
// first): one vector of eight lanes, with room in its 32 registers for every running sum.
#include "lattice/UAccurateKernel.h"

#include <immintrin.h>

namespace AccurateKernel {
namespace {

struct TAvx512Ops {
    using V = __m512d;
    using M = __mmask8;
    static constexpr int W = 8, K = 1;
    static V Load(const double* p) { return _mm512_loadu_pd(p); }
    static V Set1(double x) { return _mm512_set1_pd(x); }
    static V Fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V Fms(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
    static V Sqrt(V a) { return _mm512_sqrt_pd(a); }
    static M IsZero(V a) { return _mm512_cmp_pd_mask(a, _mm512_setzero_pd(), _CMP_EQ_OQ); }
    static V Select(M mask, V a, V b) { return _mm512_mask_blend_pd(mask, b, a); }
    static void Store(double* p, V a) { _mm512_storeu_pd(p, a); }
};

} // namespace

void NewtonRowAvx512(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6])
{
    TKernel<TAvx512Ops>::NewtonRow(p, i, weights, own, slots);
}

void IncomingAvx512(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6])
{
    TKernel<TAvx512Ops>::Incoming(p, i, weights, terms);
}

bool PotentialAvx512(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m)
{
    return TKernel<TAvx512Ops>::Potential(p, i, first, last, q, m);
}

} // namespace AccurateKernel
