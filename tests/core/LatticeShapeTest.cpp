/*
 * Checks that TCrystalNodes::BuildLattice places the particles of simple, body-centred and
 * face-centred blocks at the expected sites, in a fixed index order and with the expected charges.
 * A one-cell simple shape must match BuildCubicLattice bit for bit, and a refused shape must leave
 * the earlier lattice as it was. The tests also tie ShapeParticleCount and CheckShape to the
 * particle limit, and show that pair forces over a charged block are antisymmetric. Finally, the
 * totals from CalcAllFq, CalcAllFg and SumAllFq must equal the per-particle CellTotalFq and
 * CellTotalFg results, printed and bit for bit, even at extreme magnitudes.
 */
#include "lattice/UAllTotals.h"
#include "lattice/ULatticeShape.h"
#include "lattice/Ucrystalnodes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using K = TLatticeKind;
using C = TChargePattern;

struct Site {
    double X, Y, Z, Q;
};

// Name also names the generated test through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct ShapeCase {
    const char* Name;
    TLatticeShape Shape;
    std::vector<Site> Sites; // in index order, edges 1, 2, 3, the template at the origin with Q = 1
};

// Google Test calls PrintTo to show a parameter in failure messages; printing only the name keeps
// those messages short.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Name; }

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

// The corners of a 1x2x3 cell in index order: Z changes fastest, then Y, then X, so index n has
// offsets (n/4, n/2%2, n%2).
const std::vector<Site> Corners = {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 2, 0, 1}, {0, 2, 3, 1},
                                   {1, 0, 0, 1}, {1, 0, 3, 1}, {1, 2, 0, 1}, {1, 2, 3, 1}};

// Both vectors are taken by value, so the shared Corners table is left unchanged.
std::vector<Site> With(std::vector<Site> sites, std::vector<Site> more)
{
    sites.insert(sites.end(), more.begin(), more.end());
    return sites;
}

// The lattice points come first in grid order. Body centres follow cell by cell, then face centres
// grouped by the face's normal (Z, then Y, then X). For example, two simple cells along A give
// (2+1)·2·2 = 12 points, and one face-centred cell adds 6 face centres to its 8 corners.
const ShapeCase ShapeCases[] = {
    {"SimpleOneCell", Shape(1, 1, 1, K::Simple, C::Same), Corners},
    {"SimpleTwoAlongA", Shape(2, 1, 1, K::Simple, C::Same),
     {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 2, 0, 1}, {0, 2, 3, 1}, {1, 0, 0, 1}, {1, 0, 3, 1},
      {1, 2, 0, 1}, {1, 2, 3, 1}, {2, 0, 0, 1}, {2, 0, 3, 1}, {2, 2, 0, 1}, {2, 2, 3, 1}}},
    {"SimpleTwoAlongC", Shape(1, 1, 2, K::Simple, C::Same),
     {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 0, 6, 1}, {0, 2, 0, 1}, {0, 2, 3, 1}, {0, 2, 6, 1},
      {1, 0, 0, 1}, {1, 0, 3, 1}, {1, 0, 6, 1}, {1, 2, 0, 1}, {1, 2, 3, 1}, {1, 2, 6, 1}}},
    {"RockSaltOneCell", Shape(1, 1, 1, K::Simple, C::Alternating),
     {{0, 0, 0, 1}, {0, 0, 3, -1}, {0, 2, 0, -1}, {0, 2, 3, 1},
      {1, 0, 0, -1}, {1, 0, 3, 1}, {1, 2, 0, 1}, {1, 2, 3, -1}}},
    {"BodyCentredOneCell", Shape(1, 1, 1, K::BodyCentred, C::Same), With(Corners, {{0.5, 1, 1.5, 1}})},
    {"CaesiumChlorideOneCell", Shape(1, 1, 1, K::BodyCentred, C::Alternating), With(Corners, {{0.5, 1, 1.5, -1}})},
    {"BodyCentredTwoAlongA", Shape(2, 1, 1, K::BodyCentred, C::Same),
     {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 2, 0, 1}, {0, 2, 3, 1}, {1, 0, 0, 1}, {1, 0, 3, 1}, {1, 2, 0, 1},
      {1, 2, 3, 1}, {2, 0, 0, 1}, {2, 0, 3, 1}, {2, 2, 0, 1}, {2, 2, 3, 1}, {0.5, 1, 1.5, 1}, {1.5, 1, 1.5, 1}}},
    {"FaceCentredOneCell", Shape(1, 1, 1, K::FaceCentred, C::Same),
     With(Corners, {{0.5, 1, 0, 1}, {0.5, 1, 3, 1},     // normal to Z
                    {0.5, 0, 1.5, 1}, {0.5, 2, 1.5, 1}, // normal to Y
                    {0, 1, 1.5, 1}, {1, 1, 1.5, 1}})},  // normal to X
    {"FaceCentredTwoAlongB", Shape(1, 2, 1, K::FaceCentred, C::Same),
     {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 2, 0, 1}, {0, 2, 3, 1}, {0, 4, 0, 1}, {0, 4, 3, 1},
      {1, 0, 0, 1}, {1, 0, 3, 1}, {1, 2, 0, 1}, {1, 2, 3, 1}, {1, 4, 0, 1}, {1, 4, 3, 1},
      {0.5, 1, 0, 1}, {0.5, 1, 3, 1}, {0.5, 3, 0, 1}, {0.5, 3, 3, 1},
      {0.5, 0, 1.5, 1}, {0.5, 2, 1.5, 1}, {0.5, 4, 1.5, 1},
      {0, 1, 1.5, 1}, {0, 3, 1.5, 1}, {1, 1, 1.5, 1}, {1, 3, 1.5, 1}}},
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, PositionsNumberingAndCharges)
{
    const ShapeCase& c = GetParam();
    TUnitCell templ;
    // Distinct edges 1, 2 and 3 expose any swapped axis; since every site is a small integer or a
    // half, exact equality holds.
    templ.Name = "钠";
    templ.A = 1;
    templ.B = 2;
    templ.C = 3;
    templ.M = 5;
    templ.Q = 1;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, c.Shape), 0);
    ASSERT_EQ(nodes.CellCount, static_cast<std::int32_t>(c.Sites.size()));
    // The count predicted from the shape alone must match what was built.
    EXPECT_EQ(ShapeParticleCount(c.Shape), static_cast<std::int64_t>(c.Sites.size()));
    for (std::size_t n = 0; n < c.Sites.size(); ++n) {
        const TUnitCell& p = nodes.Cells[n];
        EXPECT_EQ(p.X, c.Sites[n].X) << n;
        EXPECT_EQ(p.Y, c.Sites[n].Y) << n;
        EXPECT_EQ(p.Z, c.Sites[n].Z) << n;
        EXPECT_EQ(p.Q, c.Sites[n].Q) << n;
        EXPECT_EQ(p.Name, "钠");
        EXPECT_EQ(p.M, 5.0);
        EXPECT_EQ(p.A, 1.0);
        EXPECT_EQ(p.C, 3.0);
    }
    // The container keeps the shape it was built from.
    EXPECT_TRUE(nodes.Shape == c.Shape);
}

INSTANTIATE_TEST_SUITE_P(Table, Shapes, ::testing::ValuesIn(ShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.Name); });

// Compares the bytes of the two doubles, so 0.0 and -0.0 differ and identical NaNs match, unlike
// ==.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Edges and an origin whose sums round: the one-cell shape must place them as the corners always were.
TEST(LatticeShape, OneSimpleCellIsTheEightCornersBitForBit)
{
    TUnitCell templ;
    templ.Name = "氯";
    templ.X = 0.1;
    templ.Y = -1e-9 / 3;
    templ.Z = 7e-9;
    templ.A = 1e-8 / 3;
    templ.B = 5.64e-10;
    templ.C = -2.2e-9 / 7;
    templ.Q = -1.6e-19;
    TCrystalNodes corners, shaped;
    corners.BuildCubicLattice(templ);
    // TLatticeShape() with its defaults is one simple cell with equal charges, which gives 8
    // particles (see the Default count case).
    ASSERT_EQ(shaped.BuildLattice(templ, TLatticeShape()), 0);
    ASSERT_EQ(shaped.CellCount, 8);
    for (int n = 0; n < 8; ++n) {
        EXPECT_TRUE(SameBits(shaped.Cells[n].X, corners.Cells[n].X)) << n;
        EXPECT_TRUE(SameBits(shaped.Cells[n].Y, corners.Cells[n].Y)) << n;
        EXPECT_TRUE(SameBits(shaped.Cells[n].Z, corners.Cells[n].Z)) << n;
        EXPECT_TRUE(SameBits(shaped.Cells[n].Q, corners.Cells[n].Q)) << n;
    }
    // The text listing must match as well, not only the numbers.
    EXPECT_EQ(shaped.CellsText(), corners.CellsText());
}

TEST(LatticeShape, AlternatingListingAddsTheChargeLine)
{
    TUnitCell templ;
    // Only the charge is set, so the name and the edges keep their defaults and the far corner
    // coordinate prints as 1E-8.
    templ.Q = 2e-19;
    TCrystalNodes nodes;
    nodes.BuildLattice(templ, Shape(1, 1, 1, K::Simple, C::Alternating));
    const std::string text = nodes.CellsText();
    EXPECT_EQ(CountOf(text, "粒子序号："), 8u);
    EXPECT_EQ(CountOf(text, "电量q(C):"), 8u);
    // The record for particle 0 now ends with its charge line and leads straight into the header
    // of particle 1.
    EXPECT_NE(text.find("粒子序号：0\r\n名称：未命名粒子\r\nX位置(m):0\r\nY位置(m):0\r\nZ位置(m):0\r\n电量q(C):2E-19\r\n"
                        "粒子序号：1\r\n"),
              std::string::npos);
    // Particle 1, one edge up along Z, has odd parity and so takes the flipped charge.
    EXPECT_NE(text.find("Z位置(m):1E-8\r\n电量q(C):-2E-19\r\n粒子序号：2\r\n"), std::string::npos);
    // 19 bytes are "电量q(C):" in UTF-8 (11 bytes), "-2E-19" and "\r\n"; the last particle, (1,1,1),
    // is odd and so negative.
    EXPECT_EQ(text.substr(text.size() - 19), "电量q(C):-2E-19\r\n");

    // Rebuilding the same container with equal charges drops the charge line from every record.
    nodes.BuildLattice(templ, Shape(2, 1, 1, K::BodyCentred, C::Same));
    EXPECT_EQ(CountOf(nodes.CellsText(), "电量q(C):"), 0u);
}

struct CountCase {
    const char* Name;
    TLatticeShape Shape;
    // -1 marks a shape with a non-positive cell count.
    std::int64_t Count;
    TShapeCheck Check;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.Name; }

class ShapeChecks : public ::testing::TestWithParam<CountCase> {};

TEST_P(ShapeChecks, CountAndRefusal)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(ShapeParticleCount(c.Shape), c.Count);
    EXPECT_EQ(CheckShape(c.Shape), c.Check);
    // A refused shape changes nothing of the lattice built before.
    TCrystalNodes nodes;
    // A cube is built first, so that a refusal can be seen to leave its 8 particles and its
    // listing untouched.
    nodes.BuildCubicLattice(TUnitCell());
    const std::string before = nodes.CellsText();
    // BuildLattice returns 0 when it builds and -2 when CheckShape refuses the shape.
    EXPECT_EQ(nodes.BuildLattice(TUnitCell(), c.Shape), c.Check == TShapeCheck::Ok ? 0 : -2);
    if (c.Check != TShapeCheck::Ok) {
        EXPECT_EQ(nodes.CellCount, 8);
        EXPECT_EQ(nodes.CellsText(), before);
    } else {
        EXPECT_EQ(nodes.CellCount, c.Count);
    }
}

// Simple blocks have (NA+1)(NB+1)(NC+1) points: 21³ = 9261, 46³ = 97336, and 47³ = 103823 is over
// the limit. A 2x2x2 body-centred block has 27 + 8 = 35, and a 2x2x2 face-centred block has 27 +
// 3·12 = 63. A line of 24999 cells gives 25000·2·2 = 100000, which is accepted, while 25000 cells
// give 100004. Huge repetitions report 100001 instead of an overflowed product, and a face-centred
// alternating shape is counted (8 + 6 = 14) but refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ShapeChecks,
    ::testing::Values(
        CountCase{"Default", TLatticeShape(), 8, TShapeCheck::Ok},
        CountCase{"TwentyCubedRockSalt", Shape(20, 20, 20, K::Simple, C::Alternating), 9261, TShapeCheck::Ok},
        CountCase{"BodyTwoCubed", Shape(2, 2, 2, K::BodyCentred, C::Alternating), 35, TShapeCheck::Ok},
        CountCase{"FaceTwoCubed", Shape(2, 2, 2, K::FaceCentred, C::Same), 63, TShapeCheck::Ok},
        CountCase{"LargestSimple", Shape(45, 45, 45, K::Simple, C::Same), 97336, TShapeCheck::Ok},
        CountCase{"OneOverSimple", Shape(46, 46, 46, K::Simple, C::Same), 103823, TShapeCheck::TooManyParticles},
        CountCase{"OneLine", Shape(24999, 1, 1, K::Simple, C::Same), 100000, TShapeCheck::Ok},
        CountCase{"OneLineTooLong", Shape(25000, 1, 1, K::Simple, C::Same), 100004, TShapeCheck::TooManyParticles},
        CountCase{"HugeRepetitions", Shape(2147483647, 2147483647, 2147483647, K::FaceCentred, C::Same), 100001,
                  TShapeCheck::TooManyParticles},
        CountCase{"ZeroCells", Shape(0, 1, 1, K::Simple, C::Same), -1, TShapeCheck::CellsNotPositive},
        CountCase{"NegativeCells", Shape(1, 1, -3, K::BodyCentred, C::Same), -1, TShapeCheck::CellsNotPositive},
        CountCase{"FaceAlternating", Shape(1, 1, 1, K::FaceCentred, C::Alternating), 14,
                  TShapeCheck::AlternatingFaceCentred}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.Name); });

// Every pair of a caesium-chloride block pushes both ways equally, and so the net forces add up to nothing.
TEST(LatticeShape, NewtonsThirdLawOverABodyCentredAlternatingBlock)
{
    TUnitCell templ;
    // Three different edges, so that no axis can stand in for another.
    templ.A = 4.1e-10;
    templ.B = 3.3e-10;
    templ.C = 5.2e-10;
    templ.Q = 1.6e-19;
    templ.M = 2.2e-25;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, Shape(3, 2, 2, K::BodyCentred, C::Alternating)), 0);
    // A 3x2x2 body-centred block has 4·3·3 = 36 lattice points and 12 body centres.
    ASSERT_EQ(nodes.CellCount, 4 * 3 * 3 + 12);
    for (std::int32_t i = 0; i < nodes.CellCount; ++i)
        for (std::int32_t j = 0; j < nodes.CellCount; ++j) {
            // The third argument of CalcPairFq divides the force, as the permittivity tests in the
            // basic lattice tests show; 1.0 leaves it unscaled.
            const T3DValueNum ij = nodes.CalcPairFq(i, j, 1.0), ji = nodes.CalcPairFq(j, i, 1.0);
            // The tolerance follows the pair's own magnitude; for i == j the value is 0, so both
            // records must be exact zeros.
            const double scale = 1e-14 * std::fabs(ij.Value);
            EXPECT_NEAR(ij.X, -ji.X, scale) << i << ' ' << j;
            EXPECT_NEAR(ij.Y, -ji.Y, scale) << i << ' ' << j;
            EXPECT_NEAR(ij.Z, -ji.Z, scale) << i << ' ' << j;
        }
    // InitFqTemp returns the size it was given, and CalcAllFq returns the number of particles it
    // handled.
    ASSERT_EQ(nodes.InitFqTemp(nodes.CellCount), nodes.CellCount);
    ASSERT_EQ(nodes.CalcAllFq(), nodes.CellCount);
    double x = 0, y = 0, z = 0, largest = 0;
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        x += nodes.FqAll[i].X;
        y += nodes.FqAll[i].Y;
        z += nodes.FqAll[i].Z;
        largest = std::max(largest, nodes.FqAll[i].Value);
    }
    // Without a clearly nonzero force, the zero-sum checks below would pass trivially.
    ASSERT_GT(largest, 1e-10);
    EXPECT_LT(std::fabs(x), 1e-12 * largest);
    EXPECT_LT(std::fabs(y), 1e-12 * largest);
    EXPECT_LT(std::fabs(z), 1e-12 * largest);
}

// The totals of a lattice big enough to be shared out over threads are, bit for bit, the
// per-particle totals of the single-threaded road.
TEST(LatticeShape, AllTotalsOverThreadsEqualThePerParticleTotals)
{
    TUnitCell templ;
    templ.A = 2.8e-10;
    templ.B = 2.9e-10;
    templ.C = 3.1e-10;
    // An origin of 1e-10/3 makes every position a rounded sum.
    templ.X = 1e-10 / 3;
    templ.Q = 1.6e-19;
    templ.M = 3.8e-26;
    TCrystalNodes nodes;
    // 9x8x7 simple cells give 10·9·8 = 720 particles.
    ASSERT_EQ(nodes.BuildLattice(templ, Shape(9, 8, 7, K::Simple, C::Alternating)), 0);
    const std::int32_t n = nodes.CellCount;
    ASSERT_EQ(n, 720);
    nodes.InitFqTemp(n);
    // The gravity scratch array is sized three larger than the lattice, in both containers, so the
    // FgTempText comparison at the end compares like with like.
    nodes.InitFgTemp(n + 3);
    ASSERT_EQ(nodes.CalcAllFq(), n);
    ASSERT_EQ(nodes.CalcAllFg(), n);
    // A second container of the same shape gives the reference, totalled one particle at a time.
    TCrystalNodes single;
    single.BuildLattice(templ, nodes.Shape);
    single.InitFqTemp(n);
    single.InitFgTemp(n + 3);
    for (std::int32_t i = 0; i < n; ++i) {
        const TCellTotal tq = single.CellTotalFq(i);
        ASSERT_EQ(tq.Status, TCellTotal::Done);
        const T3DValueNum fq = tq.Sum;
        const TCellTotal tg = single.CellTotalFg(i);
        ASSERT_EQ(tg.Status, TCellTotal::Done);
        const T3DValueNum fg = tg.Sum;
        // Printed totals are compared as well as bits, so both X and the text form must agree.
        EXPECT_EQ(nodes.FqAll[i].FqTotalText(), fq.FqTotalText()) << i;
        EXPECT_EQ(nodes.FgAll[i].FgTotalText(), fg.FgTotalText()) << i;
        EXPECT_TRUE(SameBits(nodes.FqAll[i].Value, fq.Value)) << i;
    }
    std::vector<T3DValueNum> plain(static_cast<std::size_t>(n));
    // The same totals again through SumAllFq into a caller's array, which must match FqAll bit for
    // bit on X.
    SumAllFq(nodes, plain.data(), nullptr, false);
    for (std::int32_t i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(plain[static_cast<std::size_t>(i)].X, nodes.FqAll[i].X)) << i;
    // The scratch arrays hold the parts on the last particle, as they always have.
    EXPECT_EQ(nodes.FqTempText(), single.FqTempText());
    EXPECT_EQ(nodes.FgTempText(), single.FgTempText());
}

} // namespace

namespace {

struct ExtremeCase {
    const char* Name;
    double Edge, Q, Epsr;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.Name; }

class AllTotalsExtremes : public ::testing::TestWithParam<ExtremeCase> {};

// Where the plain doubles would over- or underflow the totals take the law's own road: the
// printed totals still equal the per-particle ones.
TEST_P(AllTotalsExtremes, EqualThePerParticleTotals)
{
    const ExtremeCase& c = GetParam();
    TUnitCell templ;
    templ.A = templ.B = templ.C = c.Edge;
    templ.Q = c.Q;
    TCrystalNodes nodes, single;
    // Both containers share the permittivity, including the zero case.
    nodes.Epsr = single.Epsr = c.Epsr;
    const TLatticeShape shape = Shape(3, 2, 2, K::BodyCentred, C::Alternating);
    nodes.BuildLattice(templ, shape);
    single.BuildLattice(templ, shape);
    nodes.InitFqTemp(nodes.CellCount);
    // Both containers have the same shape, so nodes.CellCount also sizes single's scratch array.
    single.InitFqTemp(nodes.CellCount);
    ASSERT_EQ(nodes.CalcAllFq(), nodes.CellCount);
    // The one-target road too, as a processor without AVX takes it.
    std::vector<T3DValueNum> plain(static_cast<std::size_t>(nodes.CellCount));
    SumAllFq(nodes, plain.data(), nullptr, false);
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        // The per-particle total, as text, is the reference for both the CalcAllFq and the
        // SumAllFq results.
        const std::string expected = single.CellTotalFq(i).Sum.FqTotalText();
        EXPECT_EQ(nodes.FqAll[i].FqTotalText(), expected) << i;
        EXPECT_EQ(plain[static_cast<std::size_t>(i)].FqTotalText(), expected) << i;
    }
}

// Charges of 1e200 make q² overflow, edges of 1e-300 make r² underflow, and charges of 1e-300 make
// q² underflow; zero permittivity and zero charge are the remaining edge cases.
INSTANTIATE_TEST_SUITE_P(Table, AllTotalsExtremes,
                         ::testing::Values(ExtremeCase{"Ordinary", 1e-8, 1e-8, 1},
                                           ExtremeCase{"ChargesBeyondTheDoubles", 1e-8, 1e200, 1},
                                           ExtremeCase{"TinyEdges", 1e-300, 1e-8, 1},
                                           ExtremeCase{"TinyCharges", 1e-8, 1e-300, 1},
                                           ExtremeCase{"ZeroPermittivity", 1e-8, 1e-8, 0},
                                           ExtremeCase{"Uncharged", 1e-8, 0, 1}),
                         [](const ::testing::TestParamInfo<ExtremeCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
