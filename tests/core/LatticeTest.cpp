/*
 * Tests the basic TCrystalNodes container. BuildCubicLattice must place a template's eight corners
 * in index order and copy its other fields; a fresh container is empty; CellsText lists the
 * particles; a rebuild replaces the particles but keeps the computed force arrays; and each Free
 * call empties its array. The pair forces from CalcPairFq and CalcPairFg are checked against a
 * table for the default crystal, for out-of-range indices, zero permittivity, missing cells,
 * overflow and arbitrary lines. The net forces from CalcAllFq and CalcAllFg must point away from
 * the centre for like charges and towards it for gravity, and add up to zero.
 */
#include "lattice/Ucrystalnodes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Point {
    double X, Y, Z;
};

struct CornerCase {
    const char* Name;
    double X0, Y0, Z0, A, B, C;
    std::array<Point, 8> Corners;
};

void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.Name; }

// A negative edge mirrors the corners to -X, and a zero edge makes pairs of corners coincide; both
// still give 8 particles.
const CornerCase CornerCases[] = {
    {"Edges123", 0, 0, 0, 1, 2, 3,
     {{{0, 0, 0}, {0, 0, 3}, {0, 2, 0}, {0, 2, 3}, {1, 0, 0}, {1, 0, 3}, {1, 2, 0}, {1, 2, 3}}}},
    {"Shifted", 10, 20, 30, 1, 2, 3,
     {{{10, 20, 30}, {10, 20, 33}, {10, 22, 30}, {10, 22, 33}, {11, 20, 30}, {11, 20, 33}, {11, 22, 30},
       {11, 22, 33}}}},
    {"NegativeEdge", 0, 0, 0, -1, 1, 1,
     {{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {-1, 0, 0}, {-1, 0, 1}, {-1, 1, 0}, {-1, 1, 1}}}},
    {"ZeroEdge", 0, 0, 0, 1, 1, 0,
     {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}},
};

class Corners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Corners, EightCornersInIndexOrder)
{
    const CornerCase& c = GetParam();
    TUnitCell templ;
    templ.Name = "钠";
    templ.X = c.X0;
    templ.Y = c.Y0;
    templ.Z = c.Z0;
    templ.A = c.A;
    templ.B = c.B;
    templ.C = c.C;
    templ.M = -2; // taken as it is
    templ.Q = 3;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildCubicLattice(templ), 0);
    ASSERT_EQ(nodes.CellCount, 8);
    for (int n = 0; n < 8; ++n) {
        const TUnitCell& p = nodes.Cells[n];
        EXPECT_EQ(p.X, c.Corners[n].X) << n;
        EXPECT_EQ(p.Y, c.Corners[n].Y) << n;
        EXPECT_EQ(p.Z, c.Corners[n].Z) << n;
        EXPECT_EQ(p.Name, "钠");
        EXPECT_EQ(p.A, c.A);
        EXPECT_EQ(p.B, c.B);
        EXPECT_EQ(p.C, c.C);
        EXPECT_EQ(p.M, -2.0);
        EXPECT_EQ(p.Q, 3.0);
    }
    // Building leaves the relative permittivity at 1.
    EXPECT_EQ(nodes.Epsr, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, Corners, ::testing::ValuesIn(CornerCases),
                         [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.Name); });

TEST(Lattice, FreshContainerIsEmpty)
{
    const TCrystalNodes nodes;
    EXPECT_EQ(nodes.CellCount, 0);
    EXPECT_EQ(nodes.FqTempCount, 0);
    EXPECT_EQ(nodes.FgTempCount, 0);
    EXPECT_EQ(nodes.FqAllCount, 0);
    EXPECT_EQ(nodes.FgAllCount, 0);
    EXPECT_EQ(nodes.Epsr, 1.0);
    // The arrays are smart pointers, which test false while they hold nothing.
    EXPECT_FALSE(nodes.Cells);
    EXPECT_FALSE(nodes.FqTemp);
    EXPECT_FALSE(nodes.FgTemp);
    EXPECT_FALSE(nodes.FqAll);
    EXPECT_FALSE(nodes.FgAll);
    EXPECT_EQ(nodes.CellsText(), "");
}

TEST(Lattice, CellsTextListsDefaultCrystal)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    // The default edge prints as 1E-8; corner n uses its offsets n/4, n/2%2 and n%2 to pick a
    // coordinate, and with equal charges no charge line is written.
    const char* coordinate[2] = {"0", "1E-8"};
    std::string expected;
    for (int n = 0; n < 8; ++n)
        expected += "粒子序号：" + std::to_string(n) + "\r\n名称：未命名粒子\r\nX位置(m):" + coordinate[n / 4] +
                    "\r\nY位置(m):" + coordinate[n / 2 % 2] + "\r\nZ位置(m):" + coordinate[n % 2] + "\r\n";
    EXPECT_EQ(nodes.CellsText(), expected);
}

TEST(Lattice, SecondBuildReplacesParticlesAndKeepsResults)
{
    TCrystalNodes nodes;
    TUnitCell first;
    first.Name = "甲";
    nodes.BuildCubicLattice(first);
    // Scratch arrays sized 10 and 5 against 8 particles; the snapshot's first entry records the
    // 10.
    nodes.InitFqTemp(10);
    nodes.InitFgTemp(5);
    nodes.CalcAllFq();
    nodes.CalcAllFg();
    // After the full totals, the Fq scratch array holds the parts for particle 3.
    nodes.CalcCellFq(3);
    // Collects, for each of the four arrays, its count followed by every record's X, Y, Z and
    // Value.
    const auto snapshot = [&] {
        std::vector<double> v;
        for (auto [array, count] : {std::pair{nodes.FqTemp.get(), nodes.FqTempCount},
                                    std::pair{nodes.FgTemp.get(), nodes.FgTempCount},
                                    std::pair{nodes.FqAll.get(), nodes.FqAllCount},
                                    std::pair{nodes.FgAll.get(), nodes.FgAllCount}}) {
            v.push_back(count);
            for (int i = 0; i < count; ++i)
                v.insert(v.end(), {array[i].X, array[i].Y, array[i].Z, array[i].Value});
        }
        return v;
    };
    const std::vector<double> before = snapshot();
    ASSERT_EQ(before[0], 10);

    TUnitCell second;
    second.Name = "乙";
    second.X = 1;
    second.A = 2;
    second.B = 3;
    second.C = 4;
    ASSERT_EQ(nodes.BuildCubicLattice(second), 0);
    EXPECT_EQ(nodes.CellCount, 8);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(nodes.Cells[n].Name, "乙");
        EXPECT_EQ(nodes.Cells[n].X, 1 + 2.0 * (n / 4));
        EXPECT_EQ(nodes.Cells[n].Y, 3.0 * (n / 2 % 2));
        EXPECT_EQ(nodes.Cells[n].Z, 4.0 * (n % 2));
    }
    // Rebuilding touches only the particles: every force array keeps the first lattice's count and
    // values.
    EXPECT_EQ(snapshot(), before);
}

TEST(Lattice, ReleaseOperationsEmptyTheirArrays)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFqTemp(8);
    nodes.InitFgTemp(8);
    nodes.CalcAllFq();
    nodes.CalcAllFg();
    nodes.FreeCells();
    nodes.FreeFqTemp();
    nodes.FreeFgTemp();
    nodes.FreeFqAll();
    nodes.FreeFgAll();
    EXPECT_FALSE(nodes.Cells || nodes.FqTemp || nodes.FgTemp || nodes.FqAll || nodes.FgAll);
    EXPECT_EQ(nodes.CellCount + nodes.FqTempCount + nodes.FgTempCount + nodes.FqAllCount + nodes.FgAllCount, 0);
    nodes.FreeCells(); // releasing twice is harmless
}

// --- pair forces -----------------------------------------------------------------

enum class Law { Electric, Gravity };

T3DValueNum Pair(const TCrystalNodes& nodes, Law law, int a, int b)
{
    // Electric pairs use permittivity 1.
    return law == Law::Electric ? nodes.CalcPairFq(a, b, 1.0) : nodes.CalcPairFg(a, b);
}

// The expected force on particle I from particle J of the default crystal; zeros are exact.
struct PairCase {
    int I, J;
    Law L;
    double X, Y, Z, Value;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << (c.L == Law::Electric ? "Fq(" : "Fg(") << c.I << "," << c.J << ")";
}

const double BodyDiagonal = 1 / (3 * std::sqrt(3.0)); // F/3 along each axis over r = √3·a

// Particle 0 is at the origin, and 4, 2 and 1 lie one edge along +X, +Y and +Z. For 0 and 6, at
// (a, a, 0), r² = 2a², so the magnitude is k/2 with components k/(2√2). Value is positive for
// repulsion and negative for gravity's attraction, and a particle with itself gives zeros.
const PairCase PairCases[] = {
    // Repulsion pushes the first particle away from the second.
    {0, 4, Law::Electric, -CoulombK, 0, 0, CoulombK},
    {4, 0, Law::Electric, CoulombK, 0, 0, CoulombK},
    {0, 2, Law::Electric, 0, -CoulombK, 0, CoulombK},
    {2, 0, Law::Electric, 0, CoulombK, 0, CoulombK},
    {0, 1, Law::Electric, 0, 0, -CoulombK, CoulombK},
    {1, 0, Law::Electric, 0, 0, CoulombK, CoulombK},
    {0, 7, Law::Electric, -CoulombK * BodyDiagonal, -CoulombK * BodyDiagonal, -CoulombK * BodyDiagonal,
     CoulombK / 3},
    {7, 0, Law::Electric, CoulombK * BodyDiagonal, CoulombK * BodyDiagonal, CoulombK * BodyDiagonal, CoulombK / 3},
    {0, 6, Law::Electric, -CoulombK / (2 * std::sqrt(2.0)), -CoulombK / (2 * std::sqrt(2.0)), 0, CoulombK / 2},
    {0, 0, Law::Electric, 0, 0, 0, 0},
    // Gravity pulls it towards the second.
    {0, 4, Law::Gravity, GravityEdge, 0, 0, -GravityEdge},
    {4, 0, Law::Gravity, -GravityEdge, 0, 0, -GravityEdge},
    {0, 2, Law::Gravity, 0, GravityEdge, 0, -GravityEdge},
    {2, 0, Law::Gravity, 0, -GravityEdge, 0, -GravityEdge},
    {0, 1, Law::Gravity, 0, 0, GravityEdge, -GravityEdge},
    {1, 0, Law::Gravity, 0, 0, -GravityEdge, -GravityEdge},
    {0, 7, Law::Gravity, GravityEdge * BodyDiagonal, GravityEdge * BodyDiagonal, GravityEdge * BodyDiagonal,
     -GravityEdge / 3},
    {3, 3, Law::Gravity, 0, 0, 0, 0},
    // Indices outside the lattice give the zero record.
    {-1, 0, Law::Electric, 0, 0, 0, 0},
    {0, -1, Law::Electric, 0, 0, 0, 0},
    {8, 0, Law::Electric, 0, 0, 0, 0},
    {0, 8, Law::Gravity, 0, 0, 0, 0},
    {-1, 0, Law::Gravity, 0, 0, 0, 0},
};

class PairForce : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairForce, DefaultCrystal)
{
    const PairCase& c = GetParam();
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    const T3DValueNum f = Pair(nodes, c.L, c.I, c.J);
    for (auto [actual, expected] : {std::pair{f.X, c.X}, std::pair{f.Y, c.Y}, std::pair{f.Z, c.Z},
                                    std::pair{f.Value, c.Value}}) {
        // An exact zero is required for every axis perpendicular to the line, so rounding residues
        // fail the test.
        if (expected == 0)
            EXPECT_EQ(actual, 0.0); // no 1e-16 residues
        else
            EXPECT_REL(actual, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PairForce, ::testing::ValuesIn(PairCases),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             // Test names may hold only letters, digits and underscores, so index
                             // -1 becomes "m1".
                             const auto index = [](int i) { return i < 0 ? "m" + std::to_string(-i) : std::to_string(i); };
                             return std::string(info.param.L == Law::Electric ? "Fq_" : "Fg_") + index(info.param.I) +
                                    "_" + index(info.param.J);
                         });

void ExpectZeroRecord(const T3DValueNum& f)
{
    EXPECT_EQ(f.X, 0.0);
    EXPECT_EQ(f.Y, 0.0);
    EXPECT_EQ(f.Z, 0.0);
    EXPECT_EQ(f.Value, 0.0);
}

TEST(PairForceEdges, PermittivityAndMissingParticles)
{
    TCrystalNodes nodes;
    ExpectZeroRecord(nodes.CalcPairFq(0, 1, 1.0)); // before the lattice exists
    ExpectZeroRecord(nodes.CalcPairFg(0, 1));
    nodes.BuildCubicLattice(TUnitCell());
    // Zero permittivity gives the zero record, not an infinity.
    ExpectZeroRecord(nodes.CalcPairFq(0, 7, 0.0));
    // Permittivity 2 halves the force along the edge.
    EXPECT_REL(nodes.CalcPairFq(0, 4, 2.0).X, -CoulombK / 2);
    nodes.Cells.reset(); // a failed build: the count says 8, the particles are gone
    ExpectZeroRecord(nodes.CalcPairFq(0, 1, 1.0));
    ExpectZeroRecord(nodes.CalcPairFg(0, 1));
}

// A force beyond the doubles is infinite along the line and zero across it, never NaN.
TEST(PairForceEdges, OverflowingForceAlongAnEdge)
{
    TUnitCell templ;
    templ.M = 1e308;
    templ.Q = 1e308;
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(templ);
    // 1e308 squared overflows; a force along one axis must stay infinite on that axis and exactly
    // zero on the others.
    for (const T3DValueNum& f : {nodes.CalcPairFg(0, 4), nodes.CalcPairFq(4, 0, 1.0)}) {
        EXPECT_EQ(f.X, INFINITY); // particle 4 lies along +X: gravity pulls 0 towards it, charge pushes 4 away
        EXPECT_EQ(f.Y, 0.0);
        EXPECT_EQ(f.Z, 0.0);
        EXPECT_EQ(f.Length(), INFINITY);
    }
}

TEST(PairForceEdges, CellFormAlongAnyLine)
{
    TUnitCell cell1, cell2;
    cell1.X = 1;
    cell1.Y = 2;
    cell1.Z = 3;
    cell1.Q = 1;
    cell1.M = 1;
    cell2.X = 4;
    cell2.Y = 6;
    cell2.Z = 3;
    cell2.Q = -1; // opposite charges attract
    cell2.M = 1;
    const TCrystalNodes nodes;
    const T3DValueNum fq = nodes.CalcPairFq(cell1, cell2, 1.0);
    const double f = -CoulombK / 25;
    EXPECT_REL(fq.Value, f);
    EXPECT_REL(fq.X, -3.0 / 5 * f); // D = (-3, -4, 0), r = 5: towards cell2
    EXPECT_REL(fq.Y, -4.0 / 5 * f);
    EXPECT_EQ(fq.Z, 0.0);
    const T3DValueNum fg = nodes.CalcPairFg(cell1, cell2);
    // The gravitational constant 6.672e-11 with unit masses over r² = 25; Value is negative, and
    // the components point from cell1 towards cell2.
    EXPECT_REL(fg.Value, -6.672e-11 / 25);
    EXPECT_REL(fg.X, 3.0 / 5 * 6.672e-11 / 25);
    EXPECT_REL(fg.Y, 4.0 / 5 * 6.672e-11 / 25);
    EXPECT_EQ(fg.Z, 0.0);
}

// On a cell with three different edges: every pair is antisymmetric, electric forces
// push apart, gravity pulls together, and the length of a force is its magnitude.
TEST(PairForceEdges, EveryPairAntisymmetricAndAlongTheLine)
{
    TUnitCell templ;
    // A negative origin puts the corners on both sides of zero along X.
    templ.X = -5e-9;
    templ.A = 1e-8;
    templ.B = 2e-8;
    templ.C = 3e-8;
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(templ);
    for (Law law : {Law::Electric, Law::Gravity})
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) {
                SCOPED_TRACE(::testing::Message() << (law == Law::Electric ? "Fq " : "Fg ") << a << "," << b);
                const T3DValueNum ab = Pair(nodes, law, a, b);
                const T3DValueNum ba = Pair(nodes, law, b, a);
                const double scale = std::fabs(ab.Value);
                EXPECT_LE(std::fabs(ab.X + ba.X), 1e-14 * scale);
                EXPECT_LE(std::fabs(ab.Y + ba.Y), 1e-14 * scale);
                EXPECT_LE(std::fabs(ab.Z + ba.Z), 1e-14 * scale);
                // The magnitude must be identical, not just close, for both orders.
                EXPECT_EQ(ab.Value, ba.Value);
                if (a == b)
                    continue;
                EXPECT_TRUE(NearRel(ab.Length(), scale));
                const TUnitCell& p = nodes.Cells[a];
                const TUnitCell& q = nodes.Cells[b];
                // The dot product of the force on a with the vector from b to a is positive when a
                // is pushed away and negative when it is pulled in.
                const double outward = ab.X * (p.X - q.X) + ab.Y * (p.Y - q.Y) + ab.Z * (p.Z - q.Z);
                if (law == Law::Electric)
                    EXPECT_GT(outward, 0);
                else
                    EXPECT_LT(outward, 0);
            }
}

// --- net forces of the default crystal ------------------------------------------------

// Per axis, on every corner: one edge neighbour (k), two face diagonals (k/2 at 45°)
// and the body diagonal (k/3 over √3).
const double NetPerAxis = 1 + 1 / std::sqrt(2.0) + 1 / (3 * std::sqrt(3.0));

void ExpectOutwardNetForces(const T3DValueNum* all, double perAxis)
{
    double sx = 0, sy = 0, sz = 0;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // Corner (i, j, k) lies on the + side of the centre along an axis where its offset is 1.
        EXPECT_REL(all[n].X, (n / 4 ? 1 : -1) * perAxis);
        EXPECT_REL(all[n].Y, (n / 2 % 2 ? 1 : -1) * perAxis);
        EXPECT_REL(all[n].Z, (n % 2 ? 1 : -1) * perAxis);
        // All three components of a corner's net force have the same size, so its length is √3
        // times the per-axis value.
        EXPECT_REL(all[n].Value, std::sqrt(3.0) * std::fabs(perAxis));
        sx += all[n].X;
        sy += all[n].Y;
        sz += all[n].Z;
    }
    // Opposite corners cancel, so the eight net forces must add up to zero within a tolerance
    // relative to the per-axis force.
    EXPECT_LE(std::fabs(sx) + std::fabs(sy) + std::fabs(sz), 1e-12 * std::fabs(perAxis));
}

TEST(NetForce, ElectricPointsAwayFromCentreAndAddsToZero)
{
    ASSERT_TRUE(NearRel(CoulombK * NetPerAxis, 17072365750.413147)); // the fixture itself
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFqTemp(8);
    // CalcAllFq returns the particle count and sets FqAllCount to match.
    ASSERT_EQ(nodes.CalcAllFq(), 8);
    ASSERT_EQ(nodes.FqAllCount, 8);
    ExpectOutwardNetForces(nodes.FqAll.get(), CoulombK * NetPerAxis);
}

TEST(NetForce, GravityPointsToCentreAndAddsToZero)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFgTemp(8);
    ASSERT_EQ(nodes.CalcAllFg(), 8);
    ASSERT_EQ(nodes.FgAllCount, 8);
    // Gravity's per-axis force is negative, which flips every expected sign towards the centre.
    ExpectOutwardNetForces(nodes.FgAll.get(), -GravityEdge * NetPerAxis);
}

} // namespace
