/*
 * Tests each command of the session by running it on a second command context whose log, input box
 * and three forms are spies: each spy appends an event string to one shared trace, then passes the
 * call on to the session's own scripted object. A test queues form answers (Accept, Indices) or
 * input-box answers first, then runs a Commands function on Traced. It then compares the trace,
 * the log text, the stored cell, the permittivity or the scratch-array counts. Table-driven cases
 * run as gtest parameterised suites, and PrintTo or the name lambdas give each case a readable
 * name.
 */
#include "commands/UScriptedSession.h"
#include "text/UException.h"
#include "text/UNumText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// The session's log, input box and forms as the commands see them, each writing to one
// shared trace first, so a test sees whether the log was cleared before or after a dialog.
// A clear notes how far the lattice had got: cells built and all-particle results present.
class SpyLines : public TLines {
public:
    // Holds only references, so the trace, the wrapped log and the nodes must outlive the spy;
    // Window keeps all three as members alive alongside it.
    SpyLines(Events& events, TLines& lines, const TCrystalNodes& nodes)
        : FEvents(events), FLines(lines), FNodes(nodes)
    {
    }
    void Clear() override
    {
        // The event is read before the clear is forwarded, so the counts show the lattice at that
        // moment: for example, 8 cells with all-particle electric totals and no gravity totals
        // give "Clear 8/8/0".
        FEvents.push_back("Clear " + std::to_string(FNodes.CellCount) + "/" + std::to_string(FNodes.FqAllCount) + "/" +
                          std::to_string(FNodes.FgAllCount));
        FLines.Clear();
    }
    void Add(const std::string& text) override
    {
        // Only the fact of an Add is traced, not its text, so expectations check the order and
        // number of writes; the written text is checked through the real log.
        FEvents.push_back("Add");
        FLines.Add(text);
    }
    // Text and SetText leave no event, so a test can seed and read the log without disturbing the
    // trace.
    std::string Text() const override { return FLines.Text(); }
    void SetText(const std::string& text) override { FLines.SetText(text); }

private:
    Events& FEvents;
    TLines& FLines;
    const TCrystalNodes& FNodes;
};

class SpyInputBox : public TInputBox {
public:
    SpyInputBox(Events& events, TInputBox& inputBox) : FEvents(events), FInputBox(inputBox) {}
    std::string Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText) override
    {
        // Traced before forwarding, so an Ask that comes before or after a Clear shows in that
        // order.
        FEvents.push_back("Ask");
        return FInputBox.Ask(caption, prompt, defaultText);
    }

private:
    Events& FEvents;
    TInputBox& FInputBox;
};

class SpyForm : public TForm {
public:
    SpyForm(Events& events, TForm& form, std::string name) : FEvents(events), FForm(form), FName(std::move(name)) {}
    // Reading, filling and hiding edits are forwarded untraced; only showing and refusing a field
    // become events.
    std::string Text(const std::string& edit) const override { return FForm.Text(edit); }
    void SetText(const std::string& edit, const std::string& text) override { FForm.SetText(edit, text); }
    void SetEditVisible(const std::string& edit, bool visible) override { FForm.SetEditVisible(edit, visible); }
    int ShowModal() override
    {
        // The form's name is part of the event, so one trace tells the three dialogs apart.
        FEvents.push_back("Show " + FName);
        return FForm.ShowModal();
    }
    void FieldRefused(const std::string& edit, const EConvertError& error) override
    {
        // Names the edit whose text did not convert; the scripted form keeps the refusal details
        // that tests read later.
        FEvents.push_back("Refused " + edit);
        FForm.FieldRefused(edit, error);
    }

private:
    Events& FEvents;
    TForm& FForm;
    std::string FName;
};

// The command-line session, its commands traced.
struct Window : TScriptedSession {
    // Declared before the spies so the vector already exists when they take a reference to it.
    Events Trace;
    SpyLines TracedLog{Trace, Log, Nodes};
    SpyInputBox TracedInputBox{Trace, InputBox};
    SpyForm TracedSetupCrystal{Trace, FrmSetupCrystal, "SetupCrystal"};
    SpyForm TracedSetItem{Trace, FrmSetItem, "SetItem"};
    SpyForm TracedSet2CellIndex{Trace, FrmSet2CellIndex, "Set2CellIndex"};
    // The setup, cell, nodes, permittivity and message box are the session's own, so effects of a
    // traced command show on the plain members (Log, Nodes, Epsr); message boxes leave no trace
    // event.
    TCommandContext Traced{Setup,      CrystalCell,        Nodes,         Epsr,
                           TracedLog,  TracedInputBox,     MessageBox,    TracedSetupCrystal,
                           TracedSetItem, TracedSet2CellIndex};

    Window()
    {
        // What the two-cell dialog shows the first time.
        FrmSet2CellIndex.Texts = {{"EditIndex1", "0"}, {"EditIndex2", "1"}, {"EditEpsr", "1.0"}};
    }
    void Accept(TScriptedForm& form, std::vector<std::pair<std::string, std::string>> typed = {})
    {
        // Queues one mrYes answer with the given edits typed; an empty list accepts whatever the
        // form already holds.
        form.Answers.push_back({mrYes, std::move(typed)});
    }
    void Indices(const std::string& i1, const std::string& i2, const std::string& epsr = "1.0")
    {
        // Types all three edits, so a test always sets both indices and the permittivity, which
        // defaults to "1.0".
        Accept(FrmSet2CellIndex, {{"EditIndex1", i1}, {"EditIndex2", i2}, {"EditEpsr", epsr}});
    }
};

// --- AutoClear ---------------------------------------------------------------------

struct ClearCase {
    const char* Name;
    std::function<void(Window&)> Prepare;
    std::function<void(TCommandContext&)> Run;
    // Events as traced with AutoClear on; the test drops the Clear entries itself for the off
    // case, so one list serves both.
    Events Expected; // with AutoClear on
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.Name; }

// The traces below show 8 cells after this, so valid particle indices are 0 to 7.
const auto Lattice = [](Window& w) { w.Nodes.BuildCubicLattice(TUnitCell()); };
const auto Sized = [](Window& w) {
    w.Nodes.BuildCubicLattice(TUnitCell());
    // Both scratch arrays get 8 entries, one per particle, which the per-particle and all-particle
    // commands need in order to report rather than refuse.
    w.Nodes.InitFqTemp(8);
    w.Nodes.InitFgTemp(8);
};

// The position of "Clear" matters: pair commands show their dialog first and clear only once it is
// accepted, while the probe clears before its dialog, so even a cancelled probe clears; sizing and
// set-up never clear.
const ClearCase ClearCases[] = {
    {"Count", [](Window& w) { w.Accept(w.FrmSetupCrystal); }, Commands::Count, {"Show SetupCrystal"}},
    // Cleared once the lattice is built and listed: a lattice command stopped on the way clears nothing.
    {"Lattice", [](Window&) {}, Commands::CalcSingleCrystalPosition, {"Clear 8/0/0", "Add"}},
    {"ProbeAccepted", [](Window& w) { w.Accept(w.FrmSetItem); }, Commands::CalcG,
     {"Clear 0/0/0", "Show SetItem", "Add", "Add", "Add"}},
    {"ProbeCancelled", [](Window&) {}, Commands::CalcG, {"Clear 0/0/0", "Show SetItem"}},
    {"PairFq", [](Window& w) { Lattice(w); w.Indices("0", "7"); }, Commands::CalcFq,
     {"Show Set2CellIndex", "Clear 8/0/0", "Add", "Add", "Add"}},
    {"PairFg", [](Window& w) { Lattice(w); w.Indices("0", "7"); }, Commands::CalcFg,
     {"Show Set2CellIndex", "Clear 8/0/0", "Add", "Add", "Add"}},
    {"PairCancelled", Lattice, Commands::CalcFq, {"Show Set2CellIndex"}},
    {"InitFqCount", Lattice, Commands::InitFqCount, {"Ask"}},
    {"InitTempGravCount", Lattice, Commands::InitTempGravCount, {"Ask"}},
    {"Single2TotalFq", Sized, Commands::Single2TotalFq, {"Ask", "Clear 8/0/0", "Add"}},
    {"CalcTotalAllFq", Sized, Commands::CalcTotalAllFq, {"Clear 8/8/0", "Add"}},
    {"ShowSepFq", Sized, Commands::ShowSepFq, {"Clear 8/0/0", "Add"}},
    {"TotalFg", Sized, Commands::TotalFg, {"Ask", "Clear 8/0/0", "Add"}},
    {"ToTalAllFg", Sized, Commands::ToTalAllFg, {"Clear 8/0/8", "Add"}},
    {"ShowAllTempFg", Sized, Commands::ShowAllTempFg, {"Clear 8/0/0", "Add"}},
};

class AutoClear : public ::testing::TestWithParam<std::tuple<ClearCase, bool>> {};

TEST_P(AutoClear, ClearsAtItsPlaceOrNever)
{
    const auto& [c, autoClear] = GetParam();
    Window w;
    w.Setup.AutoClear = autoClear;
    c.Prepare(w);
    // Seeded after Prepare and through Log directly, so no event is traced and the old text can be
    // checked as a prefix later.
    w.Log.SetText("旧记录\r\n");
    c.Run(w.Traced);

    Events expected;
    bool clears = false;
    for (const std::string& e : c.Expected) {
        // rfind at position 0 is a prefix test. With AutoClear off, a Clear entry is removed but
        // still counts as a place where a clear would be, e.g. ProbeCancelled off expects only
        // {"Show SetItem"}.
        if (e.rfind("Clear", 0) == 0) {
            clears = true;
            if (!autoClear)
                continue;
        }
        expected.push_back(e);
    }
    EXPECT_EQ(w.Trace, expected);
    // The old text survives as a prefix unless the case clears and AutoClear is on; a case with no
    // Clear keeps it in both settings.
    const bool oldKept = w.Log.Text().rfind("旧记录\r\n", 0) == 0;
    EXPECT_EQ(oldKept, !(clears && autoClear));
}

// Each case runs with AutoClear on and off, named for example "PairFq_On" and "PairFq_Off".
INSTANTIATE_TEST_SUITE_P(Table, AutoClear, ::testing::Combine(::testing::ValuesIn(ClearCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ClearCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "_On" : "_Off");
                         });

TEST(NewRecord, GlueOnlyClearsWhateverAutoClearSays)
{
    Window w;
    w.Setup.AutoClear = false;
    w.Log.SetText("旧记录");
    // New empties the log even with AutoClear off.
    Commands::New(w.Traced);
    EXPECT_EQ(w.Log.Text(), "");
}

// --- set-up -------------------------------------------------------------------------

TEST(SetupCommand, FillsDialogAndCancelChangesNothing)
{
    Window w;
    // No answer is queued, so the dialog ends unaccepted; it is still filled with the current
    // cell, whose defaults are checked next.
    Commands::Count(w.Traced); // closed by its close box
    EXPECT_EQ(w.FrmSetupCrystal.Text("EditName"), "未命名粒子");
    for (const char* edit : {"EditA", "EditB", "EditC", "EditM", "EditQ"})
        EXPECT_EQ(w.FrmSetupCrystal.Text(edit), "1E-8") << edit;

    // An mrNo answer with typed text must leave the cell as it was, even though the edits were
    // changed.
    w.FrmSetupCrystal.Answers.push_back({mrNo, {{"EditName", "x"}, {"EditA", "5"}}});
    Commands::Count(w.Traced);
    EXPECT_EQ(w.CrystalCell.Name, "未命名粒子");
    EXPECT_EQ(w.CrystalCell.A, 1e-8);
}

TEST(SetupCommand, StoresEveryFieldAndShowsItNextTime)
{
    Window w;
    // An empty name, a negative length, zero and a number padded with spaces are all stored; the
    // position X, which the dialog does not hold, stays 0.
    w.Accept(w.FrmSetupCrystal, {{"EditName", ""}, {"EditA", "2.5E-10"}, {"EditB", "-1"}, {"EditC", "0"},
                              {"EditM", " 3 "}, {"EditQ", "-1.6E-19"}});
    Commands::Count(w.Traced);
    EXPECT_EQ(w.CrystalCell.Name, "");
    EXPECT_EQ(w.CrystalCell.A, 2.5e-10);
    EXPECT_EQ(w.CrystalCell.B, -1.0);
    EXPECT_EQ(w.CrystalCell.C, 0.0);
    EXPECT_EQ(w.CrystalCell.M, 3.0);
    EXPECT_EQ(w.CrystalCell.Q, -1.6e-19);
    EXPECT_EQ(w.CrystalCell.X, 0.0);
    // The second showing fills the edits from the stored values, formatted as "2.5E-10".
    Commands::Count(w.Traced);
    EXPECT_EQ(w.FrmSetupCrystal.Text("EditA"), "2.5E-10");
    EXPECT_EQ(w.FrmSetupCrystal.Text("EditQ"), "-1.6E-19");
}

// A field that does not convert stores nothing, not even the fields before it. In the window the
// form comes back with everything typed (until it is cancelled or all is right); the command-line
// tool ends the run with the conversion error.
TEST(SetupCommand, BadFieldStoresNothing)
{
    const std::vector<std::pair<std::string, std::string>> good = {
        {"EditName", "钠"}, {"EditA", "2E-8"}, {"EditB", "3E-8"}, {"EditC", "4E-8"}, {"EditM", "5"}, {"EditQ", "6"}};
    // Each field in turn gets a comma decimal, and three fresh windows check the command-line
    // refusal, the window refusal and the mended case.
    for (const char* bad : {"EditA", "EditB", "EditC", "EditM", "EditQ"}) {
        SCOPED_TRACE(bad);
        auto typed = good;
        for (auto& [edit, text] : typed)
            if (edit == bad)
                text = "3,0E-10";
        const std::string message = "'3,0E-10' is not a valid floating point value";
        const auto unchanged = [](const TUnitCell& cell) {
            const TUnitCell start;
            return cell.Name == start.Name && cell.A == start.A && cell.B == start.B && cell.C == start.C &&
                   cell.M == start.M && cell.Q == start.Q;
        };

        Window tool;
        tool.Accept(tool.FrmSetupCrystal, typed);
        try {
            Commands::Count(tool.Traced);
            // With the default RefusalEndsRun the conversion error leaves Count, and the cell
            // keeps its defaults.
            ADD_FAILURE() << "accepted a comma";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_TRUE(unchanged(tool.CrystalCell));

        Window window;
        window.FrmSetupCrystal.RefusalEndsRun = false;
        window.Accept(window.FrmSetupCrystal, typed);
        // Only one answer is queued, so after the refusal the form is shown again and then ends
        // unaccepted, giving the three-event trace below.
        Commands::Count(window.Traced); // then closed by its close box
        EXPECT_TRUE(unchanged(window.CrystalCell));
        EXPECT_EQ(window.Trace, Events({"Show SetupCrystal", std::string("Refused ") + bad, "Show SetupCrystal"}));
        ASSERT_EQ(window.FrmSetupCrystal.Refused.size(), 1u);
        EXPECT_EQ(window.FrmSetupCrystal.Refused[0].Edit, bad);
        EXPECT_EQ(window.FrmSetupCrystal.Refused[0].Message, message);
        for (const auto& [edit, text] : typed)
            EXPECT_EQ(window.FrmSetupCrystal.Text(edit), text) << edit; // shown again as typed

        // Mended on the second showing, everything is stored at once.
        Window mended;
        mended.FrmSetupCrystal.RefusalEndsRun = false;
        mended.Accept(mended.FrmSetupCrystal, typed);
        // The second answer types only the bad field; the other edits keep the text from the first
        // showing, so all six fields convert together.
        mended.Accept(mended.FrmSetupCrystal, {{bad, "7E-8"}});
        Commands::Count(mended.Traced);
        EXPECT_EQ(mended.CrystalCell.Name, "钠");
        const TUnitCell& c = mended.CrystalCell;
        const double stored[] = {c.A, c.B, c.C, c.M, c.Q};
        const double expected[] = {2e-8, 3e-8, 4e-8, 5, 6};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(stored[i], good[static_cast<std::size_t>(i) + 1].first == bad ? 7e-8 : expected[i]) << i;
    }
}

TEST(LatticeCommand, ListsTheCornersOfTheCurrentTemplate)
{
    Window w;
    w.Setup.AutoClear = false;
    Commands::CalcSingleCrystalPosition(w.Traced);
    const std::string listing = w.Nodes.CellsText();
    // Each listing is followed by a line break; with AutoClear off, the second run below appends
    // its listing after the first.
    EXPECT_EQ(w.Log.Text(), listing + "\r\n");
    EXPECT_NE(listing.find("粒子序号：7\r\n名称：未命名粒子\r\nX位置(m):1E-8\r\nY位置(m):1E-8\r\nZ位置(m):1E-8\r\n"),
              std::string::npos);
    w.CrystalCell.A = 2e-8;
    Commands::CalcSingleCrystalPosition(w.Traced);
    // Doubling A moves cell 4, which the listing order places at X = A, to 2E-8, showing the
    // lattice is rebuilt from the current cell.
    EXPECT_EQ(w.Nodes.Cells[4].X, 2e-8);
    EXPECT_EQ(w.Log.Text(), listing + "\r\n" + w.Nodes.CellsText() + "\r\n");
}

// --- pair commands ------------------------------------------------------------------

struct PairRefusal {
    const char* Name;
    bool Built;
    const char* Index1;
    const char* Index2;
};

void PrintTo(const PairRefusal& c, std::ostream* os) { *os << c.Name; }

class PairCommandRefuses : public ::testing::TestWithParam<PairRefusal> {};

TEST_P(PairCommandRefuses, WritesNothing)
{
    const PairRefusal& c = GetParam();
    // Both pair commands must refuse the same cases in the same way.
    for (auto command : {Commands::CalcFq, Commands::CalcFg}) {
        Window w;
        if (c.Built)
            Lattice(w);
        w.Log.SetText("旧记录\r\n");
        w.Indices(c.Index1, c.Index2, "2.5");
        command(w.Traced);
        EXPECT_EQ(w.Log.Text(), "旧记录\r\n");
        // Only the dialog shows, with no Clear and no Add, so a refusal happens before the log is
        // touched.
        EXPECT_EQ(w.Trace, Events{"Show Set2CellIndex"});
    }
}

// With 8 particles, index 8 is out of range, as is any negative; with no lattice, even 0 and 1 are
// refused.
INSTANTIATE_TEST_SUITE_P(Table, PairCommandRefuses,
                         ::testing::Values(PairRefusal{"First8", true, "8", "0"},
                                           PairRefusal{"Second8", true, "0", "8"},
                                           PairRefusal{"FirstNegative", true, "-1", "0"},
                                           PairRefusal{"SecondNegative", true, "0", "-1"},
                                           PairRefusal{"NoLattice", false, "0", "1"}),
                         [](const ::testing::TestParamInfo<PairRefusal>& info) { return std::string(info.param.Name); });

TEST(PairCommand, ElectricReportAndPermittivity)
{
    Window w;
    Lattice(w);
    w.Indices("0", "7", "2");
    Commands::CalcFq(w.Traced);
    EXPECT_EQ(w.Epsr, 2.0);
    const std::string report = w.Nodes.CalcPairFq(0, 7, 2.0).FqTotalText();
    EXPECT_EQ(w.Log.Text(), "计算的单元序号1：0\r\n计算的单元序号2：7\r\n" + report + "\r\n");
    // The expected X and Z parts divide CoulombK by the permittivity 2 and by 3√3; the report is
    // computed again through CalcPairFq to give the exact text.
    const double component = -CoulombK / 2 / (3 * std::sqrt(3.0));
    EXPECT_REL(NumberAfter(report, "X轴的电磁力Fqx(N):"), component);
    EXPECT_REL(NumberAfter(report, "Z轴的电磁力Fqz(N):"), component);

    // The permittivity is stored once the indices are read, even when they are refused.
    w.Indices("9", "0", "3");
    Commands::CalcFq(w.Traced);
    EXPECT_EQ(w.Epsr, 3.0);
    // A permittivity that does not convert raises EConvertError and keeps the earlier 3.
    w.Indices("0", "1", "x");
    EXPECT_THROW(Commands::CalcFq(w.Traced), EConvertError);
    EXPECT_EQ(w.Epsr, 3.0);
}

TEST(PairCommand, GravityHidesPermittivityAndReportsSameIndex)
{
    Window w;
    Lattice(w);
    w.Epsr = 4;
    // The permittivity text is left unconverted for gravity, so Epsr stays 4 and no error is
    // raised.
    w.Accept(w.FrmSet2CellIndex, {{"EditIndex1", "5"}, {"EditIndex2", "5"}, {"EditEpsr", "kein Wert"}});
    Commands::CalcFg(w.Traced);
    // HiddenWhenShown records the state during the dialog; Hidden shows the edit visible again
    // once the command ends.
    EXPECT_TRUE(w.FrmSet2CellIndex.HiddenWhenShown["EditEpsr"]);
    EXPECT_FALSE(w.FrmSet2CellIndex.Hidden["EditEpsr"]);
    EXPECT_EQ(w.Epsr, 4.0);
    // The same index twice is reported with the zero gravity total, not refused.
    EXPECT_EQ(w.Log.Text(), "计算的单元序号1：5\r\n计算的单元序号2：5\r\n" + ZeroFgTotal + "\r\n");

    Commands::CalcFg(w.Traced); // cancelled by the close box
    EXPECT_FALSE(w.FrmSet2CellIndex.Hidden["EditEpsr"]);
    w.Indices("0", "1");
    // The electric pair command shows the permittivity edit again after the gravity command hid
    // it.
    Commands::CalcFq(w.Traced);
    EXPECT_FALSE(w.FrmSet2CellIndex.HiddenWhenShown["EditEpsr"]);
}

TEST(PairCommand, BadIndexTextRaises)
{
    Window w;
    Lattice(w);
    w.Log.SetText("旧记录\r\n");
    w.Indices("zwei", "1");
    try {
        // The word fails integer conversion before anything is written, so the old log stays.
        Commands::CalcFg(w.Traced);
        FAIL() << "accepted a word as an index";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'zwei' is not a valid integer value");
    }
    EXPECT_EQ(w.Log.Text(), "旧记录\r\n");
}

// --- sizing commands ----------------------------------------------------------------

struct SizingCase {
    const char* Name;
    bool Built;
    // An empty optional scripts pressing Cancel.
    std::optional<std::string> Answer; // nullopt: Cancel
    const char* Message;               // "" when none
    // 3 means the count was left as it was.
    std::int32_t CountAfter;           // the array held 3 entries before
};

void PrintTo(const SizingCase& c, std::ostream* os) { *os << c.Name; }

class SizingCommand : public ::testing::TestWithParam<SizingCase> {};

TEST_P(SizingCommand, SizesOrRefuses)
{
    const SizingCase& c = GetParam();
    struct Family {
        void (*Run)(TCommandContext&);
        const char* Prompt;
        // A pointer to member lets one loop check FqTempCount or FgTempCount for the two commands.
        std::int32_t TCrystalNodes::*Count;
    };
    for (const Family& f : {Family{Commands::InitFqCount, "请输入暂存电磁力数组的大小，可以用默认值:", &TCrystalNodes::FqTempCount},
                            Family{Commands::InitTempGravCount, "请输入暂存引力数组的大小，可以用默认值:",
                                   &TCrystalNodes::FgTempCount}}) {
        Window w;
        if (c.Built)
            Lattice(w);
        // Both arrays start at 3, so a count still at 3 afterwards shows the command refused.
        w.Nodes.InitFqTemp(3);
        w.Nodes.InitFgTemp(3);
        w.Log.SetText("旧记录");
        w.InputBox.Answers.push_back(c.Answer);
        f.Run(w.Traced);

        ASSERT_EQ(w.InputBox.Asked.size(), 1u);
        EXPECT_EQ(w.InputBox.Asked[0].Caption, "输入框");
        EXPECT_EQ(w.InputBox.Asked[0].Prompt, f.Prompt);
        // The default offered is the lattice's cell count: "8" when built, "0" otherwise.
        EXPECT_EQ(w.InputBox.Asked[0].DefaultText, c.Built ? "8" : "0");
        if (*c.Message) {
            ASSERT_EQ(w.MessageBox.Shown.size(), 1u);
            EXPECT_EQ(w.MessageBox.Shown[0].Text, c.Message);
            EXPECT_EQ(w.MessageBox.Shown[0].Caption, "系统提示");
            EXPECT_EQ(w.MessageBox.Shown[0].Style, 16);
        } else {
            EXPECT_TRUE(w.MessageBox.Shown.empty());
        }
        // Cancel with a built lattice takes the default 8, while Cancel on a fresh session offers
        // 0 and is refused as too small.
        EXPECT_EQ(w.Nodes.*f.Count, c.CountAfter);
        EXPECT_EQ(w.Log.Text(), "旧记录");
    }
}

const char* const TooSmall = "设置的暂存量的数组大小过小，请重新输入！";
const char* const TooLarge = "设置的暂存量的数组大小过大，请重新输入！";

// 100000 is accepted and 100001 refused as too large; zero and negative sizes are refused as too
// small.
INSTANTIATE_TEST_SUITE_P(Table, SizingCommand,
                         ::testing::Values(SizingCase{"FreshCancel", false, std::nullopt, TooSmall, 3},
                                           SizingCase{"FreshZero", false, "0", TooSmall, 3},
                                           SizingCase{"Negative", true, "-5", TooSmall, 3},
                                           SizingCase{"AboveLimit", true, "100001", TooLarge, 3},
                                           SizingCase{"Cancel", true, std::nullopt, "", 8},
                                           SizingCase{"LargerThanLattice", true, "10", "", 10},
                                           SizingCase{"AtLimit", true, "100000", "", 100000}),
                         [](const ::testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.Name); });

TEST(SizingCommandText, NotAnIntegerRaises)
{
    Window w;
    Lattice(w);
    w.InputBox.Answers.push_back(std::string("acht"));
    try {
        Commands::InitFqCount(w.Traced);
        FAIL() << "accepted a word as a size";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'acht' is not a valid integer value");
    }
    // No lattice size was stored before, so the count stays 0 after the error.
    EXPECT_EQ(w.Nodes.FqTempCount, 0);
}

// --- report commands ----------------------------------------------------------------

TEST(ReportCommands, ListingsBeforeSizingAddABareLineBreak)
{
    for (auto command : {Commands::ShowSepFq, Commands::ShowAllTempFg}) {
        Window w;
        w.Log.SetText("旧记录\r\n");
        command(w.Traced);
        // Before any sizing, the old text is replaced by a bare line break and nothing more.
        EXPECT_EQ(w.Log.Text(), "\r\n");
    }
}

TEST(ReportCommands, PerParticleBeforeLattice)
{
    for (auto command : {Commands::Single2TotalFq, Commands::TotalFg}) {
        Window w;
        w.InputBox.Answers.push_back(std::string("3"));
        command(w.Traced);
        // Index 3 is checked against a lattice with no cells, so both lines of the notice and a
        // closing line break are written.
        EXPECT_EQ(w.Log.Text(), "当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n\r\n");
    }
}

TEST(ReportCommands, PerParticleCancelReportsParticleZero)
{
    Window w;
    Sized(w);
    w.Log.SetText("旧记录\r\n");
    w.InputBox.Answers.push_back(std::nullopt);
    Commands::Single2TotalFq(w.Traced);
    // Cancel reports particle 0; the expected text is SumFqTemp(8) on the same nodes.
    EXPECT_EQ(w.Log.Text(), "\r\n当前计算元胞序号:0\r\n" + w.Nodes.SumFqTemp(8).FqTotalText() + "\r\n");
    // The Y part sums CoulombK times 1, 1/√2 and 1/(3√3), from particle 0's neighbours in the
    // cube.
    EXPECT_REL(NumberAfter(w.Log.Text(), "Y轴的电磁力Fqy(N):"),
               -CoulombK * (1 + 1 / std::sqrt(2.0) + 1 / (3 * std::sqrt(3.0))));
}

TEST(ReportCommands, AllParticleFailuresAppendTheNotice)
{
    const std::string fqFailed = "不能正常计算当前元胞和其他元胞之间的电磁力！\r\n请检查计算数据！\r\n";
    const std::string fgFailed = "不能正常计算当前元胞和其他元胞之间的引力！\r\n请检查计算数据！\r\n";
    {
        Window w; // lattice, no scratch arrays: the notice says why
        Lattice(w);
        // The reason line is written only when a lattice exists and the scratch arrays hold fewer
        // entries than it has particles.
        const std::string why = "暂存数组的单元数(0)少于晶格的粒子数(8)，请先初始化暂存数组！\r\n";
        Commands::CalcTotalAllFq(w.Traced);
        EXPECT_EQ(w.Log.Text(), fqFailed + why + "\r\n");
        Commands::ToTalAllFg(w.Traced);
        // The gravity run replaces the electric output, so each log holds one notice.
        EXPECT_EQ(w.Log.Text(), fgFailed + why + "\r\n");
    }
    {
        Window w; // nothing at all
        Commands::CalcTotalAllFq(w.Traced);
        EXPECT_EQ(w.Log.Text(), fqFailed + "\r\n");
    }
}

TEST(ReportCommands, AllParticleTotalsOnSuccess)
{
    Window w;
    Sized(w);
    Commands::CalcTotalAllFq(w.Traced);
    EXPECT_EQ(w.Log.Text(), w.Nodes.AllFqText() + "\r\n");
    // One heading per particle: 8 each for the electric and the gravity totals.
    EXPECT_EQ(CountOf(w.Log.Text(), "计算电磁力元胞力总和的元胞序号:"), 8u);
    Commands::ToTalAllFg(w.Traced);
    EXPECT_EQ(w.Log.Text(), w.Nodes.AllFgText() + "\r\n");
    EXPECT_EQ(CountOf(w.Log.Text(), "计算引力元胞力总和的元胞序号:"), 8u);
}

// --- probe --------------------------------------------------------------------------

TEST(ProbeCommand, DefaultCrystalAgainstDefaultProbe)
{
    Window w;
    w.Accept(w.FrmSetItem);
    Commands::CalcG(w.Traced);
    for (const char* edit : {"EditX", "EditY", "EditZ", "EditM", "EditQ"})
        EXPECT_EQ(w.FrmSetItem.Text(edit), "1E-8") << edit;
    // The permittivity defaults to "1", while every other probe edit shows 1E-8.
    EXPECT_EQ(w.FrmSetItem.Text("EditEpsr"), "1");

    const std::string text = w.Log.Text();
    const std::string params = "X轴坐标X（米）：1E-8\r\nY轴坐标Y（米）：1E-8\r\nZ轴坐标Z（米）：1E-8\r\n"
                               "质量m（kg）：1E-8\r\n电量q（C）：1E-8\r\n\r\n";
    ASSERT_EQ(text.substr(0, params.size()), params);
    const std::string rest = text.substr(params.size());
    const std::string fgLabel = "万有引力q1（N):";
    const std::string fqLabel = "电磁引力qc1（N):";
    ASSERT_EQ(rest.rfind(fgLabel, 0), 0u);
    EXPECT_NE(rest.find("\r\n" + fqLabel), std::string::npos);
    EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
    // After the parameter block, exactly two lines follow: gravity first, then the electric force.
    EXPECT_EQ(CountOf(rest, "\r\n"), 2u);
    const double pi = 3.141592653589793;
    // Gravity is checked against -6.672e-11/3 and the electric force against
    // 1/(12π·8.85418781762e-12), each within a relative 1e-13.
    EXPECT_TRUE(NearRel(NumberAfter(rest, fgLabel), -6.672e-11 / 3, 1e-13));
    EXPECT_TRUE(NearRel(NumberAfter(rest, fqLabel), 1 / (12 * pi * 8.85418781762e-12), 1e-13));
}

TEST(ProbeCommand, ProbeAtTheTemplateAndDefaultsEveryRun)
{
    Window w;
    w.Accept(w.FrmSetItem, {{"EditX", "0"}, {"EditY", "0"}, {"EditZ", "0"}, {"EditM", "5"}, {"EditQ", "5"}});
    Commands::CalcG(w.Traced);
    // A probe placed at the template's own origin gets zero for both forces.
    EXPECT_EQ(w.Log.Text(), "X轴坐标X（米）：0\r\nY轴坐标Y（米）：0\r\nZ轴坐标Z（米）：0\r\n"
                            "质量m（kg）：5\r\n电量q（C）：5\r\n\r\n万有引力q1（N):0\r\n电磁引力qc1（N):0\r\n");

    w.Accept(w.FrmSetItem, {{"EditQ", "abc"}});
    try {
        Commands::CalcG(w.Traced);
        FAIL() << "accepted a word as a charge";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'abc' is not a valid floating point value");
    }
    // The log was cleared before the dialog, and the conversion error stops the command before
    // anything is appended.
    EXPECT_EQ(w.Log.Text(), ""); // cleared before the dialog, nothing appended

    // Values typed on the earlier runs are not kept: the dialog opens with 1E-8 again.
    Commands::CalcG(w.Traced); // the dialog opens with the defaults again
    EXPECT_EQ(w.FrmSetItem.Text("EditX"), "1E-8");
    EXPECT_EQ(w.FrmSetItem.Text("EditQ"), "1E-8");
}

TEST(ProbeCommand, NoLogNoDialog)
{
    TScriptedForm form;
    // With no log passed, the probe form is never shown.
    CalcProbeForces(TUnitCell(), nullptr, form);
    EXPECT_EQ(form.ShowCount, 0);
}

} // namespace
