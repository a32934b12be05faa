#include "lattice/UMadelung.h"

#include "lattice/UEnergy.h"
#include "lattice/Ucrystalnodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;

// Neumaier's sum: the rounding error of every addition is kept and added back at the end.
class TCompensatedSum {
public:
    void Add(long double term)
    {
        const long double next = FSum + term;
        FCarry += std::fabs(FSum) >= std::fabs(term) ? (FSum - next) + term : (term - next) + FSum;
        FSum = next;
    }
    long double Value() const { return FSum + FCarry; }

private:
    long double FSum = 0, FCarry = 0;
};

struct TIon {
    double X, Y, Z;
    double Charge;
};

// Beyond Reach·(1/α) in space and 2·Reach·α in reciprocal space the terms are below 1e-18.
constexpr double Reach = 6.5;
// A cell this much flatter than a cube would take minutes; it gets NaN instead.
constexpr double MostTerms = 2e8;

struct TRanges {
    long N[3]; // real-space cells each way
    long M[3]; // reciprocal vectors each way
    double Terms;
};

TRanges RangesFor(const double l[3], double alpha, std::size_t ions)
{
    TRanges r{};
    const double cutReal = Reach / alpha, cutRecip = 2 * Reach * alpha;
    double real = 1, recip = 1;
    for (int d = 0; d < 3; ++d) {
        r.N[d] = static_cast<long>(std::min(1e9, std::ceil(cutReal / l[d]) + 1));
        r.M[d] = static_cast<long>(std::min(1e9, std::ceil(cutRecip * l[d] / (2 * Pi))));
        real *= 2.0 * r.N[d] + 1;
        recip *= 2.0 * r.M[d] + 1;
    }
    r.Terms = (real + recip) * double(ions);
    return r;
}

// The potential at ions[0] of the periodic crystal with repeat cell l (charge-neutral cell).
double EwaldPotential(const std::vector<TIon>& ions, const double l[3])
{
    const double volume = l[0] * l[1] * l[2];
    // The split between the two sums that costs the fewest terms: a flat cell wants another α than a cube.
    double alpha = std::sqrt(Pi) / std::cbrt(volume);
    TRanges best = RangesFor(l, alpha, ions.size());
    for (double f = 1.0 / 64; f <= 64; f *= std::sqrt(2.0)) {
        const double candidate = std::sqrt(Pi) / std::cbrt(volume) * f;
        const TRanges r = RangesFor(l, candidate, ions.size());
        if (r.Terms < best.Terms) {
            best = r;
            alpha = candidate;
        }
    }
    if (best.Terms > MostTerms)
        return std::numeric_limits<double>::quiet_NaN();
    const TIon& o = ions[0];
    const long double cutReal = Reach / alpha;
    long double real = 0;
    for (const TIon& ion : ions)
        for (long nx = -best.N[0]; nx <= best.N[0]; ++nx)
            for (long ny = -best.N[1]; ny <= best.N[1]; ++ny)
                for (long nz = -best.N[2]; nz <= best.N[2]; ++nz) {
                    const long double dx = (long double)(ion.X - o.X) + (long double)nx * l[0];
                    const long double dy = (long double)(ion.Y - o.Y) + (long double)ny * l[1];
                    const long double dz = (long double)(ion.Z - o.Z) + (long double)nz * l[2];
                    const long double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                    if (r == 0 || r > cutReal)
                        continue;
                    real += ion.Charge * std::erfc(alpha * r) / r;
                }
    long double recip = 0;
    const long double cutRecip = 2 * Reach * alpha;
    for (long mx = -best.M[0]; mx <= best.M[0]; ++mx)
        for (long my = -best.M[1]; my <= best.M[1]; ++my)
            for (long mz = -best.M[2]; mz <= best.M[2]; ++mz) {
                if (mx == 0 && my == 0 && mz == 0)
                    continue; // a neutral cell has no k = 0 term
                const long double kx = 2 * Pi * mx / l[0], ky = 2 * Pi * my / l[1], kz = 2 * Pi * mz / l[2];
                const long double k2 = kx * kx + ky * ky + kz * kz;
                if (k2 > cutRecip * cutRecip)
                    continue;
                long double structure = 0;
                for (const TIon& ion : ions)
                    structure += ion.Charge * std::cos(kx * (ion.X - o.X) + ky * (ion.Y - o.Y) + kz * (ion.Z - o.Z));
                recip += std::exp(-k2 / (4 * (long double)alpha * alpha)) / k2 * structure;
            }
    recip *= 4 * Pi / volume;
    const long double self = -2 * alpha * o.Charge / std::sqrt((long double)Pi);
    return static_cast<double>(real + recip + self);
}

} // namespace

double NearestOppositeDistance(TLatticeKind kind, double a, double b, double c)
{
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    // Rock salt: one edge along; caesium chloride: half the body diagonal (in long double, so that
    // neither tiny nor huge edges lose it to their squares).
    if (kind == TLatticeKind::BodyCentred)
        return static_cast<double>(std::sqrt((long double)a * a + (long double)b * b + (long double)c * c) / 2);
    return std::min({a, b, c});
}

double EwaldMadelung(TLatticeKind kind, double a, double b, double c)
{
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    const double largest = std::max({a, b, c});
    if (!(std::min({a, b, c}) > 0) || !std::isfinite(largest))
        return 0;
    // The constant does not depend on the scale: edges of at most 1 keep every square finite.
    a /= largest;
    b /= largest;
    c /= largest;
    std::vector<TIon> ions;
    double l[3];
    if (kind == TLatticeKind::BodyCentred) {
        ions = {{0, 0, 0, 1}, {a / 2, b / 2, c / 2, -1}};
        l[0] = a, l[1] = b, l[2] = c;
    } else {
        // A doubled cell repeats the alternating charges.
        for (int i = 0; i <= 1; ++i)
            for (int j = 0; j <= 1; ++j)
                for (int k = 0; k <= 1; ++k)
                    ions.push_back({i * a, j * b, k * c, (i + j + k) % 2 ? -1.0 : 1.0});
        l[0] = 2 * a, l[1] = 2 * b, l[2] = 2 * c;
    }
    return -NearestOppositeDistance(kind, a, b, c) * EwaldPotential(ions, l);
}

std::int32_t CentralSite(const TLatticeShape& shape, double a, double b, double c)
{
    // Parts of the longest edge: tiny or huge edges keep their squares.
    const double largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (largest > 0 && std::isfinite(largest)) {
        a = std::fabs(a) / largest;
        b = std::fabs(b) / largest;
        c = std::fabs(c) / largest;
    }
    std::int32_t best = -1;
    double bestDistance = 0;
    ForEachSite(shape, [&](std::int32_t index, const TLatticeSite& site) {
        const double dx = double(site.HalfI - shape.NA) * a;
        const double dy = double(site.HalfJ - shape.NB) * b;
        const double dz = double(site.HalfK - shape.NC) * c;
        const double d = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    });
    return best;
}

TMadelungResult CalcMadelung(const TCrystalNodes& nodes)
{
    TMadelungResult result;
    if (nodes.CellCount <= 0 || !nodes.Cells) {
        result.Status = TMadelungStatus::NoLattice;
        return result;
    }
    const TUnitCell& origin = nodes.Cells[0];
    const double q = origin.Q;
    if (nodes.Shape.Charges != TChargePattern::Alternating || q == 0 || !std::isfinite(q)) {
        result.Status = TMadelungStatus::NotAlternating;
        return result;
    }
    const TLatticeKind kind = nodes.Shape.Kind;
    result.R0 = NearestOppositeDistance(kind, origin.A, origin.B, origin.C);
    result.Centre = CentralSite(nodes.Shape, std::fabs(origin.A), std::fabs(origin.B), std::fabs(origin.C));
    // −U_c·r0·Epsr/(k·Q²) = −Σ (q_c/Q)·(qⱼ/Q)·(r0/rⱼ): terms without units, in long double, so that
    // no charge or edge a user may give over- or underflows on the way.
    const TUnitCell& c = nodes.Cells[result.Centre];
    const long double centre = c.Q / (long double)q;
    const TLatticeShape& shape = nodes.Shape;
    result.HasEvjen = kind == TLatticeKind::Simple;
    // The distances of the lattice itself, from its sites' whole half-edge steps and the edges as
    // parts of the longest: the particles' stored places are those rounded to doubles, a rounding
    // that would show in the printed digits of a sum of thousands of terms.
    long double edge[3] = {std::fabs(origin.A), std::fabs(origin.B), std::fabs(origin.C)};
    const long double longest = std::max({edge[0], edge[1], edge[2]});
    if (longest > 0 && std::isfinite(longest))
        for (long double& e : edge)
            e /= longest;
    const long double r0 = kind == TLatticeKind::BodyCentred
                               ? std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]) / 2
                               : std::min({edge[0], edge[1], edge[2]});
    TLatticeSite middle;
    ForEachSite(shape, [&](std::int32_t j, const TLatticeSite& site) {
        if (j == result.Centre)
            middle = site;
    });
    // Compensated: the sums are printed to 15 digits, and a plain long double sum of 100,000 terms
    // can be off in the 17th, enough to round the last printed digit the wrong way.
    TCompensatedSum sum, evjen;
    ForEachSite(shape, [&](std::int32_t j, const TLatticeSite& site) {
        if (j >= nodes.CellCount)
            return;
        const TUnitCell& p = nodes.Cells[j];
        const long double dx = (site.HalfI - middle.HalfI) * edge[0] / 2;
        const long double dy = (site.HalfJ - middle.HalfJ) * edge[1] / 2;
        const long double dz = (site.HalfK - middle.HalfK) * edge[2] / 2;
        const long double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (r == 0)
            return; // the centre itself, or a particle in its place: no energy
        const long double term = (p.Q / (long double)q) * (r0 / r);
        sum.Add(term);
        const auto onFace = [](std::int32_t half, std::int32_t cells) { return half == 0 || half == 2 * cells; };
        const int faces = onFace(site.HalfI, shape.NA) + onFace(site.HalfJ, shape.NB) + onFace(site.HalfK, shape.NC);
        evjen.Add(std::ldexp(term, -faces));
    });
    result.FiniteSum = static_cast<double>(-centre * sum.Value());
    if (result.HasEvjen)
        result.EvjenSum = static_cast<double>(-centre * evjen.Value());
    result.Infinite = EwaldMadelung(kind, origin.A, origin.B, origin.C);
    return result;
}

TNetCharge NetCharge(const TCrystalNodes& nodes)
{
    TNetCharge net;
    if (nodes.CellCount <= 0 || !nodes.Cells)
        return net;
    // Counted per size of charge first: equal and opposite charges then cancel exactly, and a
    // lattice's few sizes give the sum with a rounding or two, whatever the particle count.
    std::map<double, long long> counts;
    double largest = 0;
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        const double q = nodes.Cells[i].Q;
        counts[std::fabs(q)] += q < 0 ? -1 : 1;
        largest = std::max(largest, std::fabs(q));
    }
    long double sum = 0;
    for (const auto& [size, count] : counts)
        sum += (long double)size * count;
    net.Q = static_cast<double>(sum);
    net.Charged = std::fabs(sum) > 1e-9L * largest;
    return net;
}
