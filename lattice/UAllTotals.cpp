#include "lattice/UAllTotals.h"

#include "lattice/UAccurateRows.h"
#include "lattice/Ucrystalnodes.h"
#include "model/UPhysics.h"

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

T3DValueNum RowFq(const TCrystalNodes& nodes, const TRowParticles& p, std::int32_t i, bool vector)
{
    TDD s[3];
    if (p.Extreme || !AccurateForce(p, i, false, s, vector))
        return LawRow(nodes, i, [&](const TUnitCell& a, const TUnitCell& b) { return nodes.CalcPairFq(a, b, nodes.Epsr); });
    // F = qᵢ/(4π·ε0·Epsr) · Σⱼ qⱼ·d/r³, the sum in units scaled by 2^QShift / 2^(2·Shift).
    const TScaledDD den = ElectricDenominator(nodes.Epsr);
    const double q = nodes.Cells[i].Q;
    const int e = p.QShift - 2 * p.Shift;
    return Total(ScaledProduct(q, 1, s[0], e, den), ScaledProduct(q, 1, s[1], e, den), ScaledProduct(q, 1, s[2], e, den));
}

T3DValueNum RowFg(const TCrystalNodes& nodes, const TRowParticles& p, std::int32_t i, bool vector)
{
    TDD s[3];
    if (p.Extreme || !AccurateForce(p, i, true, s, vector))
        return LawRow(nodes, i, [&](const TUnitCell& a, const TUnitCell& b) { return nodes.CalcPairFg(a, b); });
    // F = −G·mᵢ · Σⱼ mⱼ·d/r³.
    const double g = -Physics::G, m = nodes.Cells[i].M;
    const int e = p.MShift - 2 * p.Shift;
    return Total(ScaledProduct(g, m, s[0], e, NoDenominator), ScaledProduct(g, m, s[1], e, NoDenominator),
                 ScaledProduct(g, m, s[2], e, NoDenominator));
}

} // namespace

T3DValueNum RowFq(const TCrystalNodes& nodes, std::int32_t i)
{
    return RowFq(nodes, MakeRowParticles(nodes), i, true);
}

T3DValueNum RowFg(const TCrystalNodes& nodes, std::int32_t i)
{
    return RowFg(nodes, MakeRowParticles(nodes), i, true);
}

void SumAllFq(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress, bool vector)
{
    const TRowParticles p = MakeRowParticles(nodes);
    ForEachRow(
        nodes.CellCount, nodes.CellCount, [&](std::int32_t i) { totals[i] = RowFq(nodes, p, i, vector); }, progress);
}

void SumAllFg(const TCrystalNodes& nodes, T3DValueNum* totals, const TRowProgress& progress)
{
    const TRowParticles p = MakeRowParticles(nodes);
    ForEachRow(
        nodes.CellCount, nodes.CellCount, [&](std::int32_t i) { totals[i] = RowFg(nodes, p, i, true); }, progress);
}
