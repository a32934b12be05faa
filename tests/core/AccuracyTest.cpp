// The totals and energies against sums in __float128 (113 bits) over the same stored positions,
// charges and masses with the program's constants: every printed number within
// max(2e-15·|exact|, 1e-20·largest pair term) of the exact sum, the nearest double to it where
// the sum does not cancel to almost nothing, and components equal by symmetry printed equal.
#include "lattice/UAccurateRows.h"
#include "lattice/UAllTotals.h"
#include "lattice/UEnergy.h"
#include "lattice/UProgress.h"
#include "lattice/Ucrystalnodes.h"
#include "text/UNumText.h"

#include <gtest/gtest.h>

#include <quadmath.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Q = __float128;

constexpr double G = 6.672e-11;
constexpr double Eps0 = 8.85418781762e-12;
constexpr double Pi = 3.141592653589793;

Q Abs(Q x) { return x < 0 ? -x : x; }

struct TReference {
    Q F[3] = {0, 0, 0};
    Q Largest = 0; // the largest single pair term
};

// Force on particle i: electric (qᵢqⱼ/(4π·ε0·r²)) or gravity (−G·mᵢmⱼ/r²), along pᵢ − pⱼ.
TReference Force(const TCrystalNodes& nodes, std::int32_t i, bool gravity)
{
    TReference ref;
    const TUnitCell& a = nodes.Cells[i];
    const Q factor = gravity ? -Q(G) * Q(a.M) : Q(a.Q) / (Q(Eps0) * Q(nodes.Epsr) * Q(Pi) * 4);
    for (std::int32_t j = 0; j < nodes.CellCount; ++j) {
        const TUnitCell& b = nodes.Cells[j];
        const Q d[3] = {Q(a.X) - Q(b.X), Q(a.Y) - Q(b.Y), Q(a.Z) - Q(b.Z)};
        const Q r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 == 0)
            continue;
        const Q r = sqrtq(r2);
        const Q s = factor * Q(gravity ? b.M : b.Q) / (r2 * r);
        ref.Largest = std::max(ref.Largest, Abs(s * r));
        for (int c = 0; c < 3; ++c)
            ref.F[c] += s * d[c];
    }
    return ref;
}

// Σ over j in [first, last) of qⱼ/r and mⱼ/r from particle i.
void Potentials(const TCrystalNodes& nodes, std::int32_t i, std::int32_t first, std::int32_t last, Q& q, Q& m, Q& largestQ,
                Q& largestM)
{
    q = m = 0;
    const TUnitCell& a = nodes.Cells[i];
    for (std::int32_t j = first; j < last; ++j) {
        const TUnitCell& b = nodes.Cells[j];
        const Q dx = Q(a.X) - Q(b.X), dy = Q(a.Y) - Q(b.Y), dz = Q(a.Z) - Q(b.Z);
        const Q r2 = dx * dx + dy * dy + dz * dz;
        if (r2 == 0)
            continue;
        const Q r = sqrtq(r2);
        q += Q(b.Q) / r;
        m += Q(b.M) / r;
        largestQ = std::max(largestQ, Abs(Q(a.Q) * Q(b.Q) / r));
        largestM = std::max(largestM, Abs(Q(a.M) * Q(b.M) / r));
    }
}

std::string Text(Q x)
{
    char buf[64];
    quadmath_snprintf(buf, sizeof buf, "%.36Qg", x);
    return buf;
}

// The 15 significant digits a report prints, of a double and of the exact value.
std::string Digits(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return buf;
}

std::string Digits(Q x)
{
    char buf[64];
    quadmath_snprintf(buf, sizeof buf, "%.14Qe", x);
    return buf;
}

// Within the goal; and, where the exact value is not a cancellation to less than a millionth of
// the largest term (there the last bit is as good as decided), printed to the right last digit:
// the nearest double, or its neighbour where the nearest lies across a 15-digit rounding edge.
::testing::AssertionResult Right(double printed, Q exact, Q largest)
{
    const Q err = Abs(Q(printed) - exact);
    const Q allowed = std::max(Q(2e-15) * Abs(exact), Q(1e-20) * largest);
    if (err > allowed)
        return ::testing::AssertionFailure() << "printed " << FloatToStr(printed) << " exact " << Text(exact) << " error "
                                             << Text(err / (Abs(exact) > 0 ? Abs(exact) : largest)) << " relative";
    if (Abs(exact) > Q(1e-6) * largest) {
        if (Digits(printed) != Digits(exact))
            return ::testing::AssertionFailure() << "printed " << Digits(printed) << ", exact " << Text(exact);
        if (printed != double(exact) && Digits(double(exact)) == Digits(exact))
            return ::testing::AssertionFailure() << "printed " << printed << " is not the nearest double to " << Text(exact);
    }
    return ::testing::AssertionSuccess();
}

TLatticeShape Shape(std::int32_t na, std::int32_t nb, std::int32_t nc, TLatticeKind kind, TChargePattern charges)
{
    TLatticeShape s;
    s.NA = na;
    s.NB = nb;
    s.NC = nc;
    s.Kind = kind;
    s.Charges = charges;
    return s;
}

struct LatticeCase {
    const char* Name;
    TLatticeShape Shape;
    double A, B, C;
    double X; // the template's position, on every axis
    std::vector<std::int32_t> Particles;
};

void PrintTo(const LatticeCase& c, std::ostream* os) { *os << c.Name; }

class AgainstQuad : public ::testing::TestWithParam<LatticeCase> {};

TCrystalNodes& Build(const LatticeCase& c, TCrystalNodes& nodes)
{
    TUnitCell templ;
    templ.A = c.A;
    templ.B = c.B;
    templ.C = c.C;
    templ.X = templ.Y = templ.Z = c.X;
    templ.Q = 1.6e-19;
    templ.M = 3.8e-26;
    EXPECT_EQ(nodes.BuildLattice(templ, c.Shape), 0);
    nodes.InitFqTemp(nodes.CellCount);
    nodes.InitFgTemp(nodes.CellCount);
    return nodes;
}

// Both families of per-particle totals as the command reports them, and the energies.
TEST_P(AgainstQuad, TotalsAndEnergiesOfChosenParticles)
{
    const LatticeCase& c = GetParam();
    TCrystalNodes nodes;
    Build(c, nodes);
    for (std::int32_t i : c.Particles) {
        ASSERT_LT(i, nodes.CellCount);
        for (bool gravity : {false, true}) {
            const TCellTotal total = gravity ? nodes.CellTotalFg(i) : nodes.CellTotalFq(i);
            ASSERT_EQ(total.Status, TCellTotal::Done);
            const TReference ref = Force(nodes, i, gravity);
            const double got[3] = {total.Sum.X, total.Sum.Y, total.Sum.Z};
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(Right(got[k], ref.F[k], ref.Largest)) << "particle " << i << (gravity ? " Fg" : " Fq") << k;
            const Q length = sqrtq(ref.F[0] * ref.F[0] + ref.F[1] * ref.F[1] + ref.F[2] * ref.F[2]);
            EXPECT_LE(Abs(Q(total.Sum.Length()) - length), std::max(Q(2e-15) * length, Q(1e-20) * ref.Largest)) << i;
        }
        Q q, m, largestQ = 0, largestM = 0;
        Potentials(nodes, i, 0, nodes.CellCount, q, m, largestQ, largestM);
        const TParticleEnergy e = CalcParticleEnergy(nodes, i, nodes.Epsr);
        const Q den = Q(Eps0) * Q(nodes.Epsr) * Q(Pi) * 4;
        EXPECT_TRUE(Right(e.U, Q(nodes.Cells[i].Q) * q / den, largestQ / den)) << "U of " << i;
        EXPECT_TRUE(Right(e.Ug, -Q(G) * Q(nodes.Cells[i].M) * m, Q(G) * largestM)) << "Ug of " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgainstQuad,
    ::testing::Values(
        // 5 ions a side: the centre (62) cancels to rounding, 12 and 37 lie on planes of symmetry.
        LatticeCase{"RockSaltOddBlock", Shape(4, 4, 4, TLatticeKind::Simple, TChargePattern::Alternating), 2.82e-10,
                    2.82e-10, 2.82e-10, 0, {62, 0, 12, 37, 124}},
        LatticeCase{"SameChargesOddBlock", Shape(4, 4, 4, TLatticeKind::Simple, TChargePattern::Same), 1e-8, 1e-8,
                    1e-8, 0, {62, 0, 7, 31}},
        // Centred on the origin: the centre's mirror images are exact.
        LatticeCase{"RockSaltAroundTheOrigin", Shape(6, 6, 6, TLatticeKind::Simple, TChargePattern::Alternating),
                    5.64e-10, 5.64e-10, 5.64e-10, -3 * 5.64e-10, {171, 170, 100}},
        LatticeCase{"CaesiumChloride", Shape(5, 5, 5, TLatticeKind::BodyCentred, TChargePattern::Alternating),
                    4.12e-10, 4.12e-10, 4.12e-10, 0, {0, 108, 216 + 62, 340}},
        LatticeCase{"FaceCentredSlanted", Shape(3, 4, 2, TLatticeKind::FaceCentred, TChargePattern::Same), 2.8e-10,
                    3.1e-10, 2.9e-10, 1e-10 / 3, {0, 30, 77}},
        // A zero edge: particles coincide in pairs and nothing acts along that edge.
        LatticeCase{"ZeroEdge", Shape(3, 3, 1, TLatticeKind::Simple, TChargePattern::Alternating), 2e-10, 3e-10, 0, 0,
                    {0, 5, 21}},
        // Tens of thousands of ions, a few of them checked: near the middle of the block the totals are
        // a millionth of one pair force, and 14371 lies on the middle plane across z.
        LatticeCase{"RockSalt30000", Shape(29, 29, 32, TLatticeKind::Simple, TChargePattern::Alternating), 2.82e-10,
                    2.82e-10, 2.82e-10, 0, {0, 14 * 990 + 15 * 33 + 16, 15 * 990 + 15 * 33 + 15, 29699, 4321}}),
    [](const ::testing::TestParamInfo<LatticeCase>& info) { return std::string(info.param.Name); });

// The total energy, each pair once.
TEST(AgainstQuadTotals, TotalEnergy)
{
    for (TChargePattern charges : {TChargePattern::Alternating, TChargePattern::Same}) {
        TUnitCell templ;
        templ.A = templ.B = templ.C = 2.82e-10;
        templ.Q = 1.6e-19;
        templ.M = 3.8e-26;
        TCrystalNodes nodes;
        nodes.BuildLattice(templ, Shape(8, 7, 9, TLatticeKind::Simple, charges));
        Q u = 0, ug = 0, largestQ = 0, largestM = 0;
        for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
            Q q, m;
            Potentials(nodes, i, i + 1, nodes.CellCount, q, m, largestQ, largestM);
            u += Q(nodes.Cells[i].Q) * q;
            ug += Q(nodes.Cells[i].M) * m;
        }
        const Q den = Q(Eps0) * Q(Pi) * 4;
        const TTotalEnergy t = CalcTotalEnergy(nodes, 1.0);
        EXPECT_TRUE(Right(t.U, u / den, largestQ / den));
        EXPECT_TRUE(Right(t.Ug, -Q(G) * ug, Q(G) * largestM));
    }
}

// 40×50×50 ions: particle 51275 lies on the plane y = z, so its Fy and Fz are equal; before, they
// differed in the ninth printed digit. The all-particle road prints what the per-particle one does.
TEST(AgainstQuadTotals, SymmetricComponentsPrintEqual)
{
    TUnitCell templ;
    templ.A = templ.B = templ.C = 2.82e-10;
    templ.Q = 1.6e-19;
    TCrystalNodes nodes;
    ASSERT_EQ(nodes.BuildLattice(templ, Shape(39, 49, 49, TLatticeKind::Simple, TChargePattern::Alternating)), 0);
    ASSERT_EQ(nodes.CellCount, 100000);
    nodes.InitFqTemp(nodes.CellCount);
    for (std::int32_t i : {51275, 2500 + 10 * 50 + 10, 38 * 2500 + 3 * 50 + 3}) {
        const TCellTotal total = nodes.CellTotalFq(i);
        ASSERT_EQ(total.Status, TCellTotal::Done);
        EXPECT_EQ(FloatToStr(total.Sum.Y), FloatToStr(total.Sum.Z)) << i;
        const TReference ref = Force(nodes, i, false);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Right(k == 0 ? total.Sum.X : k == 1 ? total.Sum.Y : total.Sum.Z, ref.F[k], ref.Largest)) << i;
    }
}

// Rows beside each other in one all-particle call print what each prints alone, for both families,
// with the vector kernel and the plain one.
TEST(AgainstQuadTotals, BothRoadsPrintTheSame)
{
    TUnitCell templ;
    templ.A = 2.82e-10;
    templ.B = 2.82e-10;
    templ.C = 2.82e-10;
    templ.Q = 1.6e-19;
    templ.M = 3.8e-26;
    TCrystalNodes nodes;
    nodes.BuildLattice(templ, Shape(6, 6, 6, TLatticeKind::Simple, TChargePattern::Alternating));
    const std::int32_t n = nodes.CellCount;
    nodes.InitFqTemp(n);
    nodes.InitFgTemp(n);
    ASSERT_EQ(nodes.CalcAllFq(), n);
    ASSERT_EQ(nodes.CalcAllFg(), n);
    std::vector<T3DValueNum> plain(static_cast<std::size_t>(n));
    SumAllFq(nodes, plain.data(), nullptr, false);
    for (std::int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(nodes.FqAll[i].FqTotalText(), nodes.CellTotalFq(i).Sum.FqTotalText()) << i;
        EXPECT_EQ(nodes.FgAll[i].FgTotalText(), nodes.CellTotalFg(i).Sum.FgTotalText()) << i;
        EXPECT_EQ(plain[static_cast<std::size_t>(i)].FqTotalText(), nodes.FqAll[i].FqTotalText()) << i;
        // A particle with i = j = k in index lies on the body diagonal: all three components alike.
        if (i == 0 || i == 57 || i == 342) {
            EXPECT_EQ(FloatToStr(nodes.FqAll[i].X), FloatToStr(nodes.FqAll[i].Z)) << i;
        }
    }
}

} // namespace

// The all-particle totals tell their progress as they go, not only when a sixth of them is done.
TEST(AllTotalsProgress, RisesStepByStepToTheTotal)
{
    struct Recorder : TProgress {
        std::vector<std::pair<long long, long long>> Steps;
        void Step(long long done, long long total) override { Steps.emplace_back(done, total); }
    } recorder;
    TCrystalNodes nodes;
    nodes.BuildLattice(TUnitCell(), Shape(15, 15, 15, TLatticeKind::Simple, TChargePattern::Alternating));
    nodes.InitFgTemp(nodes.CellCount);
    ASSERT_EQ(nodes.CalcAllFg(&recorder), nodes.CellCount);
    ASSERT_GE(recorder.Steps.size(), 4u);
    for (std::size_t k = 1; k < recorder.Steps.size(); ++k) {
        EXPECT_LE(recorder.Steps[k - 1].first, recorder.Steps[k].first);
        EXPECT_EQ(recorder.Steps[k].second, recorder.Steps[0].second);
    }
    EXPECT_EQ(recorder.Steps.back().first, recorder.Steps.back().second);
    EXPECT_LT(recorder.Steps.front().first, recorder.Steps.front().second / 2);
}

// Every set of kernels the processor has gives the same sums, bit for bit, for all particles
// and for each alone.
TEST(AccurateKernels, EveryInstructionSetGivesTheSameBits)
{
    TUnitCell templ;
    templ.A = 2.8e-10;
    templ.B = 2.9e-10;
    templ.C = 3.1e-10;
    templ.X = 1e-10 / 3;
    templ.Q = 1.6e-19;
    templ.M = 3.8e-26;
    TCrystalNodes nodes;
    nodes.BuildLattice(templ, Shape(5, 6, 7, TLatticeKind::BodyCentred, TChargePattern::Alternating));
    const TRowParticles p = MakeRowParticles(nodes);
    for (bool masses : {false, true}) {
        std::vector<TDD> widest;
        AccurateForces(p, masses, widest, nullptr, TKernelSet::Widest);
        for (TKernelSet set : {TKernelSet::Avx2, TKernelSet::Plain}) {
            if (!HasKernelSet(set))
                continue;
            std::vector<TDD> other;
            AccurateForces(p, masses, other, nullptr, set);
            for (std::size_t k = 0; k < widest.size(); ++k) {
                EXPECT_EQ(widest[k].H, other[k].H) << k;
                EXPECT_EQ(widest[k].L, other[k].L) << k;
            }
            for (std::int32_t i : {0, 17, 200, nodes.CellCount - 1}) {
                TDD alone[3];
                ASSERT_TRUE(AccurateForce(p, i, masses, alone, set));
                // The potentials too, over a whole row and over the pairs after i.
                for (std::int32_t first : {0, i + 1}) {
                    TDD q1, m1, q2, m2;
                    ASSERT_TRUE(AccuratePotential(p, i, first, nodes.CellCount, q1, m1, TKernelSet::Widest));
                    ASSERT_TRUE(AccuratePotential(p, i, first, nodes.CellCount, q2, m2, set));
                    EXPECT_TRUE(q1.H == q2.H && q1.L == q2.L && m1.H == m2.H && m1.L == m2.L) << i << " " << first;
                }
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(alone[c].H, widest[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)].H) << i;
                    EXPECT_EQ(alone[c].L, widest[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)].L) << i;
                }
            }
        }
    }
}
