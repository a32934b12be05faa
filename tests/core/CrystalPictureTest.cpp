/*
 * Checks how DrawCrystal turns a lattice's box and the forces a command reported into projected
 * particles, box edges, edge labels and force arrows. A Calculator wraps a scripted session whose
 * Recorder keeps every TComputedForces the commands tell. Each test answers the dialogs in
 * advance, runs a command, and draws the picture from the current lattice and the last report at
 * one or more view angles. The parameterised suites cover arrow direction against the printed
 * report, scaling to the longest arrow, zero and infinite forces, degenerate boxes, coinciding
 * particles, what each command reports, and larger lattices drawn directly or through a reusable
 * TCrystalScene.
 */
#include "commands/UScriptedSession.h"
#include "text/UNumText.h"
#include "picture/UCrystalPicture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Keeps every forces report in the order told. Last() reads the back one, and CommandsTell counts
// how many a single command sent, expecting exactly one or none.
struct Recorder : TForceObserver {
    std::vector<TComputedForces> Told;
    void ForcesComputed(const TComputedForces& forces) override { Told.push_back(forces); }
};

// m and q default to 1e-8, so a call that gives only edges gets nonzero values for both; the
// zero-force cases pass 0 for one of them to make that family vanish.
TUnitCell Crystal(double a, double b, double c, double m = 1e-8, double q = 1e-8)
{
    TUnitCell cell;
    cell.A = a;
    cell.B = b;
    cell.C = c;
    cell.M = m;
    cell.Q = q;
    return cell;
}

// A value-initialised template cell; the TemplateOnly case shows its c edge labelled as "c = 1E-8
// m".
const TUnitCell DefaultCrystal = TUnitCell();
// Unequal edges, so that no component cancels by symmetry.
const TUnitCell Slanted = Crystal(1e-8, 2e-8, 3e-8, 2e-8, 3e-9);

// The window's members with scripted dialogs and an observer, the lattice built and its scratch arrays sized.
struct Calculator : TScriptedSession {
    // Held by value so it lives as long as the Context that points at it.
    Recorder Observer;

    // Sets the observer before any command runs, copies the cell into the template, builds the
    // lattice from it, then sizes both scratch arrays for 8 entries. TotalScratchArrayTooSmall and
    // AllFgWithoutScratchArray later shrink or free these to make a command fail.
    explicit Calculator(const TUnitCell& cell)
    {
        Context.ForceObserver = &Observer;
        CrystalCell = cell;
        Commands::CalcSingleCrystalPosition(Context);
        Nodes.InitFqTemp(8);
        Nodes.InitFgTemp(8);
    }
    // Queues one Yes answer for the two-index dialog, with both indices and EditEpsr set to "1",
    // and then runs the command, which takes that answer. With no answer queued, as in
    // PairCancelled, the command reports nothing.
    void Pair(void (*command)(TCommandContext&), int index1, int index2)
    {
        FrmSet2CellIndex.Answers.push_back({mrYes,
                                         {{"EditIndex1", std::to_string(index1)},
                                          {"EditIndex2", std::to_string(index2)},
                                          {"EditEpsr", "1"}}});
        command(Context);
    }
    // The index goes in as raw input-box text, so cases can feed padded or negative text such as "
    // 7 " or "-1".
    void Total(void (*command)(TCommandContext&), const std::string& index)
    {
        InputBox.Answers.push_back(index);
        command(Context);
    }
    // Null until some command has reported; DrawCrystal then gets no forces and draws no arrows.
    const TComputedForces* Last() const { return Observer.Told.empty() ? nullptr : &Observer.Told.back(); }
    // The box is taken afresh from the current Nodes and template on each call. After FreeCells
    // the picture therefore falls back to the template, and a change to CrystalCell shows only
    // once the lattice is gone.
    TCrystalPicture Picture(const TViewAngles& view = {}) const
    {
        return DrawCrystal(CellBoxOf(Nodes, CrystalCell), Last(), view);
    }
};

// Angles are in degrees: Top is a tilt of 90, and TurnWrapsAndTiltStops shows turn wrapping at 360
// and tilt stopping at ±90.
TViewAngles View(double turn, double tilt)
{
    TViewAngles view;
    view.Turn = turn;
    view.Tilt = tilt;
    return view;
}

// Front: x to the right, z up. Top: x to the right, y up.
const TViewAngles Front = View(0, 0), Top = View(0, 90);

// The arrow's vector in the picture plane, with To minus From.
TPoint2 Direction(const TPictureArrow& a)
{
    return {a.To.X - a.From.X, a.To.Y - a.From.Y};
}

bool Finite(const TPoint2& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// A picture-plane component as a sign; what a rounded zero of a perpendicular axis leaves counts as 0.
int Sign(double v)
{
    // For example, a Front view can leave a projected y-axis residue near 1e-17; it counts as 0
    // and so matches a printed component of exactly 0.
    return std::fabs(v) < 1e-12 ? 0 : (v > 0 ? 1 : -1);
}

int Sign3(double v)
{
    // No tolerance here: only an exact 0 maps to 0, so a printed component perpendicular to the
    // pair must be an exact zero for it to match a rounded arrow component.
    return v == 0 ? 0 : (v > 0 ? 1 : -1);
}

const TPictureParticle& ParticleAt(const TCrystalPicture& p, int index)
{
    // A linear search by Index, because the picture's particle order follows depth for small
    // lattices and need not match Index.
    for (const TPictureParticle& particle : p.Particles)
        if (particle.Index == index)
            return particle;
    // Throwing makes the test fail instead of reading a particle that is not there.
    throw std::out_of_range("no particle " + std::to_string(index));
}

// --- the default crystal's net electric forces ------------------------------------------

class NetElectricArrows : public ::testing::TestWithParam<TViewAngles> {};

TEST_P(NetElectricArrows, AllPointAwayFromTheCellCentre)
{
    // The default cell with all electric totals: by the test's claim, every particle's net force
    // points outward from the cell.
    Calculator k(DefaultCrystal);
    Commands::CalcTotalAllFq(k.Context);
    const TCrystalPicture p = k.Picture(GetParam());
    // Each particle adds an eighth of its place, so with eight particles the sum is their mean
    // place on the picture.
    TPoint2 centre;
    for (const TPictureParticle& particle : p.Particles)
        centre = {centre.X + particle.At.X / 8, centre.Y + particle.At.Y / 8};
    // Checked first so the loop really sees one arrow per particle.
    ASSERT_EQ(p.Arrows.size(), 8u);
    for (const TPictureArrow& a : p.Arrows) {
        const TPoint2 d = Direction(a), out{a.From.X - centre.X, a.From.Y - centre.Y};
        // A positive dot product between the arrow and the centre-to-start vector means the arrow
        // points away from the centre in this view.
        EXPECT_GT(d.X * out.X + d.Y * out.Y, 0) << "particle " << a.Particle;
        EXPECT_TRUE(a.Bold);
        EXPECT_EQ(a.Family, TForceFamily::Electric);
        // Equal by symmetry, so every one is the largest.
        EXPECT_REL(a.Length, CrystalPicture::MaxArrow);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, NetElectricArrows,
                         ::testing::Values(TViewAngles(), Front, Top, View(45, 30), View(100, -30)),
                         [](const ::testing::TestParamInfo<TViewAngles>& info) {
                             // Tilt is shifted by 90 so negative tilts still give a name made only
                             // of letters and digits; for example, View(100, -30) becomes
                             // "Turn100Tilt60".
                             return "Turn" + std::to_string(int(info.param.Turn)) + "Tilt"
                                    + std::to_string(int(info.param.Tilt + 90));
                         });

// --- a pair's arrow against its report --------------------------------------------------

struct PairCase {
    // The gtest case name, also printed by PrintTo.
    const char* Name;
    // True runs CalcFq and reads the electric labels; false runs CalcFg and reads the gravity
    // labels.
    bool Electric;
    // Index1 is the particle the arrow starts at; Index2 is the other one, which is highlighted.
    int Index1, Index2;
};

// Makes gtest failure messages show the case name instead of the raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.Name; }

class PairArrow : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairArrow, IsThePrintedForceProjected)
{
    const PairCase& c = GetParam();
    Calculator k(Slanted);
    // The pair dialog answer is queued and used at once; Slanted has unequal edges, so no
    // component cancels by symmetry.
    k.Pair(c.Electric ? Commands::CalcFq : Commands::CalcFg, c.Index1, c.Index2);
    const std::string f = c.Electric ? "电磁力Fq" : "引力Fg";
    // Reads the three components the command wrote to the log, each taken from the number after
    // its axis label.
    const T3DNum printed = [&] {
        T3DNum v;
        v.Set(NumberAfter(k.Log.Text(), "X轴的" + f + "x(N):"), NumberAfter(k.Log.Text(), "Y轴的" + f + "y(N):"),
              NumberAfter(k.Log.Text(), "Z轴的" + f + "z(N):"));
        return v;
    }();

    // Front puts x right and z up, and Top puts x right and y up, so the arrow's on-screen signs
    // must equal the signs of those printed components.
    for (const auto& [view, right, up] : {std::tuple{Front, printed.X, printed.Z}, std::tuple{Top, printed.X, printed.Y}}) {
        const TCrystalPicture p = k.Picture(view);
        // A pair report yields exactly one arrow, the force on Index1.
        ASSERT_EQ(p.Arrows.size(), 1u);
        const TPictureArrow& a = p.Arrows[0];
        EXPECT_EQ(Sign(Direction(a).X), Sign3(right));
        EXPECT_EQ(Sign(Direction(a).Y), Sign3(up));
    }

    // At the default angle, the arrow must match the printed vector in full, not only in sign.
    const TCrystalPicture p = k.Picture();
    const TPictureArrow& a = p.Arrows[0];
    EXPECT_EQ(a.Particle, c.Index1);
    EXPECT_TRUE(a.Bold);
    EXPECT_EQ(a.Family, c.Electric ? TForceFamily::Electric : TForceFamily::Gravity);
    EXPECT_REL(a.Length, CrystalPicture::MaxArrow);
    // Exact equality: the arrow starts at the very place the particle is drawn.
    EXPECT_EQ(a.From.X, ParticleAt(p, c.Index1).At.X);
    EXPECT_EQ(a.From.Y, ParticleAt(p, c.Index1).At.Y);
    // The printed numbers (15 digits) scaled and projected give the same arrow.
    const double s = CrystalPicture::MaxArrow / printed.Length();
    T3DNum scaled;
    scaled.Set(printed.X * s, printed.Y * s, printed.Z * s);
    const TPoint2 want = Project(scaled, TViewAngles());
    EXPECT_NEAR(Direction(a).X, want.X, 1e-12);
    EXPECT_NEAR(Direction(a).Y, want.Y, 1e-12);
    // Only the pair's second particle is highlighted, and the first is not.
    for (const TPictureParticle& particle : p.Particles)
        EXPECT_EQ(particle.Highlighted, particle.Index == c.Index2) << particle.Index;
}

// The reversed pair (7, 0) checks that swapping the indices moves the arrow to the other particle.
INSTANTIATE_TEST_SUITE_P(Table, PairArrow,
                         ::testing::Values(PairCase{"ElectricBodyDiagonalRepels", true, 0, 7},
                                           PairCase{"ElectricTheOtherWay", true, 7, 0},
                                           PairCase{"ElectricFaceDiagonal", true, 3, 5},
                                           PairCase{"ElectricAlongAnEdge", true, 6, 4},
                                           PairCase{"GravityBodyDiagonalAttracts", false, 0, 7},
                                           PairCase{"GravityMixedSigns", false, 5, 2},
                                           PairCase{"GravityAlongAnEdge", false, 1, 3}),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.Name); });

// --- scaling: the largest force shown gets the longest arrow ------------------------------

struct ScaleCase {
    const char* Name;
    TUnitCell Cell;
    // Runs the command or commands on the Calculator before the picture is drawn.
    std::function<void(Calculator&)> Run;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.Name; }

class ArrowScale : public ::testing::TestWithParam<ScaleCase> {};

// The magnitudes of the vectors told, in the order drawn when none is zero.
std::vector<double> Magnitudes(const TComputedForces& f)
{
    // The vectors in the order the picture draws them: parts from each particle, then the force on
    // each particle, then the net force unless the report covers all totals.
    std::vector<double> m;
    for (const T3DNum& v : f.FromEach)
        m.push_back(std::hypot(v.X, v.Y, v.Z));
    for (const T3DNum& v : f.OnEach)
        m.push_back(std::hypot(v.X, v.Y, v.Z));
    if (f.Scope != TForceScope::AllTotals)
        m.push_back(std::hypot(f.Net.X, f.Net.Y, f.Net.Z));
    // Zero vectors draw no arrow, so dropping them keeps index i of this list aligned with
    // Arrows[i].
    m.erase(std::remove(m.begin(), m.end(), 0.0), m.end());
    return m;
}

TEST_P(ArrowScale, LongestArrowHasTheFixedLengthAndTheRestInProportion)
{
    const ScaleCase& c = GetParam();
    Calculator k(c.Cell);
    c.Run(k);
    ASSERT_TRUE(k.Last());
    const std::vector<double> magnitudes = Magnitudes(*k.Last());
    ASSERT_FALSE(magnitudes.empty());
    const TCrystalPicture p = k.Picture();
    ASSERT_EQ(p.Arrows.size(), magnitudes.size());
    const double largest = *std::max_element(magnitudes.begin(), magnitudes.end());
    // Loose enough for forces below the normal range, which carry fewer digits.
    EXPECT_TRUE(NearRel(p.Largest, largest, 1e-9));
    // The caption is the fixed prefix plus FloatToStr of the largest magnitude and the unit.
    EXPECT_EQ(p.LargestText, "最大力：" + FloatToStr(p.Largest) + " N");
    double longest = 0;
    for (std::size_t i = 0; i < p.Arrows.size(); ++i) {
        // Each arrow is MaxArrow times its force over the largest; for example, a force a quarter
        // of the largest gets a quarter of MaxArrow.
        EXPECT_TRUE(NearRel(p.Arrows[i].Length, CrystalPicture::MaxArrow * magnitudes[i] / largest, 1e-9)) << i;
        const TPoint2 d = Direction(p.Arrows[i]);
        // Projecting onto the picture plane can only shorten a vector, so the drawn length stays
        // within Length, allowing 1e-12 for rounding.
        EXPECT_LE(std::hypot(d.X, d.Y), p.Arrows[i].Length * (1 + 1e-12));
        longest = std::max(longest, p.Arrows[i].Length);
    }
    EXPECT_REL(longest, CrystalPicture::MaxArrow);
}

// Captures the command and the index text by value; the text points at a string literal, which
// outlives the test.
const auto TotalOn = [](void (*command)(TCommandContext&), const char* index) {
    return [=](Calculator& k) { k.Total(command, index); };
};
// The all-totals commands ask nothing, so they run straight on the context without any queued
// answer.
const auto AllTotals = [](void (*command)(TCommandContext&)) { return [=](Calculator& k) { command(k.Context); }; };

INSTANTIATE_TEST_SUITE_P(
    Table, ArrowScale,
    ::testing::Values(
        ScaleCase{"PairElectric", DefaultCrystal, [](Calculator& k) { k.Pair(Commands::CalcFq, 2, 5); }},
        ScaleCase{"ParticleTotalElectric", DefaultCrystal, TotalOn(Commands::Single2TotalFq, "3")},
        ScaleCase{"ParticleTotalGravitySlanted", Slanted, TotalOn(Commands::TotalFg, "6")},
        ScaleCase{"AllTotalsElectricSlanted", Slanted, AllTotals(Commands::CalcTotalAllFq)},
        ScaleCase{"AllTotalsGravity", DefaultCrystal, AllTotals(Commands::ToTalAllFg)},
        // Squared components would overflow, and the arrow scale of a force below 1E-308 would.
        ScaleCase{"HugeForces", Crystal(1e-150, 1e-150, 2e-150, 1, 1e-5), AllTotals(Commands::CalcTotalAllFq)},
        ScaleCase{"TinyForces", Crystal(1, 2, 1, 1e-151, 1e-151), TotalOn(Commands::TotalFg, "0")}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.Name); });

// --- zero forces ---------------------------------------------------------------------

struct ZeroCase {
    // Case name; Cell and Run work as in ScaleCase.
    const char* Name;
    TUnitCell Cell;
    std::function<void(Calculator&)> Run;
    // The expected arrow count; nonzero only where zero parts sit beside nonzero ones.
    std::size_t Arrows;
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.Name; }

class ZeroForces : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroForces, DrawNoArrow)
{
    const ZeroCase& c = GetParam();
    Calculator k(c.Cell);
    c.Run(k);
    ASSERT_TRUE(k.Last());
    const TCrystalPicture p = k.Picture();
    // No arrow is drawn for a zero vector, and every arrow that is drawn has a positive length.
    EXPECT_EQ(p.Arrows.size(), c.Arrows);
    for (const TPictureArrow& a : p.Arrows)
        EXPECT_GT(a.Length, 0);
    // With nothing drawn, the largest force is 0 and the caption is empty instead of showing "0
    // N".
    if (c.Arrows == 0) {
        EXPECT_EQ(p.Largest, 0);
        EXPECT_EQ(p.LargestText, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZeroForces,
    ::testing::Values(
        ZeroCase{"PairWithItself", DefaultCrystal, [](Calculator& k) { k.Pair(Commands::CalcFq, 4, 4); }, 0},
        ZeroCase{"UnchargedParticles", Crystal(1e-8, 1e-8, 1e-8, 1e-8, 0), AllTotals(Commands::CalcTotalAllFq), 0},
        ZeroCase{"MasslessParticles", Crystal(1e-8, 1e-8, 1e-8, 0, 1e-8), TotalOn(Commands::TotalFg, "2"), 0},
        // Seven parts and the total: the particle's force on itself is no arrow.
        ZeroCase{"ParticleTotalLeavesOutItself", DefaultCrystal, TotalOn(Commands::Single2TotalFq, "5"), 8},
        // Particles 0 and 1 coincide and exert nothing on each other.
        ZeroCase{"CoincidingPair", Crystal(1e-8, 1e-8, 0), [](Calculator& k) { k.Pair(Commands::CalcFg, 0, 1); }, 0}),
    [](const ::testing::TestParamInfo<ZeroCase>& info) { return std::string(info.param.Name); });

// --- degenerate and extreme boxes -------------------------------------------------------

struct BoxCase {
    const char* Name;
    TUnitCell Cell;
    // True keeps the built lattice and computes electric totals on it; false frees the lattice so
    // the picture draws only the template box.
    bool Lattice;
    // The expected text of the third edge label, formatted from the box being drawn.
    const char* LabelC;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.Name; }

class DegenerateBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DegenerateBox, DrawsFiniteAndApartUnlessAnEdgeIsZero)
{
    const BoxCase& c = GetParam();
    Calculator k(c.Cell);
    // With no lattice, the picture must show dashed edges, no particles and a non-empty note.
    if (!c.Lattice)
        k.Nodes.FreeCells();
    else
        Commands::CalcTotalAllFq(k.Context);
    for (const TViewAngles& view : {TViewAngles(), Front, Top}) {
        const TCrystalPicture p = k.Picture(view);
        // Extreme or zero edges must still give a finite, ordered extent for the picture.
        EXPECT_TRUE(Finite(p.Min) && Finite(p.Max));
        EXPECT_LE(p.Min.X, p.Max.X);
        EXPECT_LE(p.Min.Y, p.Max.Y);
        // A box always has 12 edges, even when an edge of zero length collapses it.
        ASSERT_EQ(p.Edges.size(), 12u);
        for (const TPictureEdge& e : p.Edges) {
            EXPECT_TRUE(Finite(e.From) && Finite(e.To));
            // Solid edges belong to a built lattice, and dashed ones to the bare template.
            EXPECT_EQ(e.Dashed, !c.Lattice);
        }
        for (const TPictureArrow& a : p.Arrows)
            EXPECT_TRUE(Finite(a.From) && Finite(a.To) && std::isfinite(a.Length));
        for (const TPictureLabel& l : p.Labels)
            EXPECT_TRUE(Finite(l.At) && Finite(l.Away));
        ASSERT_EQ(p.Labels.size(), 3u);
        EXPECT_EQ(p.Labels[2].Text, c.LabelC);
        EXPECT_EQ(p.Particles.size(), c.Lattice ? 8u : 0u);
        // A note appears exactly when there is no lattice to show.
        EXPECT_EQ(p.Note.empty(), c.Lattice);
    }
    // Seen at the default angle no two particles fall on one point, but those a zero edge puts
    // at one place (CoincidingParticles has those).
    if (c.Cell.A == 0 || c.Cell.B == 0 || c.Cell.C == 0)
        return;
    const TCrystalPicture p = k.Picture();
    // With every edge nonzero, the extent is strictly positive in both directions, even for 1e300
    // beside 5e-324.
    EXPECT_LT(p.Min.X, p.Max.X);
    EXPECT_LT(p.Min.Y, p.Max.Y);
    // Every pair of particles is at least 0.01 apart in picture units, which rules out points that
    // collapse after scaling.
    for (std::size_t i = 0; i < p.Particles.size(); ++i)
        for (std::size_t j = i + 1; j < p.Particles.size(); ++j)
            EXPECT_GT(std::hypot(p.Particles[i].At.X - p.Particles[j].At.X, p.Particles[i].At.Y - p.Particles[j].At.Y),
                      0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateBox,
    ::testing::Values(BoxCase{"ZeroEdge", Crystal(1e-8, 1e-8, 0), true, "c = 0 m"},
                      BoxCase{"AllEdgesZero", Crystal(0, 0, 0), true, "c = 0 m"},
                      BoxCase{"HugeAndTinyEdges", Crystal(1e300, 1e-300, 5e-324), true, "c = 4.94065645841247E-324 m"},
                      BoxCase{"LargestEdges", Crystal(1.7e308, 1.7e308, 1.7e308), true, "c = 1.7E308 m"},
                      BoxCase{"NegativeEdge", Crystal(1e-8, -2e-8, -1e-8), true, "c = -1E-8 m"},
                      BoxCase{"TemplateOnly", DefaultCrystal, false, "c = 1E-8 m"},
                      BoxCase{"TemplateWithZeroEdge", Crystal(0, 1e-8, 1e-8), false, "c = 1E-8 m"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.Name); });

TEST(CrystalPicture, InfiniteForcesKeepTheirDirectionAndOutgrowTheFiniteOnes)
{
    // HUGE_VAL is positive infinity where doubles follow IEEE 754.
    const double inf = HUGE_VAL;
    TComputedForces f;
    f.Scope = TForceScope::AllTotals;
    const auto v = [](double x, double y, double z) {
        T3DNum n;
        n.Set(x, y, z);
        return n;
    };
    // Particles 0 and 2 have infinite parts, 1 is finite, 3 has a NaN, and 4 is zero. Only 0 and 2
    // get arrows, so NaN and zero draw nothing and finite forces shrink to nothing beside infinite
    // ones.
    f.OnEach = {v(inf, -inf, 0), v(1, 2, 3), v(0, 0, -inf), v(std::nan(""), 1, 1), v(0, 0, 0)};
    TCellBox box;
    // The box is filled in directly, with no lattice built, so DrawCrystal sees only this box and
    // these forces.
    box.A = box.B = box.C = 1e-8;
    box.Lattice = true;
    const TCrystalPicture p = DrawCrystal(box, &f, Front);
    ASSERT_EQ(p.Arrows.size(), 2u);
    EXPECT_EQ(p.Arrows[0].Particle, 0);
    EXPECT_EQ(p.Arrows[1].Particle, 2);
    EXPECT_REL(p.Arrows[0].Length, CrystalPicture::MaxArrow);
    // Infinite components count as unit ones: (inf, -inf, 0) has length sqrt 2 and (0, 0, -inf)
    // has length 1, so the second arrow is MaxArrow / sqrt 2.
    EXPECT_REL(p.Arrows[1].Length, CrystalPicture::MaxArrow / std::sqrt(2.0));
    // In Front view x points right, so the first arrow goes right and the -inf z arrow goes down.
    EXPECT_GT(Direction(p.Arrows[0]).X, 0);
    EXPECT_LT(Direction(p.Arrows[1]).Y, 0);
    // The infinite largest force prints as INF in the caption.
    EXPECT_EQ(p.LargestText, "最大力：INF N");
}

TEST(CrystalPicture, EdgeLabelsNameTheLatticeEdgesAndSitOutside)
{
    Calculator k(Slanted);
    const TCrystalPicture p = k.Picture();
    ASSERT_EQ(p.Labels.size(), 3u);
    EXPECT_EQ(p.Labels[0].Text, "a = 1E-8 m");
    EXPECT_EQ(p.Labels[1].Text, "b = 2E-8 m");
    EXPECT_EQ(p.Labels[2].Text, "c = 3E-8 m");
    for (const TPictureLabel& l : p.Labels)
        EXPECT_GT(l.At.X * l.Away.X + l.At.Y * l.Away.Y, 0) << l.Text;
    // The lattice keeps the edges it was built with while the template changes.
    k.CrystalCell.A = 5;
    EXPECT_EQ(k.Picture().Labels[0].Text, "a = 1E-8 m");
    k.Nodes.FreeCells();
    // Once the lattice is freed, the template's new edge shows in the label.
    EXPECT_EQ(k.Picture().Labels[0].Text, "a = 5 m");
}

TEST(CrystalPicture, TurnWrapsAndTiltStops)
{
    TViewAngles view = View(240, 25);
    // Turn: 240 + 200 = 440 wraps to 80. Tilt: 25 + 80 = 105 stops at 90.
    view.Rotate(200, 80);
    EXPECT_DOUBLE_EQ(view.Turn, 80);
    EXPECT_DOUBLE_EQ(view.Tilt, 90);
    // Turn: 80 - 100 = -20 wraps to 340. Tilt: 90 - 400 stops at -90.
    view.Rotate(-100, -400);
    EXPECT_DOUBLE_EQ(view.Turn, 340);
    EXPECT_DOUBLE_EQ(view.Tilt, -90);
    // NaN steps leave both angles as they were.
    view.Rotate(std::nan(""), std::nan(""));
    EXPECT_DOUBLE_EQ(view.Turn, 340);
    EXPECT_DOUBLE_EQ(view.Tilt, -90);
}

// --- what the commands tell -----------------------------------------------------------

struct TellCase {
    const char* Name;
    std::function<void(Calculator&)> Run;
    // Whether the command sends one report; when false, the remaining fields are not checked.
    bool Told;
    TForceScope Scope;
    TForceFamily Family;
    // Expected indices, where -1 means the scope has no such particle.
    int Index1, Index2;
};

void PrintTo(const TellCase& c, std::ostream* os) { *os << c.Name; }

class CommandsTell : public ::testing::TestWithParam<TellCase> {};

TEST_P(CommandsTell, WhatTheyReported)
{
    const TellCase& c = GetParam();
    Calculator k(Slanted);
    k.Setup.AutoClear = true;
    c.Run(k);
    // Every case expects exactly one report or none, never more.
    ASSERT_EQ(k.Observer.Told.size(), c.Told ? 1u : 0u);
    if (!c.Told)
        return;
    const TComputedForces& f = k.Observer.Told[0];
    EXPECT_EQ(f.Scope, c.Scope);
    EXPECT_EQ(f.Family, c.Family);
    EXPECT_EQ(f.Index1, c.Index1);
    EXPECT_EQ(f.Index2, c.Index2);
    const bool electric = c.Family == TForceFamily::Electric;
    const std::string s = electric ? "电磁力Fq" : "引力Fg";
    if (c.Scope == TForceScope::AllTotals) {
        // An all-totals report copies the lattice's totals array entry by entry, with exact
        // equality.
        const T3DValueNum* all = electric ? k.Nodes.FqAll.get() : k.Nodes.FgAll.get();
        ASSERT_EQ(f.OnEach.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(f.OnEach[i].X, all[i].X);
            EXPECT_EQ(f.OnEach[i].Y, all[i].Y);
            EXPECT_EQ(f.OnEach[i].Z, all[i].Z);
        }
        return;
    }
    // The report holds one vector: the pair force or the total; both print with 15 digits.
    const std::string log = k.Log.Text();
    EXPECT_EQ(FloatToStr(f.Net.X), FloatToStr(NumberAfter(log, "X轴的" + s + "x(N):")));
    EXPECT_EQ(FloatToStr(f.Net.Y), FloatToStr(NumberAfter(log, "Y轴的" + s + "y(N):")));
    EXPECT_EQ(FloatToStr(f.Net.Z), FloatToStr(NumberAfter(log, "Z轴的" + s + "z(N):")));
    if (c.Scope == TForceScope::ParticleTotal) {
        ASSERT_EQ(f.FromEach.size(), 8u);
        // A particle-total report carries the parts from the scratch array, one per particle,
        // including its own zero part.
        const T3DValueNum* parts = electric ? k.Nodes.FqTemp.get() : k.Nodes.FgTemp.get();
        T3DNum sum;
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(f.FromEach[i].X, parts[i].X);
            sum.Set(sum.X + f.FromEach[i].X, sum.Y + f.FromEach[i].Y, sum.Z + f.FromEach[i].Z);
        }
        // The total is the exact sum rounded once; the parts, each rounded, add up to it within their roundings.
        EXPECT_TRUE(NearRel(sum.X, f.Net.X, 1e-14));
        EXPECT_TRUE(NearRel(sum.Z, f.Net.Z, 1e-14));
    }
}

// Captures the pair command and both indices by value for later use in the table.
const auto PairOf = [](void (*command)(TCommandContext&), int i1, int i2) {
    return [=](Calculator& k) { k.Pair(command, i1, i2); };
};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandsTell,
    ::testing::Values(
        TellCase{"PairFq", PairOf(Commands::CalcFq, 2, 7), true, TForceScope::Pair, TForceFamily::Electric, 2, 7},
        TellCase{"PairFg", PairOf(Commands::CalcFg, 6, 1), true, TForceScope::Pair, TForceFamily::Gravity, 6, 1},
        TellCase{"PairIndexOutside", PairOf(Commands::CalcFq, 0, 8), false, {}, {}, -1, -1},
        TellCase{"PairCancelled", [](Calculator& k) { Commands::CalcFg(k.Context); }, false, {}, {}, -1, -1},
        TellCase{"TotalFq", TotalOn(Commands::Single2TotalFq, "4"), true, TForceScope::ParticleTotal,
                 TForceFamily::Electric, 4, -1},
        TellCase{"TotalFg", TotalOn(Commands::TotalFg, " 7 "), true, TForceScope::ParticleTotal,
                 TForceFamily::Gravity, 7, -1},
        TellCase{"TotalIndexTooLarge", TotalOn(Commands::Single2TotalFq, "8"), false, {}, {}, -1, -1},
        TellCase{"TotalIndexNegative", TotalOn(Commands::TotalFg, "-1"), false, {}, {}, -1, -1},
        TellCase{"TotalScratchArrayTooSmall",
                 [](Calculator& k) {
                     k.Nodes.InitFqTemp(3);
                     k.Total(Commands::Single2TotalFq, "0");
                 },
                 false, {}, {}, -1, -1},
        TellCase{"AllFq", AllTotals(Commands::CalcTotalAllFq), true, TForceScope::AllTotals, TForceFamily::Electric,
                 -1, -1},
        TellCase{"AllFg", AllTotals(Commands::ToTalAllFg), true, TForceScope::AllTotals, TForceFamily::Gravity, -1,
                 -1},
        TellCase{"AllFgWithoutScratchArray",
                 [](Calculator& k) {
                     // With the gravity scratch array freed, the all-totals gravity command
                     // reports nothing.
                     k.Nodes.FreeFgTemp();
                     Commands::ToTalAllFg(k.Context);
                 },
                 false, {}, {}, -1, -1},
        TellCase{"ListingIsNoCalculation", AllTotals(Commands::ShowSepFq), false, {}, {}, -1, -1}),
    [](const ::testing::TestParamInfo<TellCase>& info) { return std::string(info.param.Name); });


// --- particles that coincide ----------------------------------------------------------

struct CoincideCase {
    const char* Name;
    // Edges that are zero merge particles onto one place.
    TUnitCell Cell;
    // The numbers written, each with the particles at its place.
    std::vector<std::string> Numbers;
};

void PrintTo(const CoincideCase& c, std::ostream* os) { *os << c.Name; }

class CoincidingParticles : public ::testing::TestWithParam<CoincideCase> {};

// A zero edge puts its particles at one place, and they are drawn there with one number text;
// a tiny edge still keeps them apart.
TEST_P(CoincidingParticles, AreDrawnAtOnePlaceWithOneNumber)
{
    const CoincideCase& c = GetParam();
    Calculator k(c.Cell);
    // A particle total on 0 gives arrows that all start at particle 0, wherever the others fall.
    k.Total(Commands::Single2TotalFq, "0");
    for (const TViewAngles& view : {TViewAngles(), Front, View(45, 60)}) {
        const TCrystalPicture p = k.Picture(view);
        for (const TPictureParticle& particle : p.Particles) {
            // Only the particle that writes a place's text has a Number; the others at that place
            // have an empty one.
            if (particle.Number.empty())
                continue;
            // Every particle named is at the place of the one that writes the text, and no other.
            for (const TPictureParticle& other : p.Particles) {
                // Wrapping both sides in commas stops a short index from matching the digits of a
                // longer one.
                const bool named = ("," + particle.Number + ",").find("," + std::to_string(other.Index) + ",")
                                   != std::string::npos;
                const bool samePlace = std::fabs(other.At.X - particle.At.X) < 1e-9
                                       && std::fabs(other.At.Y - particle.At.Y) < 1e-9;
                EXPECT_EQ(named, samePlace) << particle.Number << " / " << other.Index;
            }
        }
    }
    std::vector<std::string> numbers;
    for (const TPictureParticle& particle : k.Picture().Particles)
        if (!particle.Number.empty())
            numbers.push_back(particle.Number);
    std::sort(numbers.begin(), numbers.end());
    // Sorted so that the order of depth in the drawing does not matter.
    EXPECT_EQ(numbers, c.Numbers);
    // The arrows of the total still start at particle 0.
    for (const TPictureArrow& a : k.Picture().Arrows)
        EXPECT_EQ(a.Particle, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoincidingParticles,
    ::testing::Values(
        CoincideCase{"Default", DefaultCrystal, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        CoincideCase{"ZeroA", Crystal(0, 1e-8, 1e-8), {"0,4", "1,5", "2,6", "3,7"}},
        CoincideCase{"ZeroB", Crystal(1e-8, 0, 2e-8), {"0,2", "1,3", "4,6", "5,7"}},
        CoincideCase{"ZeroAAndC", Crystal(0, 1e-8, 0), {"0,1,4,5", "2,3,6,7"}},
        CoincideCase{"AllZero", Crystal(0, 0, 0), {"0,1,2,3,4,5,6,7"}},
        CoincideCase{"TinyEdgeStaysApart", Crystal(1e-30, 1e-8, 1e-8), {"0", "1", "2", "3", "4", "5", "6", "7"}}),
    [](const ::testing::TestParamInfo<CoincideCase>& info) { return std::string(info.param.Name); });

// Forces belong to the lattice they were computed on: any value of it rebuilt differently drops them.
TEST(CellBox, DiffersWithAnyValueOfTheLattice)
{
    // Builds a cubic lattice from the cell and takes its box against the same cell.
    const auto boxOf = [](const TUnitCell& cell) {
        TCrystalNodes nodes;
        nodes.BuildCubicLattice(cell);
        return CellBoxOf(nodes, cell);
    };
    const TCellBox box = boxOf(Slanted);
    // Two builds from the same cell give equal boxes.
    EXPECT_EQ(box, boxOf(Slanted));
    // Changing the c edge, the M value, or only the sign of Q each gives a different box.
    for (const TUnitCell& other : {Crystal(1e-8, 2e-8, 4e-8, 2e-8, 3e-9), Crystal(1e-8, 2e-8, 3e-8, 5e-8, 3e-9),
                                   Crystal(1e-8, 2e-8, 3e-8, 2e-8, -3e-9)})
        EXPECT_NE(box, boxOf(other));
}

} // namespace

namespace {

// Gathers the three counts, lattice kind and charge pattern into one shape.
TLatticeShape PictureShape(std::int32_t na, std::int32_t nb, std::int32_t nc, TLatticeKind kind,
                           TChargePattern charges)
{
    TLatticeShape s;
    s.NA = na;
    s.NB = nb;
    s.NC = nc;
    s.Kind = kind;
    s.Charges = charges;
    return s;
}

struct ManyCase {
    const char* Name;
    TLatticeShape Shape;
    // Whether particles are expected to carry numbers.
    bool Numbered;
    // Whether particles are expected to carry a ±1 charge; false expects 0 for all of them.
    bool Coloured;
};

void PrintTo(const ManyCase& c, std::ostream* os) { *os << c.Name; }

class ManyParticles : public ::testing::TestWithParam<ManyCase> {};

// Every particle of a bigger lattice is drawn inside the lattice's box, by the sign of its charge
// where charges alternate, and numbered only while there are few.
TEST_P(ManyParticles, EveryParticleDrawn)
{
    const ManyCase& c = GetParam();
    TCrystalNodes nodes;
    // BuildLattice returns 0 when it succeeds.
    ASSERT_EQ(nodes.BuildLattice(TUnitCell(), c.Shape), 0);
    const TCellBox box = CellBoxOf(nodes, TUnitCell());
    ASSERT_TRUE(box.Lattice);
    // No forces are passed, so only particles, edges and labels are drawn.
    const TCrystalPicture p = DrawCrystal(box, nullptr, TViewAngles());
    ASSERT_EQ(p.Particles.size(), static_cast<std::size_t>(nodes.CellCount));
    std::vector<bool> seen(p.Particles.size());
    int positive = 0, negative = 0;
    for (const TPictureParticle& particle : p.Particles) {
        // at() throws on an index out of range; with the size and the final count checked, each
        // index appears exactly once.
        seen.at(static_cast<std::size_t>(particle.Index)) = true;
        EXPECT_EQ(particle.Numbered, c.Numbered);
        if (c.Coloured) {
            // signbit also sends a Q of -0 to -1.
            EXPECT_EQ(particle.Charge, std::signbit(nodes.Cells[particle.Index].Q) ? -1 : 1);
        } else {
            EXPECT_EQ(particle.Charge, 0);
        }
        positive += particle.Charge > 0;
        negative += particle.Charge < 0;
        // Every particle lies inside the picture's extent, allowing 1e-12 for rounding.
        EXPECT_GE(particle.At.X, p.Min.X - 1e-12);
        EXPECT_LE(particle.At.X, p.Max.X + 1e-12);
        EXPECT_GE(particle.At.Y, p.Min.Y - 1e-12);
        EXPECT_LE(particle.At.Y, p.Max.Y + 1e-12);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), nodes.CellCount);
    // Coloured cases must show both signs, not just nonzero values.
    EXPECT_EQ(positive > 0 && negative > 0, c.Coloured);
    // Far ones first.
    for (std::size_t i = 1; i < p.Particles.size(); ++i)
        EXPECT_GE(p.Particles[i - 1].Depth, p.Particles[i].Depth);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManyParticles,
    ::testing::Values(
        ManyCase{"RockSaltTwoCubed", PictureShape(2, 2, 2, TLatticeKind::Simple, TChargePattern::Alternating), true,
                 true},
        ManyCase{"CaesiumChloride", PictureShape(2, 1, 1, TLatticeKind::BodyCentred, TChargePattern::Alternating),
                 true, true},
        ManyCase{"FaceCentredSame", PictureShape(1, 1, 1, TLatticeKind::FaceCentred, TChargePattern::Same), true,
                 false},
        ManyCase{"SixtyFour", PictureShape(3, 3, 3, TLatticeKind::Simple, TChargePattern::Same), true, false},
        ManyCase{"SixtyFiveAndMore", PictureShape(4, 3, 3, TLatticeKind::Simple, TChargePattern::Alternating), false,
                 true}),
    [](const ::testing::TestParamInfo<ManyCase>& info) { return std::string(info.param.Name); });

// The arrows of the totals on every particle of a bigger lattice start at their particles.
TEST(ManyParticlesPicture, ArrowsOnEveryParticle)
{
    TCrystalNodes nodes;
    TUnitCell templ;
    nodes.BuildLattice(templ, PictureShape(2, 1, 1, TLatticeKind::Simple, TChargePattern::Alternating));
    nodes.InitFqTemp(nodes.CellCount);
    // CalcAllFq returns 12 for this lattice, and the test expects 12 arrows.
    ASSERT_EQ(nodes.CalcAllFq(), 12);
    TComputedForces f;
    f.Scope = TForceScope::AllTotals;
    // The totals are copied out of the lattice into the report, so the picture reads only the
    // report.
    f.OnEach.assign(nodes.FqAll.get(), nodes.FqAll.get() + nodes.CellCount);
    const TCrystalPicture p = DrawCrystal(CellBoxOf(nodes, templ), &f, TViewAngles());
    EXPECT_EQ(p.Arrows.size(), 12u);
    for (const TPictureArrow& a : p.Arrows) {
        const auto particle = std::find_if(p.Particles.begin(), p.Particles.end(),
                                           [&](const TPictureParticle& q) { return q.Index == a.Particle; });
        ASSERT_NE(particle, p.Particles.end());
        // Each arrow starts at the drawn place of the particle it belongs to.
        EXPECT_DOUBLE_EQ(a.From.X, particle->At.X);
        EXPECT_DOUBLE_EQ(a.From.Y, particle->At.Y);
    }
}

// A turning view keeps one scene and draws it at each angle: the same picture as drawing afresh,
// and the places of the particles it draws by themselves are the picture's places, in index order.
TEST(ManyParticlesPicture, SceneDrawsWhatDrawingAfreshDraws)
{
    TCrystalNodes nodes;
    TUnitCell templ;
    nodes.BuildLattice(templ, PictureShape(13, 12, 12, TLatticeKind::BodyCentred, TChargePattern::Alternating));
    // Larger than MostSorted, so the picture keeps particles in index order instead of sorting
    // them by depth.
    ASSERT_GT(nodes.CellCount, CrystalPicture::MostSorted);
    TComputedForces f;
    f.Scope = TForceScope::AllTotals;
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        T3DNum v;
        // Deterministic, varied forces; the z part is 0 whenever i is a multiple of 7.
        v.Set(std::sin(i * 1.3), std::cos(i * 0.7), std::sin(i * 0.11) * (i % 7));
        f.OnEach.push_back(v);
    }
    const TCellBox box = CellBoxOf(nodes, templ);
    // The scene is built once and drawn at each angle, while fresh is rebuilt each frame.
    const TCrystalScene scene(box, &f);
    TViewAngles view;
    std::vector<TPoint2> places;
    for (int frame = 0; frame < 4; ++frame) {
        // Rotates before drawing, so the four frames use four different angles.
        view.Rotate(37, -11);
        const TCrystalPicture fresh = DrawCrystal(box, &f, view);
        // Passing false leaves out the particles, which ProjectParticles supplies separately.
        const TCrystalPicture bare = scene.Draw(view, false);
        EXPECT_TRUE(bare.Particles.empty());
        // Arrows are capped at MostArrows, and both paths keep the same ones in the same order.
        ASSERT_EQ(bare.Arrows.size(), CrystalPicture::MostArrows);
        ASSERT_EQ(bare.Arrows.size(), fresh.Arrows.size());
        for (std::size_t i = 0; i < bare.Arrows.size(); ++i) {
            EXPECT_EQ(bare.Arrows[i].Particle, fresh.Arrows[i].Particle);
            EXPECT_EQ(bare.Arrows[i].To.X, fresh.Arrows[i].To.X);
            EXPECT_EQ(bare.Arrows[i].To.Y, fresh.Arrows[i].To.Y);
        }
        EXPECT_EQ(bare.LargestText, fresh.LargestText);
        EXPECT_EQ(bare.Min.X, fresh.Min.X);
        EXPECT_EQ(bare.Max.Y, fresh.Max.Y);
        // Fills places with one projected point per particle in index order, matching fresh
        // particle by particle.
        scene.ProjectParticles(view, places);
        ASSERT_EQ(places.size(), fresh.Particles.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            ASSERT_EQ(fresh.Particles[i].Index, static_cast<std::int32_t>(i));
            EXPECT_EQ(places[i].X, fresh.Particles[i].At.X);
            EXPECT_EQ(places[i].Y, fresh.Particles[i].At.Y);
            EXPECT_EQ(scene.Charge(i), fresh.Particles[i].Charge);
        }
    }
    // No pair was computed, so the scene highlights no particle.
    EXPECT_EQ(scene.Highlighted(), -1);
}

} // namespace
