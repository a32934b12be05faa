// Stopping a command's long work part-way leaves everything as it was before the command: the
// log, the particles, both scratch arrays and the results of the all-particle totals; the picture
// is told nothing. Work that ends runs exactly as without a background service.
#include "commands/UScriptedSession.h"
#include "lattice/UAllTotals.h"
#include "lattice/ULatticeUndo.h"
#include "lattice/UParallelRows.h"
#include "text/URecordFile.h"

#include "tests/TempDirTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Everything of the lattice a command could change, copied out value by value.
struct TLatticeState {
    std::int32_t CellCount = 0;
    std::vector<std::string> Cells;
    std::vector<std::vector<double>> FqTemp, FgTemp, FqAll, FgAll;
    int NA = 0, NB = 0, NC = 0;
    bool HasFqAll = false, HasFgAll = false;

    bool operator==(const TLatticeState& o) const
    {
        return CellCount == o.CellCount && Cells == o.Cells && FqTemp == o.FqTemp && FgTemp == o.FgTemp &&
               FqAll == o.FqAll && FgAll == o.FgAll && NA == o.NA && NB == o.NB && NC == o.NC &&
               HasFqAll == o.HasFqAll && HasFgAll == o.HasFgAll;
    }
};

std::vector<std::vector<double>> Entries(const T3DValueNum* e, std::int32_t n)
{
    std::vector<std::vector<double>> out;
    for (std::int32_t i = 0; e && i < n; ++i)
        out.push_back({e[i].X, e[i].Y, e[i].Z, e[i].Value});
    return out;
}

TLatticeState StateOf(const TCrystalNodes& nodes)
{
    TLatticeState s;
    s.CellCount = nodes.CellCount;
    for (std::int32_t i = 0; nodes.Cells && i < nodes.CellCount; ++i) {
        const TUnitCell& c = nodes.Cells[i];
        char text[256];
        std::snprintf(text, sizeof text, "%a %a %a %a %a", c.X, c.Y, c.Z, c.M, c.Q);
        s.Cells.push_back(c.Name + " " + text);
    }
    s.FqTemp = Entries(nodes.FqTemp.get(), nodes.FqTempCount);
    s.FgTemp = Entries(nodes.FgTemp.get(), nodes.FgTempCount);
    s.FqAll = Entries(nodes.FqAll.get(), nodes.FqAllCount);
    s.FgAll = Entries(nodes.FgAll.get(), nodes.FgAllCount);
    s.NA = nodes.Shape.NA, s.NB = nodes.Shape.NB, s.NC = nodes.Shape.NC;
    s.HasFqAll = nodes.FqAll != nullptr, s.HasFgAll = nodes.FgAll != nullptr;
    return s;
}

struct TPictureSpy : TForceObserver {
    int Told = 0;
    void ForcesComputed(const TComputedForces&) override { ++Told; }
};

// A rock-salt block of 9×9×9 cells (1000 ions) with results everywhere: both all-particle totals,
// and the scratch arrays holding the parts of particle 5. Long enough that its totals take many steps.
struct TBusySession : TScriptedSession {
    TInPlaceBackground Background;
    std::atomic<bool> Stop{false};
    TPictureSpy Picture;
    TResultTable Table;

    TBusySession()
    {
        Context.Background = &Background;
        Context.Table = &Table;
        Context.ForceObserver = &Picture;
        Background.Stop = &Stop;
        CrystalCell.A = CrystalCell.B = CrystalCell.C = 2.82e-10;
        CrystalCell.Q = 1.6e-19;
        LatticeShape.NA = LatticeShape.NB = LatticeShape.NC = 9;
        LatticeShape.Charges = TChargePattern::Alternating;
        EXPECT_EQ(Nodes.BuildLattice(CrystalCell, LatticeShape), 0);
        Nodes.InitFqTemp(1000);
        Nodes.InitFgTemp(1200);
        EXPECT_GE(Nodes.CalcAllFq(), 0);
        EXPECT_GE(Nodes.CalcAllFg(), 0);
        EXPECT_EQ(Nodes.CellTotalFq(5).Status, TCellTotal::Done);
        EXPECT_EQ(Nodes.CellTotalFg(5).Status, TCellTotal::Done);
        // A lattice command would now build another shape.
        LatticeShape.NA = 3;
        Setup.AutoClear = true;
        Log.SetText("之前的记录\r\n");
    }
};

struct TStopCase {
    const char* Name;
    std::function<void(TBusySession&)> Run;
    // Stopped part-way (at a step between the first and the last); otherwise before it begins.
    bool PartWay;
};

void PrintTo(const TStopCase& c, std::ostream* os) { *os << c.Name; }

const TStopCase StopCases[] = {
    {"lattice", [](TBusySession& s) { Commands::CalcSingleCrystalPosition(s.Context); }, false},
    {"all_fq", [](TBusySession& s) { Commands::CalcTotalAllFq(s.Context); }, true},
    {"all_fg", [](TBusySession& s) { Commands::ToTalAllFg(s.Context); }, true},
    {"list_fq", [](TBusySession& s) { Commands::ShowSepFq(s.Context); }, false},
    {"list_fg", [](TBusySession& s) { Commands::ShowAllTempFg(s.Context); }, false},
    {"total_energy", [](TBusySession& s) { Commands::CalcTotalEnergy(s.Context); }, true},
    {"total_fq", [](TBusySession& s) { s.InputBox.Answers.emplace_back("7"); Commands::Single2TotalFq(s.Context); },
     false},
    {"total_fg", [](TBusySession& s) { s.InputBox.Answers.emplace_back("7"); Commands::TotalFg(s.Context); },
     false},
    {"energy", [](TBusySession& s) { s.InputBox.Answers.emplace_back("7"); Commands::CalcCellEnergy(s.Context); },
     false},
    {"madelung", [](TBusySession& s) { Commands::CalcMadelung(s.Context); }, false},
    {"all_energy", [](TBusySession& s) { Commands::CalcAllEnergy(s.Context); }, true},
    {"madelung_series", [](TBusySession& s) { Commands::MadelungSeries(s.Context); }, true},
};

class StoppedCommand : public ::testing::TestWithParam<TStopCase> {};

TEST_P(StoppedCommand, LeavesLatticeLogAndPictureAsTheyWere)
{
    const TStopCase& c = GetParam();
    for (const bool partWay : {false, true}) {
        if (partWay && !c.PartWay)
            continue;
        TBusySession s;
        const TLatticeState before = StateOf(s.Nodes);
        bool stoppedPartWay = false;
        if (partWay) {
            // Stopped at the first step after some of the work was done (on a busy machine the
            // other core may have done all of it by then: the command has still not ended).
            s.Background.Told = [&](const std::string&, long long done, long long) {
                if (done > 0 && !s.Stop) {
                    stoppedPartWay = true;
                    s.Stop = true;
                }
            };
        } else {
            s.Stop = true;
        }
        c.Run(s);
        SCOPED_TRACE(partWay ? "part-way" : "before it began");
        EXPECT_FALSE(s.Background.Stopped.empty());
        EXPECT_TRUE(StateOf(s.Nodes) == before);
        EXPECT_EQ(s.Log.Text(), "之前的记录\r\n");
        EXPECT_EQ(s.Picture.Told, 0);
        EXPECT_TRUE(s.Table.Empty()); // no results table either
        EXPECT_EQ(stoppedPartWay, partWay);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedCommand, ::testing::ValuesIn(StopCases),
                         [](const ::testing::TestParamInfo<TStopCase>& info) { return info.param.Name; });

// The same commands run to their end through the background service write what they write without it.
TEST(BackgroundCommands, WriteTheSameBytesAsInPlace)
{
    for (const TStopCase& c : StopCases) {
        TBusySession through, plain;
        plain.Context.Background = nullptr;
        c.Run(through);
        c.Run(plain);
        EXPECT_EQ(through.Log.Text(), plain.Log.Text()) << c.Name;
        EXPECT_NE(through.Log.Text(), "之前的记录\r\n") << c.Name;
        EXPECT_TRUE(StateOf(through.Nodes) == StateOf(plain.Nodes)) << c.Name;
        EXPECT_EQ(through.Picture.Told, plain.Picture.Told) << c.Name;
        EXPECT_EQ(through.Table.Rows.size(), plain.Table.Rows.size()) << c.Name;
        EXPECT_EQ(through.Background.Ran.size(), 1u) << c.Name;
    }
}

// The lattice's own totals, stopped by their progress on the way (with the lattice kept aside as the
// commands keep it), and failing with an error of their own: the lattice is as before either way,
// and the error reaches the caller from whichever thread met it.
TEST(LatticeUndo, StoppedOrFailedTotalsLeaveTheLattice)
{
    TBusySession s;
    const TLatticeState before = StateOf(s.Nodes);
    struct TStopAt : TProgress {
        long long Calls = 0;
        void Step(long long done, long long) override
        {
            ++Calls;
            if (done > 0)
                throw EWorkCancelled();
        }
    } stop;
    for (const bool electric : {true, false}) {
        bool stopped = false;
        try {
            TLatticeUndo undo(s.Nodes);
            electric ? s.Nodes.CalcAllFq(&stop) : s.Nodes.CalcAllFg(&stop);
            undo.Keep();
        } catch (const EWorkCancelled&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(StateOf(s.Nodes) == before);
    }
    EXPECT_GT(stop.Calls, 0);

    // An error in one row, met on a helper thread or the calling one.
    std::atomic<int> rows{0};
    try {
        TLatticeUndo undo(s.Nodes, true);
        s.Nodes.BuildLattice(s.CrystalCell, s.LatticeShape);
        ForEachRow(4000, 1 << 12, [&](std::int32_t i) {
            ++rows;
            if (i == 3999)
                throw std::runtime_error("row 3999");
        });
        undo.Keep();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "row 3999");
    }
    EXPECT_GT(rows.load(), 0);
    EXPECT_TRUE(StateOf(s.Nodes) == before);
}

// A work's own error reaches the command's caller, as it would without the service.
TEST(BackgroundCommands, AnErrorOfTheWorkReachesTheCaller)
{
    TInPlaceBackground background;
    EXPECT_THROW(background.Run("出错", [](TProgress&) { throw std::runtime_error("broken"); }), std::runtime_error);
    EXPECT_TRUE(background.Stopped.empty());
}

class StoppedRecord : public TempDirTest {};

// A save stopped part-way leaves the old record byte for byte and no temporary file; an open stopped
// leaves the log as it was.
TEST_F(StoppedRecord, SaveKeepsTheOldFileAndOpenTheLog)
{
    TBusySession s;
    std::string big;
    while (big.size() < 3 * 1024 * 1024)
        big += "晶体粒子数:1000\r\n";
    s.Log.SetText(big);
    const std::string path = Path("record.txt");
    WriteFileAtomic(path, "旧文件");
    s.Background.Told = [&](const std::string&, long long done, long long total) {
        if (done > 0 && done < total)
            s.Stop = true;
    };
    Commands::Save(s.Context, path);
    EXPECT_EQ(s.Background.Stopped, "保存记录文件");
    EXPECT_EQ(Read(path), "旧文件");
    EXPECT_EQ(EntriesInDir(), 1u);

    s.Stop = false;
    s.Background.Told = nullptr;
    Commands::Save(s.Context, path);
    s.Log.SetText("之前的记录\r\n");
    s.Background.Told = [&](const std::string&, long long done, long long total) {
        if (done > 0 && done < total)
            s.Stop = true;
    };
    Commands::Open(s.Context, path);
    EXPECT_EQ(s.Background.Stopped, "打开记录文件");
    EXPECT_EQ(s.Log.Text(), "之前的记录\r\n");
    s.Stop = false;
    s.Background.Told = nullptr;
    Commands::Open(s.Context, path);
    EXPECT_EQ(s.Log.Text(), big);
}

} // namespace
