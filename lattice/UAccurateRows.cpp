#include "lattice/UAccurateRows.h"

#include "lattice/UAccurateKernel.h"
#include "lattice/Ucrystalnodes.h"
#include "model/UPhysics.h"

#include <cfloat>
#include <cmath>

namespace {

// Coordinates of the padding: at least 3 from every particle, whose scaled coordinates lie below 1.
constexpr double Far = 4;

TDD Fast2Sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

TDD TwoProd(double a, double b)
{
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
}

TDD MulDD(TDD a, TDD b)
{
    const double p = a.H * b.H;
    const double e = std::fma(a.H, b.H, -p) + (a.H * b.L + a.L * b.H);
    return Fast2Sum(p, e);
}

// The remainder a − q·b of a rounded quotient is a double, found exactly with FMA.
TDD DivDD(TDD a, TDD b)
{
    const double q = a.H / b.H;
    const double r = (std::fma(-q, b.H, a.H) + a.L) - q * b.L;
    return Fast2Sum(q, r / b.H);
}

int ScaleOf(double largest)
{
    return largest > 0 ? std::ilogb(largest) + 1 : 0;
}

// value · 2^-shift, and whether that was exact and, unless 0, not below 2⁻⁴⁰⁰: two such
// coordinates that differ have a square of their difference far from underflow.
double Scaled(double value, int shift, bool& ordinary)
{
    const double s = std::ldexp(value, -shift);
    if (std::ldexp(s, shift) != value || (s != 0 && std::fabs(s) < 0x1p-400))
        ordinary = false;
    return s;
}

bool HasAvx512()
{
#ifdef KALVORIA_ACCURATE_AVX2
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
#else
    return false;
#endif
}

bool HasAvx2()
{
#ifdef KALVORIA_ACCURATE_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2;
#else
    return false;
#endif
}

} // namespace

TDD AddDD(TDD a, TDD b)
{
    const double s = a.H + b.H;
    const double bb = s - a.H;
    const double e = (a.H - (s - bb)) + (b.H - bb);
    const double t = a.L + b.L;
    const double tb = t - a.L;
    const double f = (a.L - (t - tb)) + (b.L - tb);
    const TDD hi = Fast2Sum(s, e + t);
    return Fast2Sum(hi.H, hi.L + f);
}

TDD MulDD(TDD a, double b)
{
    const double p = a.H * b;
    return Fast2Sum(p, std::fma(a.H, b, -p) + a.L * b);
}

TRowParticles MakeRowParticles(const TCrystalNodes& nodes)
{
    TRowParticles p;
    const std::int32_t n = nodes.Cells ? nodes.CellCount : 0;
    p.Count = n;
    double largest = 0, largestQ = 0, largestM = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const TUnitCell& c = nodes.Cells[i];
        largest = std::fmax(largest, std::fmax(std::fabs(c.X), std::fmax(std::fabs(c.Y), std::fabs(c.Z))));
        largestQ = std::fmax(largestQ, std::fabs(c.Q));
        largestM = std::fmax(largestM, std::fabs(c.M));
    }
    p.Shift = ScaleOf(largest);
    p.QShift = ScaleOf(largestQ);
    p.MShift = ScaleOf(largestM);
    const auto padded = static_cast<std::size_t>((n + AccurateKernel::Lanes - 1) / AccurateKernel::Lanes) *
                        AccurateKernel::Lanes;
    p.X.assign(padded, Far), p.Y.assign(padded, Far), p.Z.assign(padded, Far);
    p.Q.assign(padded, 0), p.M.assign(padded, 0);
    bool exact = std::isfinite(largest) && std::isfinite(largestQ) && std::isfinite(largestM);
    for (std::int32_t i = 0; i < n; ++i) {
        const TUnitCell& c = nodes.Cells[i];
        const auto j = static_cast<std::size_t>(i);
        p.X[j] = Scaled(c.X, p.Shift, exact);
        p.Y[j] = Scaled(c.Y, p.Shift, exact);
        p.Z[j] = Scaled(c.Z, p.Shift, exact);
        p.Q[j] = Scaled(c.Q, p.QShift, exact);
        p.M[j] = Scaled(c.M, p.MShift, exact);
    }
    p.Extreme = !exact;
    return p;
}

bool AccurateForce(const TRowParticles& p, std::int32_t i, bool masses, TDD sums[3], bool vector)
{
    const double* weights = masses ? p.M.data() : p.Q.data();
#ifdef KALVORIA_ACCURATE_AVX2
    if (vector && HasAvx512())
        return AccurateKernel::ForceAvx512(p, i, weights, sums);
    if (vector && HasAvx2())
        return AccurateKernel::ForceAvx2(p, i, weights, sums);
#endif
    (void)vector;
    return AccurateKernel::ForceScalar(p, i, weights, sums);
}

bool AccuratePotential(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m)
{
#ifdef KALVORIA_ACCURATE_AVX2
    if (HasAvx512())
        return AccurateKernel::PotentialAvx512(p, i, first, last, q, m);
    if (HasAvx2())
        return AccurateKernel::PotentialAvx2(p, i, first, last, q, m);
#endif
    return AccurateKernel::PotentialScalar(p, i, first, last, q, m);
}

TScaledDD ElectricDenominator(double epsr)
{
    int e = 0;
    const double m = std::frexp(epsr, &e);
    // ε0·m exactly, then times π within u², times 4 exactly.
    const TDD a = TwoProd(Physics::Eps0, m);
    const double p = a.H * Physics::Pi;
    const TDD b = Fast2Sum(p, std::fma(a.H, Physics::Pi, -p) + a.L * Physics::Pi);
    return {b, e + 2};
}

double ScaledProduct(double n1, double n2, TDD s, int exp2, TScaledDD den)
{
    if (den.Mant.H == 0 || n1 == 0 || n2 == 0 || s.H == 0)
        return 0;
    // Mantissas and exponents apart: no product or quotient on the way leaves the doubles.
    int e1 = 0, e2 = 0, es = 0, ed = 0;
    const double m1 = std::frexp(n1, &e1), m2 = std::frexp(n2, &e2);
    const TDD ms{std::frexp(s.H, &es), std::ldexp(s.L, -es)};
    const TDD md{std::frexp(den.Mant.H, &ed), std::ldexp(den.Mant.L, -ed)};
    const TDD r = MulDD(DivDD(TwoProd(m1, m2), md), ms);
    const long exponent = long(e1) + e2 + es - ed - den.Exp + exp2;
    const int clamped = static_cast<int>(std::fmax(-4000.0, std::fmin(4000.0, double(exponent))));
    // r.H is r rounded to the nearest double; scaling it is exact unless the result leaves the normal range.
    return std::ldexp(r.H, clamped) + 0.0;
}
