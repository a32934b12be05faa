// The accurate rows with AVX2 and FMA (this file alone is compiled for them; the caller asks the
// processor first): two vectors of four lanes.
#include "lattice/UAccurateKernel.h"

#include <immintrin.h>

namespace AccurateKernel {
namespace {

struct TAvx2Ops {
    using V = __m256d;
    using M = __m256d;
    static constexpr int W = 4, K = 2;
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static V Set1(double x) { return _mm256_set1_pd(x); }
    static V Fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V Fms(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V IsZero(V a) { return _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ); }
    static V Select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }
    static void Store(double* p, V a) { _mm256_storeu_pd(p, a); }
};

} // namespace

void NewtonRowAvx2(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6])
{
    TKernel<TAvx2Ops>::NewtonRow(p, i, weights, own, slots);
}

void IncomingAvx2(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6])
{
    TKernel<TAvx2Ops>::Incoming(p, i, weights, terms);
}

bool PotentialAvx2(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m)
{
    return TKernel<TAvx2Ops>::Potential(p, i, first, last, q, m);
}

} // namespace AccurateKernel
