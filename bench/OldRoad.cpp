// The all-particle electric totals as they were before the accurate rows (plain double pair
// terms, four targets at a time with AVX), kept to measure the new road against the old.
#include "bench/OldRoad.h"

#include "lattice/Ucrystalnodes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KALVORIA_AVX 1
#endif

namespace {

T3DValueNum Total(double x, double y, double z)
{
    T3DValueNum sum;
    sum.T3DNum::Set(x, y, z);
    sum.Value = sum.Length();
    return sum;
}

// The particles' positions and charges side by side, as the fast rows read them.
struct TFlat {
    std::vector<double> X, Y, Z, Q;
    std::int32_t Count = 0;
    // ε0·Epsr·π·4, the first factors of the field's denominator in the order the law multiplies them.
    double Den = 0;
};

TFlat Flatten(const TCrystalNodes& nodes)
{
    TFlat f;
    f.Count = nodes.CellCount;
    const auto n = static_cast<std::size_t>(f.Count);
    f.X.resize(n), f.Y.resize(n), f.Z.resize(n), f.Q.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        f.X[j] = nodes.Cells[j].X;
        f.Y[j] = nodes.Cells[j].Y;
        f.Z[j] = nodes.Cells[j].Z;
        f.Q[j] = nodes.Cells[j].Q;
    }
    f.Den = Physics::Eps0 * nodes.Epsr * Physics::Pi * 4;
    return f;
}

// The pair law's own operations (difference, length, field, force, resolving) in plain doubles.
// Where every intermediate value stays well inside the normal doubles, the law's long double
// cross-checks pick these very results, so the sums are the same bit for bit; anywhere else the
// row is done again by the law itself. Bounds: squares far from under- and overflow.
constexpr double Small = 0x1p-960, Large = 0x1p960;

bool FastRowFq(const TFlat& f, std::int32_t i, T3DNum& sum)
{
    const double xi = f.X[i], yi = f.Y[i], zi = f.Z[i], qi = f.Q[i];
    double sx = 0, sy = 0, sz = 0;
    bool ordinary = true;
    for (std::int32_t j = 0; j < f.Count; ++j) {
        const double dx = xi - f.X[j], dy = yi - f.Y[j], dz = zi - f.Z[j];
        const double r2 = dx * dx + dy * dy + dz * dz;
        if (r2 == 0) {
            // The particle itself, or one in the same place: no force. Apart but with a square
            // that vanished, the law's long double road must decide.
            ordinary = ordinary && dx == 0 && dy == 0 && dz == 0;
            continue;
        }
        const double r = std::sqrt(r2);
        const double den = f.Den * (r * r);
        const double e = qi / den;
        const double force = f.Q[j] * e;
        ordinary = ordinary && r2 >= Small && r2 <= Large && std::fabs(den) >= Small && std::fabs(den) <= Large
                   && (e == 0 || (std::fabs(e) >= Small && std::fabs(e) <= Large)) && std::fabs(force) <= DBL_MAX;
        sx += dx / r * force;
        sy += dy / r * force;
        sz += dz / r * force;
    }
    sum.Set(sx, sy, sz);
    return ordinary;
}

#ifdef KALVORIA_AVX
// Four targets at once, one in each lane, each adding its own pairs in index order.
__attribute__((target("avx"))) bool FastRowsFqAvx(const TFlat& f, const std::int32_t targets[4], T3DNum sums[4])
{
    const __m256d xi = _mm256_set_pd(f.X[targets[3]], f.X[targets[2]], f.X[targets[1]], f.X[targets[0]]);
    const __m256d yi = _mm256_set_pd(f.Y[targets[3]], f.Y[targets[2]], f.Y[targets[1]], f.Y[targets[0]]);
    const __m256d zi = _mm256_set_pd(f.Z[targets[3]], f.Z[targets[2]], f.Z[targets[1]], f.Z[targets[0]]);
    const __m256d qi = _mm256_set_pd(f.Q[targets[3]], f.Q[targets[2]], f.Q[targets[1]], f.Q[targets[0]]);
    const __m256d den0 = _mm256_set1_pd(f.Den);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d small = _mm256_set1_pd(Small), large = _mm256_set1_pd(Large), most = _mm256_set1_pd(DBL_MAX);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    __m256d sx = zero, sy = zero, sz = zero;
    __m256d ordinary = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (std::int32_t j = 0; j < f.Count; ++j) {
        const __m256d dx = _mm256_sub_pd(xi, _mm256_broadcast_sd(&f.X[j]));
        const __m256d dy = _mm256_sub_pd(yi, _mm256_broadcast_sd(&f.Y[j]));
        const __m256d dz = _mm256_sub_pd(zi, _mm256_broadcast_sd(&f.Z[j]));
        const __m256d r2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                         _mm256_mul_pd(dz, dz));
        const __m256d apart = _mm256_cmp_pd(r2, zero, _CMP_NEQ_UQ);
        const __m256d r = _mm256_sqrt_pd(r2);
        const __m256d den = _mm256_mul_pd(den0, _mm256_mul_pd(r, r));
        const __m256d e = _mm256_div_pd(qi, den);
        const __m256d force = _mm256_mul_pd(_mm256_broadcast_sd(&f.Q[j]), e);
        const __m256d absDen = _mm256_and_pd(den, absMask), absE = _mm256_and_pd(e, absMask);
        __m256d ok = _mm256_and_pd(_mm256_cmp_pd(r2, small, _CMP_GE_OQ), _mm256_cmp_pd(r2, large, _CMP_LE_OQ));
        ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(absDen, small, _CMP_GE_OQ),
                                             _mm256_cmp_pd(absDen, large, _CMP_LE_OQ)));
        const __m256d eOk = _mm256_or_pd(_mm256_cmp_pd(e, zero, _CMP_EQ_OQ),
                                         _mm256_and_pd(_mm256_cmp_pd(absE, small, _CMP_GE_OQ),
                                                       _mm256_cmp_pd(absE, large, _CMP_LE_OQ)));
        ok = _mm256_and_pd(_mm256_and_pd(ok, eOk),
                           _mm256_cmp_pd(_mm256_and_pd(force, absMask), most, _CMP_LE_OQ));
        // Where two particles coincide there is no force and nothing to check.
        const __m256d same = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(dx, zero, _CMP_EQ_OQ),
                                                         _mm256_cmp_pd(dy, zero, _CMP_EQ_OQ)),
                                           _mm256_cmp_pd(dz, zero, _CMP_EQ_OQ));
        ordinary = _mm256_and_pd(ordinary, _mm256_or_pd(ok, same));
        sx = _mm256_add_pd(sx, _mm256_and_pd(apart, _mm256_mul_pd(_mm256_div_pd(dx, r), force)));
        sy = _mm256_add_pd(sy, _mm256_and_pd(apart, _mm256_mul_pd(_mm256_div_pd(dy, r), force)));
        sz = _mm256_add_pd(sz, _mm256_and_pd(apart, _mm256_mul_pd(_mm256_div_pd(dz, r), force)));
    }
    alignas(32) double x[4], y[4], z[4];
    _mm256_store_pd(x, sx);
    _mm256_store_pd(y, sy);
    _mm256_store_pd(z, sz);
    for (int l = 0; l < 4; ++l)
        sums[l].Set(x[l], y[l], z[l]);
    return _mm256_movemask_pd(ordinary) == 0xf;
}

bool HasAvx()
{
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

} // namespace

T3DValueNum OldRowFq(const TCrystalNodes& nodes, std::int32_t i)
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

void OldSumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress, bool vector)
{
    const TFlat flat = Flatten(nodes);
    const std::int32_t n = nodes.CellCount;
#ifdef KALVORIA_AVX
    if (vector && HasAvx()) {
        // Blocks of four targets; the last block repeats its last target.
        const std::int32_t blocks = (n + 3) / 4;
        ForEachRow(
            blocks, 4 * std::int64_t(n),
            [&](std::int32_t b) {
                std::int32_t targets[4];
                for (int l = 0; l < 4; ++l)
                    targets[l] = std::min(4 * b + l, n - 1);
                T3DNum sums[4];
                const bool ordinary = FastRowsFqAvx(flat, targets, sums);
                for (int l = 0; l < 4 && 4 * b + l < n; ++l)
                    totals[targets[l]] = ordinary ? Total(sums[l].X, sums[l].Y, sums[l].Z) : OldRowFq(nodes, targets[l]);
            },
            progress ? TRowProgress([&](long long done, long long) { progress(std::min<long long>(4 * done, n), n); })
                     : TRowProgress());
        return;
    }
#endif
    ForEachRow(
        n, n,
        [&](std::int32_t i) {
            T3DNum sum;
            totals[i] = FastRowFq(flat, i, sum) ? Total(sum.X, sum.Y, sum.Z) : OldRowFq(nodes, i);
        },
        progress);
}
