/*
 * Tests the per-particle and all-particle force totals of TCrystalNodes and the commands that run
 * them, using the eight-corner lattice that BuildCubicLattice makes from a default TUnitCell. Each
 * per-particle computation needs a built lattice and a scratch array (FqTemp or FgTemp) with at
 * least one entry per particle, sized first by InitFqTemp or InitFgTemp. It fills one entry per
 * other particle, and SumFqTemp/SumFgTemp add those entries into the total that the commands
 * print. Every command call takes the next queued input answer and records the prompt it showed,
 * so answers must be queued before each call. Expected numbers come from closed forms built on
 * CoulombK, GravityEdge and NetPerAxis, never from the code under test.
 */
#include "commands/UScriptedSession.h"
#include "lattice/Ucrystalnodes.h"
#include "text/UException.h"
#include "commands/UServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

// The whole log after an out-of-range index, one CR LF per line; also what a command logs before
// any lattice exists, since index 0 is then already past the zero particles.
const std::string IndexTooLarge = "当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n";
// Logged alone for an index the range check lets through but the computation rejects (such as -1),
// and followed by Short's line when the scratch array is too small.
const std::string FqFailed = "不能正常计算当前元胞和其他元胞之间的电磁力！\r\n请检查计算数据！\r\n";
const std::string FgFailed = "不能正常计算当前元胞和其他元胞之间的引力！\r\n请检查计算数据！\r\n";
// The line that says why, after either notice, when the scratch array is shorter than the lattice.
std::string Short(int entries, int particles)
{
    // Short(5, 8) names both counts and ends with CR LF, so it can be appended directly after
    // FqFailed or FgFailed to form the full log text.
    return "暂存数组的单元数(" + std::to_string(entries) + ")少于晶格的粒子数(" + std::to_string(particles) +
           ")，请先初始化暂存数组！\r\n";
}

// Per axis on every corner of the default crystal, over the edge force: one edge
// neighbour, two face diagonals at 45° with half the force, the body diagonal with a
// third over √3.
const double NetPerAxis = 1 + 1 / std::sqrt(2.0) + 1 / (3 * std::sqrt(3.0));

// The per-particle totals through their commands, which ask for the index.
struct ScratchTotals : ::testing::Test {
    TScriptedSession Session;
    // References into the session, so the tests size and read the same lattice that the commands
    // work on.
    TCrystalNodes& Nodes = Session.Nodes;
    TScriptedInputBox& Input = Session.InputBox;

    void Build() { Nodes.BuildCubicLattice(TUnitCell()); }
    // std::nullopt plays a cancelled input box; CancelMeansParticleZero shows the commands then
    // use particle 0.
    void Answer(std::optional<std::string> text) { Input.Answers.push_back(std::move(text)); }
    // The report the command appended (AutoClear is on), without the line break Add puts after it.
    std::string Reported(void (*command)(TCommandContext&))
    {
        command(Session.Context);
        const std::string log = Session.Log.Text();
        // Cuts only the final CR LF that Add writes, so the result compares equal to the constants
        // above, which keep their own inner line breaks.
        return log.substr(0, log.size() - 2);
    }
    std::string CellTotalFqText() { return Reported(Commands::Single2TotalFq); }
    std::string CellTotalFgText() { return Reported(Commands::TotalFg); }
};

// Exact equality on all four fields, Value included, since a cleared or untouched entry must hold
// zeros and not merely small numbers.
void ExpectZero(const T3DValueNum& v)
{
    EXPECT_EQ(v.X, 0.0);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.Z, 0.0);
    EXPECT_EQ(v.Value, 0.0);
}

// --- sizing ------------------------------------------------------------------------

struct InitCase {
    std::int32_t Count;
    // Expected return of the init call: the count itself on success, a negative code on refusal.
    std::int32_t Status;
};

// Lets gtest show a failing case by its count instead of by raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.Count; }

class ScratchSize : public ::testing::TestWithParam<InitCase> {};

TEST_P(ScratchSize, BothFamiliesRefuseOrReplace)
{
    const InitCase& c = GetParam();
    using Init = std::int32_t (TCrystalNodes::*)(std::int32_t);
    // Member pointers let one loop body check the electric and the gravity family alike.
    for (auto [init, array, count] :
         {std::tuple{Init(&TCrystalNodes::InitFqTemp), &TCrystalNodes::FqTemp, &TCrystalNodes::FqTempCount},
          std::tuple{Init(&TCrystalNodes::InitFgTemp), &TCrystalNodes::FgTemp, &TCrystalNodes::FgTempCount}}) {
        TCrystalNodes nodes;
        // Starts from three entries with a marked entry 1, so a refusal that keeps the old array
        // can be told apart from a fresh allocation.
        ASSERT_EQ((nodes.*init)(3), 3);
        (nodes.*array)[1].Set(1, 2, 3, 4);
        const T3DValueNum* old = (nodes.*array).get();
        EXPECT_EQ((nodes.*init)(c.Count), c.Status);
        if (c.Status < 0) {
            // Refused: the old array and its contents stay.
            EXPECT_EQ((nodes.*array).get(), old);
            EXPECT_EQ(nodes.*count, 3);
            EXPECT_EQ((nodes.*array)[1].Value, 4.0);
        } else {
            EXPECT_EQ(nodes.*count, c.Count);
            for (int i = 0; i < c.Count; ++i)
                ExpectZero((nodes.*array)[i]);
        }
    }
}

// Counts of zero or below give -2 and counts above 100000 give -3; 1, 8 and exactly 100000 are
// accepted and return the count.
INSTANTIATE_TEST_SUITE_P(Table, ScratchSize,
                         ::testing::Values(InitCase{0, -2}, InitCase{-5, -2}, InitCase{100001, -3},
                                           InitCase{INT32_MAX, -3}, InitCase{1, 1}, InitCase{8, 8},
                                           InitCase{100000, 100000}));

TEST(ScratchEntry, ClearEntry)
{
    T3DValueNum e;
    e.Set(1, 2, 3, 4);
    // Clearing a valid entry returns 0 and zeroes all four fields; a null pointer returns -1.
    EXPECT_EQ(TCrystalNodes::ClearEntry(&e), 0);
    ExpectZero(e);
    EXPECT_EQ(TCrystalNodes::ClearEntry(nullptr), -1);
}

// --- the electric per-particle computation -----------------------------------------

struct StatusCase {
    const char* Name;
    std::function<void(TCrystalNodes&)> Prepare;
    std::int32_t Index;
    std::int32_t Status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.Name; }

class CellFqStatus : public ::testing::TestWithParam<StatusCase> {};

// Each case fails exactly one precondition, so the status tells which check fired.
TEST_P(CellFqStatus, ChecksInOrder)
{
    const StatusCase& c = GetParam();
    TCrystalNodes nodes;
    c.Prepare(nodes);
    EXPECT_EQ(nodes.CalcCellFq(c.Index), c.Status);
}

const auto Built = [](TCrystalNodes& n) { n.BuildCubicLattice(TUnitCell()); };

// Codes: -1 never sized, -3 a count with no array, -5 no lattice, -2 an index of 8 or more, -4
// particles gone, -6 a negative index, -7 scratch shorter than the lattice; success returns the
// scratch count (8 or 10), not the particle count.
INSTANTIATE_TEST_SUITE_P(
    Table, CellFqStatus,
    ::testing::Values(
        StatusCase{"NeverSized", Built, 0, -1},
        StatusCase{"CountWithoutArray", [](TCrystalNodes& n) { Built(n); n.FqTempCount = 8; }, 0, -3},
        StatusCase{"NoLattice", [](TCrystalNodes& n) { n.InitFqTemp(8); }, 0, -5},
        StatusCase{"IndexEight", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(8); }, 8, -2},
        StatusCase{"ParticlesMissing", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(8); n.Cells.reset(); }, 0, -4},
        StatusCase{"NegativeIndex", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(8); }, -1, -6},
        StatusCase{"ScratchSmallerThanLattice", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(5); }, 0, -7},
        StatusCase{"Sized8", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(8); }, 3, 8},
        StatusCase{"Sized10", [](TCrystalNodes& n) { Built(n); n.InitFqTemp(10); }, 7, 10}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.Name); });

TEST_F(ScratchTotals, CellTotalFqForParticleZero)
{
    Build();
    Nodes.InitFqTemp(8);
    Answer("0");
    const std::string text = CellTotalFqText();
    ASSERT_EQ(Input.Asked.size(), 1u);
    EXPECT_EQ(Input.Asked[0].Caption, "系统提示");
    EXPECT_EQ(Input.Asked[0].Prompt, "输入待计算的元胞序号：");
    EXPECT_EQ(Input.Asked[0].DefaultText, "0");

    // The particle's own entry is skipped and stays zero, while each of the other seven gets a
    // nonzero force.
    ExpectZero(Nodes.FqTemp[0]); // the particle on itself
    for (int i = 1; i < 8; ++i)
        EXPECT_GT(Nodes.FqTemp[i].Value, 0) << i;
    // Particle 4 sits one edge along +X; a like charge pushes particle 0 along -X with the full
    // edge force.
    EXPECT_REL(Nodes.FqTemp[4].X, -CoulombK);

    const std::string heading = "\r\n当前计算元胞序号:0\r\n";
    ASSERT_EQ(text.substr(0, heading.size()), heading);
    // The report is the heading plus the text of the sum over all eight scratch entries, so the
    // command prints exactly SumFqTemp's result.
    EXPECT_EQ(text, heading + Nodes.SumFqTemp(8).FqTotalText());
    // All seven like charges push corner 0 outward, so each component is minus the edge force
    // times NetPerAxis, and the magnitude is √3 times that.
    const double perAxis = CoulombK * NetPerAxis;
    EXPECT_REL(NumberAfter(text, "X轴的电磁力Fqx(N):"), -perAxis);
    EXPECT_REL(NumberAfter(text, "Y轴的电磁力Fqy(N):"), -perAxis);
    EXPECT_REL(NumberAfter(text, "Z轴的电磁力Fqz(N):"), -perAxis);
    EXPECT_REL(NumberAfter(text, "电磁力的总值Fq(N):"), std::sqrt(3.0) * perAxis);
}

TEST_F(ScratchTotals, CancelMeansParticleZero)
{
    Build();
    Nodes.InitFqTemp(8);
    Nodes.InitFgTemp(8);
    Answer(std::nullopt);
    Answer(std::nullopt);
    // Both cancelled prompts fall back to particle 0; only two prompts are shown in all.
    EXPECT_EQ(CellTotalFqText().rfind("\r\n当前计算元胞序号:0\r\nX轴的电磁力", 0), 0u);
    EXPECT_EQ(CellTotalFgText().rfind("\r\n当前计算元胞序号:0\r\nX轴的引力", 0), 0u);
    EXPECT_EQ(Input.Asked.size(), 2u);
}

TEST_F(ScratchTotals, IndexOutOfRangeAndBadText)
{
    Answer("0");
    Answer("0");
    EXPECT_EQ(CellTotalFqText(), IndexTooLarge); // nothing built yet
    EXPECT_EQ(CellTotalFgText(), IndexTooLarge);

    Build();
    Nodes.InitFqTemp(8);
    Nodes.InitFgTemp(8);
    Answer("8");
    Answer("8");
    // An answer of 8 equals the particle count and is refused before any computation, so the
    // scratch entries stay zero.
    EXPECT_EQ(CellTotalFqText(), IndexTooLarge);
    EXPECT_EQ(CellTotalFgText(), IndexTooLarge);
    ExpectZero(Nodes.FqTemp[1]); // nothing computed
    ExpectZero(Nodes.FgTemp[1]);

    Answer("-1");
    Answer("-1");
    // -1 gets past the upper bound but the computation fails, so only the notice is logged, with
    // no reason line.
    EXPECT_EQ(CellTotalFqText(), FqFailed);
    EXPECT_EQ(CellTotalFgText(), FgFailed);

    Answer("eins");
    // Text that is not a number makes the command throw EConvertError rather than log anything.
    try {
        CellTotalFqText();
        FAIL() << "accepted a word as an index";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'eins' is not a valid integer value");
    }
}

// A partial sum is no total, in either family: the notice, then why, with the counts.
TEST_F(ScratchTotals, ShortScratchArraysAreRefusedWithTheReason)
{
    Build();
    Answer("0");
    Answer("0");
    EXPECT_EQ(CellTotalFqText(), FqFailed + Short(0, 8)); // never sized
    EXPECT_EQ(CellTotalFgText(), FgFailed + Short(0, 8));
    Nodes.InitFqTemp(5);
    Nodes.InitFgTemp(7);
    Answer("0");
    // Index 3 is valid, yet the gravity total is still refused because seven entries are fewer
    // than eight particles.
    Answer("3");
    EXPECT_EQ(CellTotalFqText(), FqFailed + Short(5, 8));
    EXPECT_EQ(CellTotalFgText(), FgFailed + Short(7, 8));
    // A refused computation leaves every existing scratch entry untouched.
    for (int i = 0; i < 5; ++i)
        ExpectZero(Nodes.FqTemp[i]);
    for (int i = 0; i < 7; ++i)
        ExpectZero(Nodes.FgTemp[i]);
    // Gravity reports every failure as -1, where the electric call gives distinct codes.
    EXPECT_EQ(Nodes.CalcCellFg(0), -1);

    // The all-particle totals likewise, through their commands.
    Session.Log.Clear();
    Commands::CalcTotalAllFq(Session.Context);
    // The all-particle commands log the same notice and reason, plus the CR LF from Add.
    EXPECT_EQ(Session.Log.Text(), FqFailed + Short(5, 8) + "\r\n");
    Commands::ToTalAllFg(Session.Context);
    EXPECT_EQ(Session.Log.Text(), FgFailed + Short(7, 8) + "\r\n");
    // Six refused commands in all; the last recorded refusal is the reason line without its CR LF.
    EXPECT_EQ(Session.Refusals.size(), 6u);
    EXPECT_EQ(Session.Refusals.back(), Short(7, 8).substr(0, Short(7, 8).size() - 2));
}

TEST_F(ScratchTotals, LargerFqScratchKeepsExtraEntriesZero)
{
    Build();
    Nodes.InitFqTemp(10);
    Answer("0");
    const std::string text = CellTotalFqText();
    // Entries past the particle count are never written and add nothing to the total.
    ExpectZero(Nodes.FqTemp[8]);
    ExpectZero(Nodes.FqTemp[9]);
    EXPECT_REL(NumberAfter(text, "X轴的电磁力Fqx(N):"), -CoulombK * NetPerAxis);

    // The listing covers all ten entries, each opened by StarLine and its index, with entries 8
    // and 9 as zero totals.
    const std::string listing = Nodes.FqTempText();
    EXPECT_EQ(CountOf(listing, StarLine), 10u);
    EXPECT_EQ(CountOf(listing, "暂存电磁力元胞序号:"), 10u);
    const std::string tail = StarLine + "暂存电磁力元胞序号:9\r\n" + ZeroFqTotal;
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
    EXPECT_NE(listing.find(StarLine + "暂存电磁力元胞序号:4\r\n" + Nodes.FqTemp[4].FqTotalText()), std::string::npos);
}

TEST_F(ScratchTotals, SumsOfScratchEntries)
{
    Build();
    Nodes.InitFqTemp(8);
    // Counts of -1, 0 or 9 (past the eight entries) give a zero vector rather than a partial sum.
    ExpectZero(Nodes.SumFqTemp(3)); // fresh array
    Nodes.CalcCellFq(0);
    ExpectZero(Nodes.SumFqTemp(-1));
    ExpectZero(Nodes.SumFqTemp(9));
    ExpectZero(Nodes.SumFqTemp(0));
    // Entries 0..2: the particle itself, then 1 (along +Z) and 2 (along +Y).
    const T3DValueNum s = Nodes.SumFqTemp(3);
    EXPECT_EQ(s.X, 0.0);
    EXPECT_REL(s.Y, -CoulombK);
    EXPECT_REL(s.Z, -CoulombK);
    // Value is recomputed as the length of the summed vector: √2·k, not the 2·k that adding the
    // entries' Values would give.
    EXPECT_REL(s.Value, std::sqrt(2.0) * CoulombK); // the length, not a sum of values
    // With no scratch arrays at all, both sums return zero.
    TCrystalNodes fresh;
    ExpectZero(fresh.SumFqTemp(0));
    ExpectZero(fresh.SumFgTemp(1));
}

TEST(ScratchListing, EmptyBeforeSizingAndZeroEntriesAfter)
{
    // With no scratch, both listings are empty; after sizing, each entry is listed as a zero
    // total, under a heading that differs between the two families.
    TCrystalNodes nodes;
    EXPECT_EQ(nodes.FqTempText(), "");
    EXPECT_EQ(nodes.FgTempText(), "");
    nodes.InitFqTemp(3);
    nodes.InitFgTemp(2);
    std::string fq, fg;
    for (int i = 0; i < 3; ++i)
        fq += StarLine + "暂存电磁力元胞序号:" + std::to_string(i) + "\r\n" + ZeroFqTotal;
    for (int i = 0; i < 2; ++i)
        fg += StarLine + "暂存引力力元胞序号:" + std::to_string(i) + "\r\n" + ZeroFgTotal;
    EXPECT_EQ(nodes.FqTempText(), fq);
    EXPECT_EQ(nodes.FgTempText(), fg);
}

// --- the gravity per-particle computation ------------------------------------------

TEST_F(ScratchTotals, GravityNeverSizedFails)
{
    Build();
    // Never sized, a negative index and missing particles all give the same -1.
    EXPECT_EQ(Nodes.CalcCellFg(0), -1);
    EXPECT_EQ(Nodes.CalcCellFg(-1), -1);
    Nodes.InitFgTemp(8);
    EXPECT_EQ(Nodes.CalcCellFg(-1), -1);
    Nodes.Cells.reset();
    EXPECT_EQ(Nodes.CalcCellFg(0), -1); // no particles to read
}

TEST_F(ScratchTotals, GravityOnParticleZeroFromAllEight)
{
    Build();
    Nodes.InitFgTemp(8);
    // Success returns the scratch count, here equal to the particle count.
    EXPECT_EQ(Nodes.CalcCellFg(0), 8);
    Answer("0");
    const std::string text = CellTotalFgText();
    // Every axis alike: one edge neighbour, two face diagonals, the body diagonal, all pulling.
    EXPECT_EQ(text.rfind("\r\n当前计算元胞序号:0\r\n", 0), 0u);
    // Gravity attracts, so the components are positive where the electric ones are negative.
    EXPECT_REL(NumberAfter(text, "X轴的引力Fgx(N):"), GravityEdge * NetPerAxis);
    EXPECT_REL(NumberAfter(text, "Y轴的引力Fgy(N):"), GravityEdge * NetPerAxis);
    EXPECT_REL(NumberAfter(text, "Z轴的引力Fgz(N):"), GravityEdge * NetPerAxis);
}

TEST_F(ScratchTotals, GravityWithTenEntriesFillsEight)
{
    Build();
    Nodes.InitFgTemp(10);
    // Particle 7 is the corner opposite 0; its own entry and the two spare entries stay zero.
    EXPECT_EQ(Nodes.CalcCellFg(7), 8);
    ExpectZero(Nodes.FgTemp[7]);
    ExpectZero(Nodes.FgTemp[8]);
    ExpectZero(Nodes.FgTemp[9]);
    EXPECT_REL(Nodes.FgTemp[3].X, -GravityEdge); // particle 3 lies one edge from 7 along -X
}

// --- all-particle totals -----------------------------------------------------------

TEST(AllTotals, InitialisingResultArrays)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    // Refusals (-2 for a count of 0, -3 for fewer entries than particles) also free the previous
    // results; a larger count such as 9 is accepted.
    EXPECT_EQ(nodes.InitFqAll(8), 8);
    EXPECT_EQ(nodes.InitFqAll(0), -2);
    EXPECT_FALSE(nodes.FqAll); // the old results are gone also on refusal
    EXPECT_EQ(nodes.FqAllCount, 0);
    nodes.InitFqAll(8);
    EXPECT_EQ(nodes.InitFqAll(7), -3);
    EXPECT_FALSE(nodes.FqAll);
    EXPECT_EQ(nodes.InitFgAll(-1), -2);
    EXPECT_EQ(nodes.InitFgAll(7), -3);
    EXPECT_EQ(nodes.InitFgAll(9), 9);
    for (int i = 0; i < 9; ++i)
        ExpectZero(nodes.FgAll[i]);

    TCrystalNodes empty;
    // With no lattice, a count of 0 is accepted and gives an empty listing.
    EXPECT_EQ(empty.InitFgAll(0), 0); // an array with no entries
    EXPECT_EQ(empty.AllFgText(), "");
}

TEST(AllTotals, ElectricReportHeadsEveryParticle)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFqTemp(8);
    // The run returns the particle count, and the listing holds one headed total per particle.
    ASSERT_EQ(nodes.CalcAllFq(), 8);
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += StarLine + "计算电磁力元胞力总和的元胞序号:" + std::to_string(i) + "\r\n" + nodes.FqAll[i].FqTotalText();
    EXPECT_EQ(nodes.AllFqText(), expected);
    EXPECT_REL(NumberAfter(nodes.AllFqText(), "X轴的电磁力Fqx(N):"), -CoulombK * NetPerAxis);
    // The scratch array is left with the contributions on the last particle.
    const T3DValueNum fromZero = nodes.CalcPairFq(7, 0, 1.0);
    EXPECT_EQ(nodes.FqTemp[0].X, fromZero.X);
    EXPECT_EQ(nodes.FqTemp[0].Value, fromZero.Value);
    EXPECT_EQ(nodes.Epsr, 1.0);
}

TEST(AllTotals, ElectricWithoutScratchListsZeros)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    // Without scratch the run fails, yet the listing still shows eight zero totals.
    EXPECT_EQ(nodes.CalcAllFq(), -1);
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += StarLine + "计算电磁力元胞力总和的元胞序号:" + std::to_string(i) + "\r\n" + ZeroFqTotal;
    EXPECT_EQ(nodes.AllFqText(), expected);
}

TEST(AllTotals, GravityEntryIsTheScratchTotal)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFgTemp(5);
    // Five scratch entries for eight particles are refused outright.
    EXPECT_EQ(nodes.CalcAllFg(), -1); // five entries for eight particles
    nodes.InitFgTemp(8);
    ASSERT_EQ(nodes.CalcAllFg(), 8);
    ASSERT_EQ(nodes.FgAllCount, 8);
    EXPECT_REL(nodes.FgAll[0].X, GravityEdge * NetPerAxis);
    EXPECT_REL(nodes.FgAll[0].Y, GravityEdge * NetPerAxis);
    EXPECT_REL(nodes.FgAll[0].Z, GravityEdge * NetPerAxis);
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(nodes.FgAll[i].Value, 0) << i; // no silent zeros
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += StarLine + "计算引力元胞力总和的元胞序号:" + std::to_string(i) + "\r\n" + nodes.FgAll[i].FgTotalText();
    EXPECT_EQ(nodes.AllFgText(), expected);
}

TEST(AllTotals, GravityWithoutScratchFails)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    EXPECT_EQ(nodes.CalcAllFg(), -1);
}

TEST(AllTotals, NoLattice)
{
    TCrystalNodes nodes;
    // With nothing sized, the gravity listing returns an error text while the electric listing is
    // empty; with scratch but no lattice, the gravity run returns 0 for its zero particles.
    EXPECT_EQ(nodes.AllFgText(), "错误：未初始化引力总数的暂存数组！");
    EXPECT_EQ(nodes.AllFqText(), "");
    nodes.InitFqTemp(8);
    nodes.InitFgTemp(8);
    EXPECT_EQ(nodes.CalcAllFq(), -1);
    EXPECT_EQ(nodes.AllFqText(), "");
    EXPECT_EQ(nodes.CalcAllFg(), 0);
    EXPECT_EQ(nodes.AllFgText(), "");
}

} // namespace

// A long listing reports its progress and ends at its total.
TEST(ListingProgress, StepsUpToTheTotal)
{
    struct Recorder : TProgress {
        std::vector<std::pair<long long, long long>> Steps;
        void Step(long long done, long long total) override { Steps.emplace_back(done, total); }
    } recorder;
    TCrystalNodes nodes;
    nodes.InitFqTemp(3000);
    nodes.FqTempText(&recorder);
    // Steps come at the start, every 1024 entries, and at the total: 3000 entries give 0, 1024,
    // 2048 and 3000.
    const std::vector<std::pair<long long, long long>> expected = {{0, 3000}, {1024, 3000}, {2048, 3000}, {3000, 3000}};
    EXPECT_EQ(recorder.Steps, expected);

    // The command with a lattice of its own; the listing's progress goes to the same recorder.
    TScriptedSession session;
    session.Context.Progress = &recorder;
    session.Nodes.InitFgTemp(5);
    TCommandContext& c = session.Context;
    recorder.Steps.clear();
    // The command passes the context's progress on to its listing, which ends at (5, 5).
    Commands::ShowAllTempFg(c);
    EXPECT_EQ(recorder.Steps.back(), std::make_pair(5LL, 5LL));
}

// The command's progress covers making the listing and putting it into the log: it reaches its
// total only with the listing in the log.
TEST(ListingProgress, EndsWhenTheListingIsInTheLog)
{
    struct Recorder : TProgress {
        std::vector<long long> Done;
        void Step(long long done, long long total) override
        {
            EXPECT_EQ(total, 3000);
            Done.push_back(done);
        }
    } recorder;
    TScriptedSession session;
    session.Context.Progress = &recorder;
    session.Nodes.InitFqTemp(3000);
    Commands::ShowSepFq(session.Context);
    // Steps never go down, every one before the last stays below 3000, and the last reaches
    // exactly 3000.
    ASSERT_GE(recorder.Done.size(), 2u);
    EXPECT_TRUE(std::is_sorted(recorder.Done.begin(), recorder.Done.end()));
    EXPECT_EQ(recorder.Done.back(), 3000);
    EXPECT_LT(recorder.Done[recorder.Done.size() - 2], 3000);
    EXPECT_NE(session.Log.Text().find("暂存电磁力元胞序号:2999"), std::string::npos);
}
