/*
 * Checks the lattice energy and Madelung routines against references computed separately from
 * them. Table-driven tests build a lattice from a unit-cell template and a shape. They then
 * compare CalcParticleEnergy and CalcTotalEnergy with BruteEnergy, a long-double sum over every
 * pair, for a few chosen particles and for the whole lattice. Hand-worked cube cases, refusal
 * statuses and extreme magnitudes cover the edges. EwaldMadelung is compared with the known
 * infinite-crystal constants. CalcMadelung's centre index, nearest-neighbour distance and finite
 * sum are compared with sums traced by hand or by a small grid loop.
 */
#include "lattice/UEnergy.h"
#include "lattice/UMadelung.h"
#include "lattice/Ucrystalnodes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using K = TLatticeKind;
using C = TChargePattern;

// Lets a table row give a whole shape in one expression; the counts are cells along a, b and c.
TLatticeShape Shape(std::int32_t na, std::int32_t nb, std::int32_t nc, K kind, C charges)
{
    TLatticeShape s;
    s.NA = na;
    s.NB = nb;
    s.NC = nc;
    s.Kind = kind;
    s.Charges = charges;
    return s;
}

// Written apart from the code under test: every pair in long double, k from ε0 afresh.
struct Brute {
    // U holds the electric energy and Ug the gravitational energy. Summing in long double gives
    // the reference more precision than the doubles it is compared with.
    long double U = 0, Ug = 0;
};

// With only >= 0 it sums the pairs (only, j) for every other j, which is one particle's energy.
// With only < 0 it takes each unordered pair once (j > i), which is the total. For the eight
// corners of a cube that is 7 terms or 28 terms.
Brute BruteEnergy(const TCrystalNodes& n, std::int32_t only, double epsr)
{
    const long double pi = 3.141592653589793238462643383279L;
    // The Coulomb constant is rebuilt from the vacuum permittivity instead of being read from the
    // code under test, so an error in CoulombK would show as a mismatch.
    const long double k = 1 / (4 * pi * 8.85418781762e-12L);
    Brute b;
    for (std::int32_t i = 0; i < n.CellCount; ++i)
        for (std::int32_t j = 0; j < n.CellCount; ++j) {
            // Skips the particle itself. In single-particle mode it keeps only rows with i ==
            // only. In total mode it drops j < i so no pair counts twice.
            if (i == j || (only >= 0 && i != only) || (only < 0 && j < i))
                continue;
            const TUnitCell &p = n.Cells[i], &q = n.Cells[j];
            const long double dx = (long double)p.X - q.X, dy = (long double)p.Y - q.Y,
                              dz = (long double)p.Z - q.Z;
            const long double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Coinciding particles add nothing, the same rule OneCubeByHand checks for a flattened
            // cube.
            if (r == 0)
                continue;
            // The electric term is divided by the relative permittivity. The gravitational term
            // uses G = 6.672e-11 and is negative, because gravity attracts.
            b.U += k * p.Q * q.Q / (epsr * r);
            b.Ug += -6.672e-11L * p.M * q.M / r;
        }
    return b;
}

// One table row: its printed name, the lattice shape, and the edges A, B, C, mass M and charge Q
// copied into the template cell.
struct EnergyCase {
    const char* Name;
    TLatticeShape Shape;
    double A, B, C, M, Q;
};

// Makes gtest print the row's name instead of a byte dump of the struct.
void PrintTo(const EnergyCase& c, std::ostream* os) { *os << c.Name; }

class Energies : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(Energies, AgreeWithEveryPairInLongDouble)
{
    const EnergyCase& c = GetParam();
    TUnitCell templ;
    // Moves the origin off zero. Only differences of positions enter the energy, so the brute sum
    // must still agree.
    templ.X = 3e-9;
    templ.A = c.A;
    templ.B = c.B;
    templ.C = c.C;
    templ.M = c.M;
    templ.Q = c.Q;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, c.Shape), 0);
    // Probes the first, second, middle and last particle, which reaches both boundary and interior
    // sites without summing every particle twice.
    for (std::int32_t i : {0, 1, nodes.CellCount / 2, nodes.CellCount - 1}) {
        const TParticleEnergy e = CalcParticleEnergy(nodes, i, 1.0);
        const Brute b = BruteEnergy(nodes, i, 1.0);
        ASSERT_EQ(e.Status, TEnergyStatus::Ok);
        EXPECT_EQ(e.Index, i);
        EXPECT_TRUE(NearRel(e.U, double(b.U))) << i;
        EXPECT_TRUE(NearRel(e.Ug, double(b.Ug))) << i;
    }
    const TTotalEnergy t = CalcTotalEnergy(nodes, 1.0);
    const Brute b = BruteEnergy(nodes, -1, 1.0);
    ASSERT_EQ(t.Status, TEnergyStatus::Ok);
    EXPECT_EQ(t.Count, nodes.CellCount);
    // The totals are checked with their own relative tolerances.
    EXPECT_TRUE(NearRel(t.U, double(b.U), 1e-11));
    EXPECT_TRUE(NearRel(t.Ug, double(b.Ug), 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Energies,
    ::testing::Values(EnergyCase{"DefaultCrystal", TLatticeShape(), 1e-8, 1e-8, 1e-8, 1e-8, 1e-8},
                      EnergyCase{"RockSalt", Shape(3, 3, 3, K::Simple, C::Alternating), 2.82e-10, 2.82e-10, 2.82e-10,
                                 3.8e-26, 1.6e-19},
                      EnergyCase{"CaesiumChlorideUnequalEdges", Shape(2, 3, 2, K::BodyCentred, C::Alternating), 4.1e-10,
                                 3.3e-10, 5.2e-10, 2.2e-25, -1.6e-19},
                      EnergyCase{"FaceCentredSame", Shape(2, 2, 1, K::FaceCentred, C::Same), 1, 2, 3, 5, 7},
                      // Big enough to be shared out over threads.
                      EnergyCase{"ThreadedBlock", Shape(8, 8, 8, K::Simple, C::Alternating), 1e-8, 1e-8, 1e-8, 1e-8,
                                 1e-8}),
    [](const ::testing::TestParamInfo<EnergyCase>& info) { return std::string(info.param.Name); });

// Eight unit charges and masses at the corners of a unit cube: three neighbours at 1, three at √2, one at √3.
TEST(Energy, OneCubeByHand)
{
    TUnitCell templ;
    templ.A = templ.B = templ.C = 1;
    templ.M = templ.Q = 1;
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(templ);
    // From any corner of a unit cube, Σ1/r = 3 + 3/√2 + 1/√3 ≈ 5.699. With Q = M = 1 the energies
    // are CoulombK·sum and −GravityEdge·sum.
    const double sum = 3 + 3 / std::sqrt(2.0) + 1 / std::sqrt(3.0);
    const TParticleEnergy e = CalcParticleEnergy(nodes, 5, 1.0);
    EXPECT_REL(e.U, CoulombK * sum);
    EXPECT_REL(e.Ug, -GravityEdge * sum);
    // A relative permittivity of 2 halves the electric energy.
    EXPECT_REL(CalcParticleEnergy(nodes, 5, 2.0).U, CoulombK * sum / 2);
    const TTotalEnergy t = CalcTotalEnergy(nodes, 1.0);
    // Eight corners each see the same sum, and each pair is counted once in the total, so the
    // total is 8/2 = 4 times the sum.
    EXPECT_REL(t.U, 4 * CoulombK * sum);
    EXPECT_REL(t.Ug, -4 * GravityEdge * sum);
    // Coinciding particles exert nothing on each other, so they store nothing either.
    templ.C = 0;
    // Edge C = 0 puts each top corner on the bottom corner beneath it.
    nodes.BuildCubicLattice(templ);
    // From particle 0: its twin adds nothing, four others at 1 and two at √2.
    EXPECT_REL(CalcParticleEnergy(nodes, 0, 1.0).U, CoulombK * (4 + 2 / std::sqrt(2.0)));
}

TEST(Energy, Refusals)
{
    // An unbuilt lattice refuses both calculations. The default cube then has indices 0 to 7, so 8
    // and −1 are outside and 7 is the last valid index.
    TCrystalNodes nodes;
    EXPECT_EQ(CalcParticleEnergy(nodes, 0, 1.0).Status, TEnergyStatus::NoLattice);
    EXPECT_EQ(CalcTotalEnergy(nodes, 1.0).Status, TEnergyStatus::NoLattice);
    nodes.BuildCubicLattice(TUnitCell());
    EXPECT_EQ(CalcParticleEnergy(nodes, 8, 1.0).Status, TEnergyStatus::IndexOutside);
    EXPECT_EQ(CalcParticleEnergy(nodes, -1, 1.0).Status, TEnergyStatus::IndexOutside);
    EXPECT_EQ(CalcParticleEnergy(nodes, 7, 1.0).Status, TEnergyStatus::Ok);
    // No energy in a zero permittivity, as there is no force.
    EXPECT_EQ(CalcParticleEnergy(nodes, 7, 0.0).U, 0.0);
}

// Extreme but finite values: the doubles would overflow or vanish on the way.
TEST(Energy, ExtremeValuesStayFinite)
{
    TUnitCell templ;
    // Q·Q/a = 1e-300/1e-300 = 1, and the same holds for the masses. The expected values are
    // therefore the unit-cube values, provided the calculation keeps its intermediates within the
    // double range.
    templ.A = templ.B = templ.C = 1e-300;
    templ.Q = 1e-150;
    templ.M = 1e-150;
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(templ);
    const TParticleEnergy e = CalcParticleEnergy(nodes, 0, 1.0);
    const double sum = 3 + 3 / std::sqrt(2.0) + 1 / std::sqrt(3.0);
    EXPECT_TRUE(NearRel(e.U, CoulombK * sum, 1e-12));
    EXPECT_TRUE(NearRel(e.Ug, -GravityEdge * sum, 1e-12));
}

// One Ewald row: the lattice kind, the edges and the expected dimensionless constant.
struct MadelungCase {
    const char* Name;
    K Kind;
    double A, B, C;
    double Expected;
};

void PrintTo(const MadelungCase& c, std::ostream* os) { *os << c.Name; }

class Ewald : public ::testing::TestWithParam<MadelungCase> {};

TEST_P(Ewald, InfiniteCrystalConstant)
{
    const MadelungCase& c = GetParam();
    // EwaldMadelung takes only the kind and the edges. The rows check that unit, real, huge and
    // negative edges all give the same rock-salt or caesium-chloride constant.
    EXPECT_TRUE(NearRel(EwaldMadelung(c.Kind, c.A, c.B, c.C), c.Expected, 1e-10));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ewald,
    ::testing::Values(MadelungCase{"RockSaltUnit", K::Simple, 1, 1, 1, 1.74756459463318},
                      MadelungCase{"RockSaltSodiumChloride", K::Simple, 2.82e-10, 2.82e-10, 2.82e-10, 1.74756459463318},
                      MadelungCase{"RockSaltNegativeEdge", K::Simple, -1e-8, 1e-8, 1e-8, 1.74756459463318},
                      MadelungCase{"CaesiumChlorideUnit", K::BodyCentred, 1, 1, 1, 1.76267477307099},
                      MadelungCase{"CaesiumChlorideReal", K::BodyCentred, 4.12e-10, 4.12e-10, 4.12e-10,
                                   1.76267477307099},
                      MadelungCase{"RockSaltHuge", K::Simple, 1e200, 1e200, 1e200, 1.74756459463318}),
    [](const ::testing::TestParamInfo<MadelungCase>& info) { return std::string(info.param.Name); });

TEST(Madelung, UnequalEdgesDoNotDependOnScale)
{
    // Unequal edges have no tabulated value, so the test checks only that the result is finite and
    // the same at 1e-10 scale. A zero edge gives exactly 0.
    const double unit = EwaldMadelung(K::BodyCentred, 1, 1.5, 0.7);
    EXPECT_TRUE(std::isfinite(unit));
    EXPECT_TRUE(NearRel(EwaldMadelung(K::BodyCentred, 1e-10, 1.5e-10, 0.7e-10), unit, 1e-11));
    EXPECT_EQ(EwaldMadelung(K::Simple, 0, 1, 1), 0.0);
}

TEST(Madelung, RockSaltTwoCubedFiniteSum)
{
    TUnitCell templ;
    templ.A = templ.B = templ.C = 2.82e-10;
    templ.Q = 1.6e-19;
    TCrystalNodes nodes;
    // 2×2×2 simple cells give 3×3×3 = 27 sites. The centre (1, 1, 1) is index 1·9 + 1·3 + 1 = 13,
    // and r0 is the edge.
    ASSERT_EQ(nodes.BuildLattice(templ, Shape(2, 2, 2, K::Simple, C::Alternating)), 0);
    ASSERT_EQ(nodes.CellCount, 27);
    const TMadelungResult m = CalcMadelung(nodes);
    ASSERT_EQ(m.Status, TMadelungStatus::Ok);
    EXPECT_EQ(m.Centre, 13); // (1, 1, 1)
    EXPECT_REL(m.R0, 2.82e-10);
    // Around the centre: six opposite charges at r0, twelve alike at √2·r0, eight opposite at √3·r0.
    EXPECT_TRUE(NearRel(m.FiniteSum, 6 - 12 / std::sqrt(2.0) + 8 / std::sqrt(3.0), 1e-12));
    EXPECT_TRUE(NearRel(m.Infinite, 1.74756459463318, 1e-10));
    // The same from the energy: −U_c·r0·Epsr/(k·Q²).
    const double u = CalcParticleEnergy(nodes, 13, 1.0).U;
    EXPECT_TRUE(NearRel(m.FiniteSum, -u * m.R0 / (CoulombK * 1.6e-19 * 1.6e-19), 1e-11));
}

// One finite-Madelung row: the shape, the template charge, and the expected centre index, r0 and
// finite sum for unit edges.
struct CentreCase {
    const char* Name;
    TLatticeShape Shape;
    double Q;
    std::int32_t Centre;
    double R0, FiniteSum;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.Name; }

class MadelungFinite : public ::testing::TestWithParam<CentreCase> {};

TEST_P(MadelungFinite, CentreAndSum)
{
    const CentreCase& c = GetParam();
    TUnitCell templ;
    templ.A = templ.B = templ.C = 1;
    templ.Q = c.Q;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, c.Shape), 0);
    const TMadelungResult m = CalcMadelung(nodes);
    ASSERT_EQ(m.Status, TMadelungStatus::Ok);
    EXPECT_EQ(m.Centre, c.Centre);
    EXPECT_REL(m.R0, c.R0);
    EXPECT_TRUE(NearRel(m.FiniteSum, c.FiniteSum, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MadelungFinite,
    ::testing::Values(
        // Eight corners equally far from the centre: the lowest index wins.
        CentreCase{"RockSaltOneCell", Shape(1, 1, 1, K::Simple, C::Alternating), 1, 0, 1,
                   3 - 3 / std::sqrt(2.0) + 1 / std::sqrt(3.0)},
        CentreCase{"RockSaltNegativeQ", Shape(1, 1, 1, K::Simple, C::Alternating), -3, 0, 1,
                   3 - 3 / std::sqrt(2.0) + 1 / std::sqrt(3.0)},
        // The body centre, its eight corners at half the diagonal.
        CentreCase{"CaesiumChlorideOneCell", Shape(1, 1, 1, K::BodyCentred, C::Alternating), 1, 8,
                   std::sqrt(3.0) / 2, 8},
        // Two cells along a: the middle corners (1, 0, 0) and its mirror images tie; the lowest wins.
        CentreCase{"RockSaltTwoAlongA", Shape(2, 1, 1, K::Simple, C::Alternating), 1, 4, 1,
                   // From (1, 0, 0), of charge −1: −Σ q_c·q_j/r_j over the other eleven sites.
                   [] {
                       double sum = 0;
                       for (int i = 0; i <= 2; ++i)
                           for (int j = 0; j <= 1; ++j)
                               for (int k = 0; k <= 1; ++k) {
                                   const int dx = i - 1, dy = j, dz = k;
                                   if (dx == 0 && dy == 0 && dz == 0)
                                       continue;
                                   const double q = (i + j + k) % 2 ? -1 : 1;
                                   sum += -(-1 * q) / std::sqrt(double(dx * dx + dy * dy + dz * dz));
                               }
                       return sum;
                   }()}),
    [](const ::testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.Name); });

TEST(Madelung, Refusals)
{
    // The refusals are: no lattice at all; same charges everywhere; alternating pattern with zero
    // charge, also reported as NotAlternating; and a one-cell body-centred lattice, which is
    // accepted.
    TCrystalNodes nodes;
    EXPECT_EQ(CalcMadelung(nodes).Status, TMadelungStatus::NoLattice);
    nodes.BuildLattice(TUnitCell(), Shape(2, 2, 2, K::Simple, C::Same));
    EXPECT_EQ(CalcMadelung(nodes).Status, TMadelungStatus::NotAlternating);
    TUnitCell uncharged;
    uncharged.Q = 0;
    nodes.BuildLattice(uncharged, Shape(2, 2, 2, K::Simple, C::Alternating));
    EXPECT_EQ(CalcMadelung(nodes).Status, TMadelungStatus::NotAlternating);
    nodes.BuildLattice(TUnitCell(), Shape(1, 1, 1, K::BodyCentred, C::Alternating));
    EXPECT_EQ(CalcMadelung(nodes).Status, TMadelungStatus::Ok);
    // The eight corners of old carry the same charges.
    nodes.BuildCubicLattice(TUnitCell());
    EXPECT_EQ(CalcMadelung(nodes).Status, TMadelungStatus::NotAlternating);
}

} // namespace

namespace {

// Edges and charges far from the usual: the dimensionless results stay what they are.
TEST(Madelung, TinyEdgesAndHugeCharges)
{
    // The body-centred centre lies at half the body diagonal, √3/2·a, from eight opposite charges,
    // so the finite sum is 8 whatever the scale.
    TUnitCell templ;
    templ.A = templ.B = templ.C = 1e-300;
    templ.Q = 1e200;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, Shape(1, 1, 1, K::BodyCentred, C::Alternating)), 0);
    const TMadelungResult m = CalcMadelung(nodes);
    ASSERT_EQ(m.Status, TMadelungStatus::Ok);
    EXPECT_EQ(m.Centre, 8);
    EXPECT_TRUE(NearRel(m.R0, std::sqrt(3.0) / 2 * 1e-300, 1e-12));
    EXPECT_TRUE(NearRel(m.FiniteSum, 8, 1e-12));
    EXPECT_TRUE(NearRel(m.Infinite, 1.76267477307099, 1e-10));
    // The energies beyond the doubles are infinite, not NaN.
    const TTotalEnergy t = CalcTotalEnergy(nodes, 1.0);
    // The charge is squared past the double range, so the electric total becomes infinite, while
    // the gravitational total stays finite.
    EXPECT_TRUE(std::isinf(t.U));
    EXPECT_TRUE(std::isfinite(t.Ug));
}

// Cells far taller than wide: the rock-salt layers apart, each a square lattice of alternating charges.
TEST(Madelung, FlatCellsApproachTheSquareLattice)
{
    // Edge c is a million times a and b, which separates the layers.
    EXPECT_TRUE(NearRel(EwaldMadelung(K::Simple, 1, 1, 1e6), 1.615542626712, 1e-10));
}

} // namespace
