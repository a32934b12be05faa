#include "lattice/UAllTotals.h"

#include "lattice/UAccurateRows.h"
#include "lattice/Ucrystalnodes.h"
#include "model/UPhysics.h"

#include <cmath>
#include <vector>

namespace {

T3DValueNum Total(double x, double y, double z)
{
    T3DValueNum sum;
    sum.T3DNum::Set(x, y, z);
    sum.Value = sum.Length();
    return sum;
}

// The pair law's own sum, for rows whose distances lie beyond what the accurate rows hold (a
// particle 2⁻³⁰⁰ of the lattice's size from another): right where the doubles of each pair are.
template <typename Law>
T3DValueNum LawRow(const TCrystalNodes& nodes, std::int32_t i, Law law)
{
    const TUnitCell& target = nodes.Cells[i];
    double x = 0, y = 0, z = 0;
    for (std::int32_t j = 0; j < nodes.CellCount; ++j) {
        const T3DValueNum f = law(target, nodes.Cells[j]);
        x += f.X;
        y += f.Y;
        z += f.Z;
    }
    return Total(x, y, z);
}

// F = qᵢ/(4π·ε0·Epsr) · Σⱼ qⱼ·d/r³ (gravity: −G·mᵢ · Σⱼ mⱼ·d/r³), the sums in units scaled by
// 2^QShift / 2^(2·Shift) (2^MShift / 2^(2·Shift)); a sum that is not finite takes the law's road.
T3DValueNum Scaled(const TCrystalNodes& nodes, const TRowParticles& p, std::int32_t i, bool gravity, const TDD* s)
{
    const auto finite = [](TDD v) { return v.H - v.H == 0 && v.L - v.L == 0; };
    if (p.Extreme || !finite(s[0]) || !finite(s[1]) || !finite(s[2])) {
        if (gravity)
            return LawRow(nodes, i, [&](const TUnitCell& a, const TUnitCell& b) { return nodes.CalcPairFg(a, b); });
        return LawRow(nodes, i, [&](const TUnitCell& a, const TUnitCell& b) { return nodes.CalcPairFq(a, b, nodes.Epsr); });
    }
    long double f[3];
    if (gravity) {
        const double m = nodes.Cells[i].M;
        for (int c = 0; c < 3; ++c)
            f[c] = ScaledProductWide(-Physics::G, m, s[c], p.MShift - 2 * p.Shift, NoDenominator);
    } else {
        const TScaledDD den = ElectricDenominator(nodes.Epsr);
        const double q = nodes.Cells[i].Q;
        for (int c = 0; c < 3; ++c)
            f[c] = ScaledProductWide(q, 1, s[c], p.QShift - 2 * p.Shift, den);
    }
    // The size from the 64-bit parts too, so that it prints right as they do.
    T3DValueNum sum;
    sum.T3DNum::Set(Printable(f[0]), Printable(f[1]), Printable(f[2]));
    sum.Value = Printable(std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]));
    return sum;
}

T3DValueNum Row(const TCrystalNodes& nodes, std::int32_t i, bool gravity)
{
    const TRowParticles p = MakeRowParticles(nodes);
    TDD s[3];
    if (!p.Extreme)
        AccurateForce(p, i, gravity, s);
    return Scaled(nodes, p, i, gravity, s);
}

void SumAll(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress, bool gravity, bool vector)
{
    const TRowParticles p = MakeRowParticles(nodes);
    std::vector<TDD> sums;
    if (!p.Extreme)
        AccurateForces(p, gravity, sums, progress, vector ? TKernelSet::Widest : TKernelSet::Plain);
    else
        sums.assign(3 * static_cast<std::size_t>(nodes.CellCount), TDD{});
    for (std::int32_t i = 0; i < nodes.CellCount; ++i)
        totals[i] = Scaled(nodes, p, i, gravity, sums.data() + 3 * static_cast<std::size_t>(i));
}

} // namespace

T3DValueNum RowFq(const TCrystalNodes& nodes, std::int32_t i)
{
    return Row(nodes, i, false);
}

T3DValueNum RowFg(const TCrystalNodes& nodes, std::int32_t i)
{
    return Row(nodes, i, true);
}

void SumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress, bool vector)
{
    SumAll(nodes, totals, progress, false, vector);
}

void SumAllFg(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress)
{
    SumAll(nodes, totals, progress, true, true);
}
