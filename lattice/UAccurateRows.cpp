#include "lattice/UAccurateRows.h"

#include "lattice/UAccurateKernel.h"
#include "lattice/Ucrystalnodes.h"
#include "model/UPhysics.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <thread>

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

namespace {

using TRowKernel = void (*)(const TRowParticles&, std::int32_t, const double*, TDD*, double* const*);
using TIncomingKernel = void (*)(const TRowParticles&, std::int32_t, const double*, double* const*);

struct TForceKernels {
    TRowKernel Row;
    TIncomingKernel Incoming;
};

TForceKernels ForceKernels(TKernelSet set)
{
#ifdef KALVORIA_ACCURATE_AVX2
    if (set == TKernelSet::Widest && HasAvx512())
        return {AccurateKernel::NewtonRowAvx512, AccurateKernel::IncomingAvx512};
    if (set != TKernelSet::Plain && HasAvx2())
        return {AccurateKernel::NewtonRowAvx2, AccurateKernel::IncomingAvx2};
#endif
    (void)set;
    return {AccurateKernel::NewtonRowScalar, AccurateKernel::IncomingScalar};
}

// The running sums of the particles after every RenormRows rows of a part are put back into
// normal form (high part the nearest double), which keeps the error of their low parts small.
constexpr long RenormRows = 16;

void Normalise(double& h, double& l)
{
    const double s = h + l;
    const double bb = s - h;
    l = (h - (s - bb)) + (l - bb);
    h = s;
}

// The rows of part `part`, in the order it takes them: blocks of eight, every RowPartitions-th.
template <typename Visit>
void ForPartRows(std::int32_t count, int part, Visit visit)
{
    long k = 0;
    for (std::int64_t b = part; b * AccurateKernel::Lanes < count; b += RowPartitions)
        for (std::int64_t r = b * AccurateKernel::Lanes; r < std::min<std::int64_t>(count, (b + 1) * AccurateKernel::Lanes); ++r)
            if (!visit(static_cast<std::int32_t>(r), ++k % RenormRows == 0))
                return;
}

TDD Settled(double h, double l)
{
    Normalise(h, l);
    return {h, l};
}

} // namespace

bool HasKernelSet(TKernelSet set)
{
    return set != TKernelSet::Avx2 || HasAvx2();
}

void AccurateForces(const TRowParticles& p, bool masses, std::vector<TDD>& sums, const TRowProgress& progress,
                    TKernelSet set)
{
    const TForceKernels kernels = ForceKernels(set);
    const double* weights = masses ? p.M.data() : p.Q.data();
    const auto n = static_cast<std::size_t>(p.Count), padded = p.X.size();
    std::vector<TDD> own(3 * n);
    std::vector<double> slots(RowPartitions * 6 * padded, 0.0);
    const auto pairs = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(n) / (2 * RowPartitions);
    // Progress in pairs done, told from the calling thread while its part runs: a part is a sixth
    // of the work, too coarse a step for the progress dialog.
    const std::thread::id caller = std::this_thread::get_id();
    const long long total = static_cast<long long>(n) * static_cast<long long>(n + 1) / 2;
    std::atomic<long long> done{0};
    ForEachRow(
        RowPartitions, pairs,
        [&](std::int32_t part) {
            double* s[6];
            for (int c = 0; c < 6; ++c)
                s[c] = slots.data() + (static_cast<std::size_t>(part) * 6 + static_cast<std::size_t>(c)) * padded;
            const bool telling = progress && std::this_thread::get_id() == caller;
            long rows = 0;
            ForPartRows(p.Count, part, [&](std::int32_t r, bool renorm) {
                kernels.Row(p, r, weights, own.data() + 3 * static_cast<std::size_t>(r), s);
                if (renorm)
                    for (int c = 0; c < 3; ++c)
                        for (std::size_t j = static_cast<std::size_t>(r) + 1; j < padded; ++j)
                            Normalise(s[2 * c][j], s[2 * c + 1][j]);
                const long long now = done += static_cast<long long>(n) - r;
                if (telling && ++rows % 32 == 0)
                    progress(now, total);
                return true;
            });
        },
        nullptr);
    if (progress)
        progress(total, total);
    sums.assign(3 * n, TDD{});
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            TDD total = own[3 * i + static_cast<std::size_t>(c)];
            for (std::size_t part = 0; part < RowPartitions; ++part) {
                const double* h = slots.data() + (part * 6 + 2 * static_cast<std::size_t>(c)) * padded;
                total = AddDD(total, Settled(h[i], h[padded + i]));
            }
            sums[3 * i + static_cast<std::size_t>(c)] = total;
        }
}

bool AccurateForce(const TRowParticles& p, std::int32_t i, bool masses, TDD sums[3], TKernelSet set)
{
    const TForceKernels kernels = ForceKernels(set);
    const double* weights = masses ? p.M.data() : p.Q.data();
    const std::size_t padded = p.X.size();
    kernels.Row(p, i, weights, sums, nullptr);
    // What the rows before i subtract from its running sums, in each part's order.
    std::vector<double> terms(6 * padded);
    double* t[6];
    for (int c = 0; c < 6; ++c)
        t[c] = terms.data() + static_cast<std::size_t>(c) * padded;
    kernels.Incoming(p, i, weights, t);
    for (int part = 0; part < RowPartitions; ++part) {
        double h[3] = {0, 0, 0}, l[3] = {0, 0, 0};
        ForPartRows(p.Count, part, [&](std::int32_t r, bool renorm) {
            if (r >= i)
                return false;
            const auto k = static_cast<std::size_t>(r);
            for (int c = 0; c < 3; ++c) {
                const double th = t[2 * c][k], tl = t[2 * c + 1][k];
                const double s = h[c] - th;
                const double bb = s - h[c];
                const double e = (h[c] - (s - bb)) - (th + bb);
                h[c] = s;
                l[c] = l[c] + (e - tl);
                if (renorm)
                    Normalise(h[c], l[c]);
            }
            return true;
        });
        for (int c = 0; c < 3; ++c)
            sums[c] = AddDD(sums[c], Settled(h[c], l[c]));
    }
    const auto finite = [](TDD s) { return s.H - s.H == 0 && s.L - s.L == 0; };
    return finite(sums[0]) && finite(sums[1]) && finite(sums[2]);
}

bool AccuratePotential(const TRowParticles& p, std::int32_t i, std::int32_t first, std::int32_t last, TDD& q, TDD& m,
                       TKernelSet set)
{
#ifdef KALVORIA_ACCURATE_AVX2
    if (set == TKernelSet::Widest && HasAvx512())
        return AccurateKernel::PotentialAvx512(p, i, first, last, q, m);
    if (set != TKernelSet::Plain && HasAvx2())
        return AccurateKernel::PotentialAvx2(p, i, first, last, q, m);
#endif
    (void)set;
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

long double ScaledProductWide(double n1, double n2, TDD s, int exp2, TScaledDD den)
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
    // 64 bits of r; scaling it is exact in long double's wider range.
    return std::ldexp(static_cast<long double>(r.H) + r.L, clamped) + 0.0L;
}

double Printable(long double v)
{
    const double nearest = static_cast<double>(v);
    if (!std::isfinite(nearest) || nearest == 0)
        return nearest + 0.0;
    // The reports print 15 digits of a double. Where v lies between a 15-digit rounding edge and
    // the double nearest to it (half a unit in the last place), that double prints the digit on
    // the wrong side of the edge: the neighbour towards v, within a unit of v, prints the right one.
    char want[48], got[48];
    const auto digits = [](auto x, char* out, std::size_t size) {
        const auto end = std::to_chars(out, out + size - 1, x, std::chars_format::scientific, 14).ptr;
        *end = '\0';
    };
    digits(v, want, sizeof want);
    digits(nearest, got, sizeof got);
    if (std::strcmp(want, got) == 0)
        return nearest;
    const double other = std::nextafter(nearest, v > nearest ? HUGE_VAL : -HUGE_VAL);
    digits(other, got, sizeof got);
    return std::strcmp(want, got) == 0 ? other : nearest;
}

double ScaledProduct(double n1, double n2, TDD s, int exp2, TScaledDD den)
{
    return Printable(ScaledProductWide(n1, n2, s, exp2, den));
}
