#include "lattice/UEnergy.h"

#include "lattice/UAccurateRows.h"
#include "lattice/Ucrystalnodes.h"
#include "model/UWideMath.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

template <typename F>
struct TSums {
    F Q = 0, M = 0;
    bool Doubtful = false;
};

// The sums in F; Doubtful when a distance under- or overflowed on the way in F.
template <typename F>
TSums<F> SumsFrom(const TUnitCell* cells, std::int32_t i, std::int32_t first, std::int32_t last)
{
    TSums<F> s;
    const TUnitCell& a = cells[i];
    for (std::int32_t j = first; j < last; ++j) {
        if (j == i)
            continue;
        const TUnitCell& b = cells[j];
        const F dx = F(a.X) - b.X, dy = F(a.Y) - b.Y, dz = F(a.Z) - b.Z;
        const F r2 = dx * dx + dy * dy + dz * dz;
        if (r2 == 0) {
            // Coinciding particles add nothing; differing ones whose square vanished do.
            if (dx != 0 || dy != 0 || dz != 0)
                s.Doubtful = true;
            continue;
        }
        if (!(r2 >= F(DBL_MIN)) || !(r2 <= F(DBL_MAX)))
            s.Doubtful = true;
        const F r = std::sqrt(r2);
        s.Q += F(b.Q) / r;
        s.M += F(b.M) / r;
    }
    return s;
}

// k·qᵢ/Epsr and −G·mᵢ times the sums, in long double where doubles would fail on the way
// (the totals add the rows in long double too: rows beyond the doubles may still cancel).
template <typename F>
void Energies(const TCrystalNodes& nodes, std::int32_t i, std::int32_t first, std::int32_t last, double epsr,
              F& u, F& ug)
{
    const TUnitCell& a = nodes.Cells[i];
    const double den = Physics::Eps0 * epsr * Physics::Pi * 4;
    const TSums<double> s = SumsFrom<double>(nodes.Cells.get(), i, first, last);
    // No energy in a zero permittivity, as there is no force.
    const double narrowU = den == 0 ? 0 : a.Q * s.Q / den;
    const double narrowUg = 0 - Physics::G * a.M * s.M;
    if (!s.Doubtful && std::isfinite(narrowU) && std::isfinite(narrowUg)) {
        u = narrowU;
        ug = narrowUg;
        return;
    }
    const TSums<TWide> w = SumsFrom<TWide>(nodes.Cells.get(), i, first, last);
    const TWide wideDen = TWide(Physics::Eps0) * epsr * Physics::Pi * 4;
    u = static_cast<F>(wideDen == 0 ? 0 : a.Q * w.Q / wideDen);
    ug = static_cast<F>(0 - TWide(Physics::G) * a.M * w.M);
}

} // namespace

TPotentialSums PotentialSums(const TCrystalNodes& nodes, std::int32_t i, std::int32_t first, std::int32_t last)
{
    const TSums<double> s = SumsFrom<double>(nodes.Cells.get(), i, first, last);
    if (!s.Doubtful && std::isfinite(s.Q) && std::isfinite(s.M))
        return {s.Q, s.M};
    const TSums<TWide> w = SumsFrom<TWide>(nodes.Cells.get(), i, first, last);
    return {static_cast<double>(w.Q), static_cast<double>(w.M)};
}

TParticleEnergy CalcParticleEnergy(const TCrystalNodes& nodes, std::int32_t index, double epsr)
{
    TParticleEnergy result;
    result.Index = index;
    if (nodes.CellCount <= 0 || !nodes.Cells) {
        result.Status = TEnergyStatus::NoLattice;
        return result;
    }
    if (index < 0 || index >= nodes.CellCount) {
        result.Status = TEnergyStatus::IndexOutside;
        return result;
    }
    const TRowParticles p = MakeRowParticles(nodes);
    TDD q, m;
    if (p.Extreme || !AccuratePotential(p, index, 0, nodes.CellCount, q, m)) {
        Energies(nodes, index, 0, nodes.CellCount, epsr, result.U, result.Ug);
        return result;
    }
    // U = qᵢ/(4π·ε0·epsr)·Σ qⱼ/r and Ug = −G·mᵢ·Σ mⱼ/r, the sums scaled by 2^QShift / 2^Shift
    // (the bound is at the kernel).
    const TUnitCell& a = nodes.Cells[index];
    result.U = ScaledProduct(a.Q, 1, q, p.QShift - p.Shift, ElectricDenominator(epsr));
    result.Ug = ScaledProduct(-Physics::G, a.M, m, p.MShift - p.Shift, NoDenominator);
    return result;
}

namespace {

// Each pair once, the rows (i, j > i) in long double where some row needs the law's road.
void WideTotal(const TCrystalNodes& nodes, double epsr, const TRowProgress& progress, TTotalEnergy& result)
{
    const std::int32_t n = nodes.CellCount;
    std::vector<TWide> u(static_cast<std::size_t>(n)), ug(static_cast<std::size_t>(n));
    ForEachRow(
        n, n / 2, [&](std::int32_t i) { Energies(nodes, i, i + 1, n, epsr, u[i], ug[i]); }, progress);
    TWide su = 0, sug = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        su += u[i];
        sug += ug[i];
    }
    result.U = static_cast<double>(su);
    result.Ug = static_cast<double>(sug);
}

} // namespace

TTotalEnergy CalcTotalEnergy(const TCrystalNodes& nodes, double epsr, const TRowProgress& progress)
{
    TTotalEnergy result;
    if (nodes.CellCount <= 0 || !nodes.Cells) {
        result.Status = TEnergyStatus::NoLattice;
        return result;
    }
    const std::int32_t n = nodes.CellCount;
    result.Count = n;
    const TRowParticles p = MakeRowParticles(nodes);
    // Row i: qᵢ·Σⱼ₍ⱼ₎ᵢ₎ qⱼ/r and mᵢ·Σ mⱼ/r in double-double (scaled units), added in index order.
    std::vector<TDD> u(static_cast<std::size_t>(n)), ug(static_cast<std::size_t>(n));
    std::vector<char> ok(static_cast<std::size_t>(n), 1);
    if (!p.Extreme)
        ForEachRow(
            n, n / 2,
            [&](std::int32_t i) {
                const auto k = static_cast<std::size_t>(i);
                TDD q, m;
                ok[k] = AccuratePotential(p, i, i + 1, n, q, m);
                u[k] = MulDD(q, p.Q[k]);
                ug[k] = MulDD(m, p.M[k]);
            },
            progress);
    bool accurate = !p.Extreme;
    TDD su, sug;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) && accurate; ++k) {
        accurate = ok[k] != 0;
        su = AddDD(su, u[k]);
        sug = AddDD(sug, ug[k]);
    }
    if (!accurate) {
        WideTotal(nodes, epsr, progress, result);
        return result;
    }
    result.U = ScaledProduct(1, 1, su, 2 * p.QShift - p.Shift, ElectricDenominator(epsr));
    result.Ug = ScaledProduct(-Physics::G, 1, sug, 2 * p.MShift - p.Shift, NoDenominator);
    return result;
}
