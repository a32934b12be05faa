#pragma once

// The accurate rows, written once over a vector type and compiled once per instruction set
// (UAccurateScalar.cpp, UAccurateAvx2.cpp, UAccurateAvx512.cpp). Every variant runs the same IEEE
// operations on the same eight lanes in the same order, so all of them give the same bits.
//
// Why the sums are right to the last printed digit. u = 2⁻⁵³. For each pair the kernel forms:
//  - d = pᵢ − pⱼ exactly, as dh + dl (TwoSum);
//  - r² = Σ(dh + dl)² as sh + sl: the squares of dh exactly (FMA), their sum exactly (TwoSum),
//    the rest (the errors and 2·dh·dl, each below 5u·r²) in plain doubles: sh + sl is r² within
//    about 30u²·r²;
//  - y = RN(1/RN(√sh)) = r⁻¹(1 + ε), |ε| < 3u, so g = r²·y² − 1 (formed with FMA, error < 25u²) is
//    below 10u, and r⁻³ = y³·(1 − 3g/2 + 15g²/8) to within 4·|g|³, y³ taken exactly as a sum of
//    products: w = r⁻³ within about 120u²; the same for r⁻¹ = y·(1 − g/2 + 3g²/8);
//  - the terms Wⱼ·d·w and Wᵢ·d·w as double-doubles within about 160u² of their size |tⱼ|.
// A running sum (eight lanes of a row, or the entry of a particle in one of the six parts of the
// all-particle road) adds its terms with TwoSum on the high parts (exact) and plain doubles for the
// rest, put back in normal form every 16 blocks or rows, which costs at most (17n + 32)u²·Σ|tⱼ| for
// n terms; lanes and parts are then added in double-double. So for N ≤ 100,000 particles the error
// of a sum is below (160 + 17·N/6 + 64)·u²·Σ|tⱼ| < 3.5e-27·Σ|tⱼ| ≤ 3.5e-22·max|tⱼ|. The caller
// multiplies by the law's factor in double-double (error ~10u²) and rounds once (u): the printed
// double is within 1.2e-16·|exact| + 4e-22·max|tⱼ| of the exact total, so always within
// max(2e-15·|exact|, 1e-20·max|tⱼ|), and it is the nearest double to the exact total unless that
// lies within about 1e-21 of its size from a rounding boundary (or the total cancels to almost 0).
// TRowParticles keeps |p| < 1 and coordinates that are not 0 above 2⁻⁴⁰⁰, so every r² is below 75
// and only coinciding particles have r² = 0; where r² < 2⁻⁶⁸² its cube overflows and the sum is not
// finite, which sends the row to the law's own road; above that nothing on the way under- or
// overflows.

#include "lattice/UAccurateRows.h"

#include <cstddef>
#include <cstdint>

namespace AccurateKernel {

constexpr int Lanes = 8;
constexpr int RenormBlocks = 16;

template <class Op>
struct TKernel {
    using V = typename Op::V;
    using M = typename Op::M;
    static constexpr int K = Op::K;
    static constexpr int W = Op::W;
    static_assert(K * W == Lanes, "eight lanes on every processor");

    static inline void TwoSum(V a, V b, V& s, V& e)
    {
        s = a + b;
        const V bb = s - a;
        e = (a - (s - bb)) + (b - bb);
    }
    // a + b and a − b on the multiplier's ports (a·1 + b rounds alike), where there is room:
    // the adder's are the busier ones.
    static inline V Plus(V a, V b) { return Op::Fma(a, Op::Set1(1), b); }
    static inline V Minus(V a, V b) { return Op::Fma(b, Op::Set1(-1), a); }

    static inline void TwoDiff(V a, V b, V& s, V& e)
    {
        s = Minus(a, b);
        const V bb = s - a;
        e = (a - (s - bb)) - (b + bb);
    }

    static bool Finite(TDD s) { return s.H - s.H == 0 && s.L - s.L == 0; }

    // The lanes' double-doubles added in lane order.
    static TDD Combine(const V* high, const V* low)
    {
        alignas(64) double h[Lanes], l[Lanes];
        for (int k = 0; k < K; ++k) {
            Op::Store(h + k * W, high[k]);
            Op::Store(l + k * W, low[k]);
        }
        TDD sum{h[0], l[0]};
        for (int lane = 1; lane < Lanes; ++lane)
            sum = AddDD(sum, TDD{h[lane], l[lane]});
        return sum;
    }

    // r² of the pair (i, lane) as sh + sl with the particle's own difference dh + dl; coinciding
    // particles get sh = 1 and a zero mask.
    struct TPair {
        V dh[3], dl[3], sh, sl;
        M same;
    };
    static inline TPair Pair(const V pi[3], const V pj[3])
    {
        TPair p;
        V sq[3], se[3];
        for (int c = 0; c < 3; ++c) {
            TwoDiff(pi[c], pj[c], p.dh[c], p.dl[c]);
            sq[c] = p.dh[c] * p.dh[c];
            se[c] = Op::Fms(p.dh[c], p.dh[c], sq[c]);
        }
        V s1, e1, e2;
        TwoSum(sq[0], sq[1], s1, e1);
        TwoSum(s1, sq[2], p.sh, e2);
        V cross = p.dh[0] * p.dl[0];
        cross = Op::Fma(p.dh[1], p.dl[1], cross);
        cross = Op::Fma(p.dh[2], p.dl[2], cross);
        const V rest = ((se[0] + se[1]) + se[2]) + (e1 + e2);
        p.sl = Op::Fma(Op::Set1(2), cross, rest);
        // Only coinciding particles have sh = 0 (TRowParticles keeps coordinates that are not 0 above
        // 2⁻⁴⁰⁰), and all their parts are 0 too.
        p.same = Op::IsZero(p.sh);
        p.sh = Op::Select(p.same, Op::Set1(1), p.sh);
        return p;
    }

    // The pair (i, j) once: w = r⁻³ as wh + wl, and the force on i, Wⱼ·d·w, and on j, −Wᵢ·d·w,
    // each as a double-double; coinciding particles give 0. The same operations whichever of the
    // two particles stands in the lanes.
    struct TTerms {
        V oh[3], ol[3]; // on i, from j: Wⱼ·d·w
        V sh[3], sl[3]; // Wᵢ·d·w, which j gets with its sign turned
    };
    static inline void Scaled(const TPair& p, V wh, V wl, V weight, V h[3], V l[3])
    {
        const V wwh = weight * wh;
        const V wwl = Op::Fma(weight, wl, Op::Fms(weight, wh, wwh));
        for (int c = 0; c < 3; ++c) {
            h[c] = p.dh[c] * wwh;
            l[c] = Op::Fms(p.dh[c], wwh, h[c]) + Op::Fma(p.dh[c], wwl, p.dl[c] * wwh);
        }
    }
    static inline void Cube(const TPair& p, V& wh, V& wl)
    {
        const V y = Op::Set1(1) / Op::Sqrt(p.sh);
        const V yy = y * y, yyLow = Op::Fms(y, y, yy);
        const V g = Op::Fma(p.sh, yy, Op::Set1(-1)) + Op::Fma(p.sh, yyLow, p.sl * yy);
        wh = y * yy;
        const V y3Low = Op::Fma(y, yyLow, Op::Fms(y, yy, wh));
        const V corr = g * Op::Fma(g, Op::Set1(1.875), Op::Set1(-1.5));
        wl = Op::Fma(wh, corr, Op::Fma(y3Low, corr, y3Low));
    }
    static inline void Add(V& h, V& l, V th, V tl)
    {
        V t;
        TwoSum(h, th, h, t);
        l = Plus(l, Plus(t, tl));
    }
    static inline void Subtract(V& h, V& l, V th, V tl)
    {
        V t;
        TwoDiff(h, th, h, t);
        l = Plus(l, Minus(t, tl));
    }

    // Row i of the all-particle totals with Newton's third law: the pairs (i, j > i) add their
    // force on i to its own lanes (own) and, when slots is given, subtract Wᵢ·d·w from the
    // running sums of the particles j (slots: high and low parts of X, Y and Z, one entry each).
    static void NewtonRow(const TRowParticles& pt, std::int32_t i, const double* weights, TDD own[3],
                          double* const slots[6])
    {
        const double* const coords[3] = {pt.X.data(), pt.Y.data(), pt.Z.data()};
        const V pi[3] = {Op::Set1(pt.X[i]), Op::Set1(pt.Y[i]), Op::Set1(pt.Z[i])};
        const V zero = Op::Set1(0);
        const V wi = Op::Set1(weights[i]);
        V ah[3][K], al[3][K];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < K; ++k)
                ah[c][k] = al[c][k] = zero;
        const auto first = static_cast<std::size_t>(i) + 1;
        const std::size_t firstBlock = first / Lanes;
        const std::size_t blocks = (static_cast<std::size_t>(pt.Count) + Lanes - 1) / Lanes;
        alignas(64) double edge[Lanes], edgeI[Lanes];
        for (std::size_t b = firstBlock; b < blocks; ++b) {
            const std::size_t base = b * Lanes;
            const double* w = weights + base;
            // The first block: the particles up to i weigh nothing here, on either side.
            if (base < first) {
                for (int lane = 0; lane < Lanes; ++lane) {
                    const bool on = base + static_cast<std::size_t>(lane) >= first;
                    edge[lane] = on ? w[lane] : 0;
                    edgeI[lane] = on ? weights[i] : 0;
                }
                w = edge;
            }
            for (int k = 0; k < K; ++k) {
                const std::size_t j = base + static_cast<std::size_t>(k * W);
                const V pj[3] = {Op::Load(coords[0] + j), Op::Load(coords[1] + j), Op::Load(coords[2] + j)};
                const TPair p = Pair(pi, pj);
                V wh, wl;
                Cube(p, wh, wl);
                const V wj = Op::Select(p.same, zero, Op::Load(w + k * W));
                V h[3], l[3];
                Scaled(p, wh, wl, wj, h, l);
                for (int c = 0; c < 3; ++c)
                    Add(ah[c][k], al[c][k], h[c], l[c]);
                if (slots) {
                    // Lanes outside the row give 0, which leaves the sums as they are.
                    const V wiHere = Op::Select(p.same, zero, base < first ? Op::Load(edgeI + k * W) : wi);
                    Scaled(p, wh, wl, wiHere, h, l);
                    for (int c = 0; c < 3; ++c) {
                        V sh = Op::Load(slots[2 * c] + j), sl = Op::Load(slots[2 * c + 1] + j);
                        Subtract(sh, sl, h[c], l[c]);
                        Op::Store(slots[2 * c] + j, sh);
                        Op::Store(slots[2 * c + 1] + j, sl);
                    }
                }
            }
            if ((b - firstBlock + 1) % RenormBlocks == 0)
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < K; ++k)
                        TwoSum(ah[c][k], al[c][k], ah[c][k], al[c][k]);
        }
        for (int c = 0; c < 3; ++c)
            own[c] = Combine(ah[c], al[c]);
    }

    // The scatter terms Wᵣ·d·w of the pairs (r, i) for r < i, as NewtonRow(r) forms them for its
    // lane i: the rows r in the lanes, particle i in every lane.
    static void Incoming(const TRowParticles& pt, std::int32_t i, const double* weights, double* const terms[6])
    {
        const V pj[3] = {Op::Set1(pt.X[i]), Op::Set1(pt.Y[i]), Op::Set1(pt.Z[i])};
        const V zero = Op::Set1(0);
        const std::size_t blocks = (static_cast<std::size_t>(i) + Lanes - 1) / Lanes;
        for (std::size_t b = 0; b < blocks; ++b)
            for (int k = 0; k < K; ++k) {
                const std::size_t r = b * Lanes + static_cast<std::size_t>(k * W);
                const V pr[3] = {Op::Load(pt.X.data() + r), Op::Load(pt.Y.data() + r), Op::Load(pt.Z.data() + r)};
                const TPair p = Pair(pr, pj);
                V wh, wl;
                Cube(p, wh, wl);
                const V wr = Op::Select(p.same, zero, Op::Load(weights + r));
                V h[3], l[3];
                Scaled(p, wh, wl, wr, h, l);
                for (int c = 0; c < 3; ++c) {
                    Op::Store(terms[2 * c] + r, h[c]);
                    Op::Store(terms[2 * c + 1] + r, l[c]);
                }
            }
    }

    static bool Potential(const TRowParticles& pt, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q,
                          TDD& m)
    {
        q = m = TDD{};
        if (first >= last)
            return true;
        const double* const coords[3] = {pt.X.data(), pt.Y.data(), pt.Z.data()};
        const V pi[3] = {Op::Set1(pt.X[i]), Op::Set1(pt.Y[i]), Op::Set1(pt.Z[i])};
        const V zero = Op::Set1(0), minusOne = Op::Set1(-1), c2 = Op::Set1(0.375), c1 = Op::Set1(-0.5);
        V qh[K], ql[K], mh[K], ml[K];
        for (int k = 0; k < K; ++k)
            qh[k] = ql[k] = mh[k] = ml[k] = zero;
        const std::size_t firstBlock = static_cast<std::size_t>(first) / Lanes;
        const std::size_t endBlock = (static_cast<std::size_t>(last) + Lanes - 1) / Lanes;
        alignas(64) double edgeQ[Lanes], edgeM[Lanes];
        for (std::size_t b = firstBlock; b < endBlock; ++b) {
            const std::size_t base = b * Lanes;
            const double* wq = pt.Q.data() + base;
            const double* wm = pt.M.data() + base;
            // The blocks at the ends of the range: particles outside it weigh nothing here.
            if (base < static_cast<std::size_t>(first) || base + Lanes > static_cast<std::size_t>(last)) {
                for (int lane = 0; lane < Lanes; ++lane) {
                    const std::size_t j = base + static_cast<std::size_t>(lane);
                    const bool inside = j >= static_cast<std::size_t>(first) && j < static_cast<std::size_t>(last);
                    edgeQ[lane] = inside ? wq[lane] : 0;
                    edgeM[lane] = inside ? wm[lane] : 0;
                }
                wq = edgeQ;
                wm = edgeM;
            }
            for (int k = 0; k < K; ++k) {
                const std::size_t j = base + static_cast<std::size_t>(k * W);
                const V pj[3] = {Op::Load(coords[0] + j), Op::Load(coords[1] + j), Op::Load(coords[2] + j)};
                const TPair p = Pair(pi, pj);
                const V y = Op::Set1(1) / Op::Sqrt(p.sh);
                const V yy = y * y, yyLow = Op::Fms(y, y, yy);
                const V g = Op::Fma(p.sh, yy, minusOne) + Op::Fma(p.sh, yyLow, p.sl * yy);
                const V yLow = y * (g * Op::Fma(g, c2, c1));
                const V wqj = Op::Select(p.same, zero, Op::Load(wq + k * W));
                const V wmj = Op::Select(p.same, zero, Op::Load(wm + k * W));
                V t;
                const V th = wqj * y;
                const V tl = Op::Fma(wqj, yLow, Op::Fms(wqj, y, th));
                TwoSum(qh[k], th, qh[k], t);
                ql[k] = ql[k] + (t + tl);
                const V uh = wmj * y;
                const V ul = Op::Fma(wmj, yLow, Op::Fms(wmj, y, uh));
                TwoSum(mh[k], uh, mh[k], t);
                ml[k] = ml[k] + (t + ul);
            }
            if ((b - firstBlock + 1) % RenormBlocks == 0)
                for (int k = 0; k < K; ++k) {
                    TwoSum(qh[k], ql[k], qh[k], ql[k]);
                    TwoSum(mh[k], ml[k], mh[k], ml[k]);
                }
        }
        q = Combine(qh, ql);
        m = Combine(mh, ml);
        return Finite(q) && Finite(m);
    }
};

void NewtonRowScalar(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6]);
void IncomingScalar(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6]);
bool PotentialScalar(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m);
void NewtonRowAvx2(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6]);
void IncomingAvx2(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6]);
bool PotentialAvx2(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m);
void NewtonRowAvx512(const TRowParticles& p, std::int32_t i, const double* weights, TDD own[3], double* const slots[6]);
void IncomingAvx512(const TRowParticles& p, std::int32_t i, const double* weights, double* const terms[6]);
bool PotentialAvx512(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m);

} // namespace AccurateKernel
