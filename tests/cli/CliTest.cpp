/*
 * Checks kalvoria-cli against the window's command code: one golden session runs through RunTool
 * and through the Commands functions with scripted dialog answers, and the two logs must match
 * byte for byte. Further tests hold the template and shape options to their commands, list the
 * refusals that end a run, compare GB18030 output with the saved record, check exit status,
 * message and the log printed so far, and cover help, version and an unwritable output stream.
 */
#include "tests/cli/CliRun.h"

#include "commands/UScriptedSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {


// The window's members with scripted dialogs: the reference the tool must match.
struct TDirect : TScriptedSession {
    // Queues one accepted (mrYes) answer for the form's next showing, with the texts for its named
    // edits.
    static void Yes(TScriptedForm& form, std::vector<std::pair<std::string, std::string>> typed)
    {
        form.Answers.push_back({mrYes, std::move(typed)});
    }
    // Queues the text the next input box returns.
    void Type(const std::string& answer) { InputBox.Answers.emplace_back(answer); }
};

// A file name of its own for every test, as ctest may run them side by side.
std::string TempPath(const std::string& stem)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep the paths apart, e.g.
    // "...kalvoria-cli-<test>-<pid>-record.txt".
    return ::testing::TempDir() + "kalvoria-cli-" + info->name() + "-" + std::to_string(::getpid()) + "-" + stem;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One line per command.
const TArgs GoldenCommands = {
    "setup", "Salt", "2E-10", "3E-10", "4E-10", "1E-26", "1.6E-19",
    "lattice",
    "size-fq", "8",
    "size-fg", "8",
    "total-fq", "0",
    "total-fg", "3",
    "list-fq",
    "list-fg",
    "all-fq",
    "all-fg",
    "pair-fq", "0", "7", "1",
    "pair-fg", "0", "7",
    "probe", "1E-9", "2E-9", "3E-9", "1E-26", "-1.6E-19", "2",
};

// The same session driven through the command code, answer by answer.
std::string GoldenThroughCommands(bool autoClear)
{
    // Each answer is queued just before the command that shows its dialog, in the order the tool
    // reads its arguments.
    TDirect d;
    d.Setup.AutoClear = autoClear;
    TDirect::Yes(d.FrmSetupCrystal, {{"EditName", "Salt"}, {"EditA", "2E-10"}, {"EditB", "3E-10"},
                                     {"EditC", "4E-10"}, {"EditM", "1E-26"}, {"EditQ", "1.6E-19"}});
    Commands::Count(d.Context);
    Commands::CalcSingleCrystalPosition(d.Context);
    // The first 8 sizes the fq array and the second the fg array; then total-fq takes 0 and
    // total-fg 3.
    d.Type("8");
    Commands::InitFqCount(d.Context);
    d.Type("8");
    Commands::InitTempGravCount(d.Context);
    d.Type("0");
    Commands::Single2TotalFq(d.Context);
    d.Type("3");
    Commands::TotalFg(d.Context);
    Commands::ShowSepFq(d.Context);
    Commands::ShowAllTempFg(d.Context);
    Commands::CalcTotalAllFq(d.Context);
    Commands::ToTalAllFg(d.Context);
    // pair-fq takes indices 0 and 7 with permittivity 1; pair-fg takes only the two indices.
    TDirect::Yes(d.FrmSet2CellIndex, {{"EditIndex1", "0"}, {"EditIndex2", "7"}, {"EditEpsr", "1"}});
    Commands::CalcFq(d.Context);
    TDirect::Yes(d.FrmSet2CellIndex, {{"EditIndex1", "0"}, {"EditIndex2", "7"}});
    Commands::CalcFg(d.Context);
    TDirect::Yes(d.FrmSetItem, {{"EditX", "1E-9"}, {"EditY", "2E-9"}, {"EditZ", "3E-9"}, {"EditM", "1E-26"},
                                {"EditQ", "-1.6E-19"}, {"EditEpsr", "2"}});
    Commands::CalcG(d.Context);
    // The golden session must meet no refusal or warning, or the logs would not be the reference.
    EXPECT_TRUE(d.MessageBox.Shown.empty());
    return d.Log.Text();
}

TEST(Cli, GlueOnlyGoldenSessionEqualsTheCommandCode)
{
    const std::string expected = GoldenThroughCommands(false);
    // Both sides empty or stubbed would compare equal too.
    ASSERT_NE(expected.find("名称：Salt"), std::string::npos);
    ASSERT_NE(expected.find("计算的单元序号2：7"), std::string::npos);

    const TRun run = RunTool(GoldenCommands);
    EXPECT_EQ(run.Status, CliOk);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, expected);
}

TEST(Cli, AutoclearKeepsOnlyWhatTheProgramKeeps)
{
    // The option goes before the commands, since an option after a command is a usage error.
    TArgs args = {"--autoclear"};
    args.insert(args.end(), GoldenCommands.begin(), GoldenCommands.end());
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Status, CliOk);
    EXPECT_EQ(run.Out, GoldenThroughCommands(true));
}

TEST(Cli, GlueOnlyTemplateOptionsActAsTheSetupCommand)
{
    const TRun viaSetup = RunTool({"setup", "Salt", "2E-10", "3E-10", "4E-10", "1E-26", "1.6E-19", "lattice", "probe",
                               "1E-9", "0", "0", "1", "1", "1"});
    // --a=2E-10 checks the joined spelling beside the separate ones.
    const TRun viaOptions = RunTool({"--name", "Salt", "--a=2E-10", "--b", "3E-10", "--c", "4E-10", "--m", "1E-26",
                                 "--q", "1.6E-19", "lattice", "probe", "1E-9", "0", "0", "1", "1", "1"});
    EXPECT_EQ(viaOptions.Status, CliOk);
    EXPECT_EQ(viaOptions.Out, viaSetup.Out);
    // Options left out keep the program's defaults.
    EXPECT_EQ(RunTool({"--name", "未命名粒子", "lattice"}).Out, RunTool({"lattice"}).Out);
}

// The shape options are the lattice-shape command before the first command, and its refusals end the run.
TEST(Cli, ShapeOptionsActAsTheLatticeShapeCommand)
{
    const TArgs templ = {"--a", "2.82E-10", "--b", "2.82E-10", "--c", "2.82E-10", "--q", "1.6E-19"};
    TArgs viaCommand = templ, viaOptions = templ;
    // lattice-shape takes NA NB NC, kind, charges; the options give the same values in another
    // order and with both spellings.
    for (const char* word : {"lattice-shape", "2", "2", "2", "simple", "alternating"})
        viaCommand.push_back(word);
    for (const char* word : {"--cells", "2", "2", "2", "--charges=alternating", "--kind", "simple"})
        viaOptions.push_back(word);
    for (TArgs* args : {&viaCommand, &viaOptions})
        for (const char* word : {"lattice", "energy", "13", "total-energy", "madelung"})
            args->push_back(word);
    const TRun run = RunTool(viaOptions);
    EXPECT_EQ(run.Status, CliOk) << run.Err;
    EXPECT_EQ(run.Out, RunTool(viaCommand).Out);

    // The same session through the commands themselves.
    TDirect d;
    // Only a, b, c and q are typed; the other template values keep their defaults, as with the
    // options.
    TDirect::Yes(d.FrmSetupCrystal, {{"EditA", "2.82E-10"}, {"EditB", "2.82E-10"}, {"EditC", "2.82E-10"},
                                     {"EditQ", "1.6E-19"}});
    Commands::Count(d.Context);
    TDirect::Yes(d.FrmLatticeShape, {{"EditNA", "2"}, {"EditNB", "2"}, {"EditNC", "2"},
                                     {"ComboKind", "简单晶格"}, {"ComboCharges", "正负交替电荷"}});
    Commands::SetupLatticeShape(d.Context);
    // Off, as in a run without --autoclear, so the log keeps every report.
    d.Setup.AutoClear = false;
    Commands::CalcSingleCrystalPosition(d.Context);
    d.Type("13");
    Commands::CalcCellEnergy(d.Context);
    Commands::CalcTotalEnergy(d.Context);
    Commands::CalcMadelung(d.Context);
    EXPECT_EQ(run.Out, d.Log.Text());
    EXPECT_NE(run.Out.find("\r\n无限晶体的马德隆常数(Ewald):1.74756459463318\r\n"), std::string::npos);
    std::size_t charges = 0;
    // 2 cells per axis give 3 points per axis, 3 × 3 × 3 = 27 particles, each printing one charge
    // line.
    for (std::size_t at = run.Out.find("电量q(C):"); at != std::string::npos; at = run.Out.find("电量q(C):", at + 1))
        ++charges;
    EXPECT_EQ(charges, 27u);

    // Shape options left out keep the defaults: the eight corners as always.
    EXPECT_EQ(RunTool({"--cells", "1", "1", "1", "--kind", "simple", "--charges", "same", "lattice"}).Out,
              RunTool({"lattice"}).Out);
}

struct TShapeRefusal {
    const char* What;
    TArgs Args;
    int Status;
    std::string Err;
};

TEST(Cli, ShapeRefusalsEndTheRun)
{
    const std::vector<TShapeRefusal> cases = {
        {"zero cells", {"--cells", "0", "1", "1", "lattice"}, CliFailed, "晶胞数目必须是正整数，请重新输入！\n"},
        {"too many", {"--cells", "46", "46", "46", "lattice"}, CliFailed, "晶格粒子数不能超过100000，请重新输入！\n"},
        {"face alternating", {"--kind", "face", "--charges", "alternating", "lattice"}, CliFailed,
         "面心晶格不能使用正负交替电荷，请重新选择！\n"},
        {"command refused", {"lattice-shape", "1", "1", "-2", "body", "same", "lattice"}, CliFailed,
         "晶胞数目必须是正整数，请重新输入！\n"},
        {"not an integer", {"--cells", "2", "x", "2", "lattice"}, CliFailed, "'x' is not a valid integer value\n"},
        {"unknown kind", {"lattice-shape", "1", "1", "1", "cube", "same"}, CliFailed,
         "'cube' is not a valid lattice kind\n"},
        {"cells missing", {"--cells", "2", "2"}, CliUsage,
         "kalvoria-cli: option '--cells' needs three values: --cells NA NB NC"},
        {"no madelung", {"lattice", "madelung"}, CliFailed, "只有正负交替电荷的晶格才有马德隆常数！\n"},
    };
    for (const TShapeRefusal& c : cases) {
        SCOPED_TRACE(c.What);
        const TRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        // Usage errors are compared on their first line only, since the usage text follows it.
        EXPECT_EQ(c.Status == CliUsage ? run.Err.substr(0, run.Err.find('\n')) : run.Err, c.Err);
    }
    // Without a lattice, energy writes its notice into the log and madelung writes nothing.
    EXPECT_EQ(RunTool({"energy", "0"}).Out, "输入的序号不在晶格中！\r\n系统终止计算！\r\n\r\n");
    EXPECT_EQ(RunTool({"madelung"}).Out, "");
}

TEST(Cli, GlueOnlyGb18030OutputIsTheSavedRecordFile)
{
    const std::string path = TempPath("record.txt");
    // The GB18030 bytes of the log must equal the record that save writes.
    const TRun run = RunTool({"--encoding", "gb18030", "lattice", "pair-fq", "0", "7", "1", "save", path});
    EXPECT_EQ(run.Status, CliOk);
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(run.Out, saved);
    EXPECT_NE(run.Out, RunTool({"lattice", "pair-fq", "0", "7", "1"}).Out); // Chinese labels differ in bytes
    // The joined, upper-case spelling of the option gives the same bytes.
    EXPECT_EQ(RunTool({"--encoding=GB18030", "lattice", "pair-fq", "0", "7", "1"}).Out, saved);

    // Opened again, the record gives back the UTF-8 log.
    EXPECT_EQ(RunTool({"open", path}).Out, RunTool({"lattice", "pair-fq", "0", "7", "1"}).Out);
    // Removed by hand, since this test has no temp folder fixture.
    std::remove(path.c_str());
}

struct TStatusCase {
    const char* What;
    TArgs Args;
    int Status;
    std::string Err;    // exact, or for usage errors the first line
    TArgs LogSoFar;     // a run whose log must be printed; none: nothing printed
};

TEST(Cli, ExitStatusMessageAndLogSoFar)
{
    const std::string missing = TempPath("missing.txt");
    const std::string tooLarge = std::string(SizeTooLargeText) + "\n";
    // LogSoFar names a reference run whose whole log the failing run must have printed before
    // stopping.
    const std::vector<TStatusCase> cases = {
        {"new clears the log", {"lattice", "new", "pair-fg", "0", "7"}, CliOk, "",
         {"--autoclear", "lattice", "pair-fg", "0", "7"}},
        {"bad float", {"lattice", "setup", "X", "1", "abc", "1", "1", "1", "lattice"}, CliFailed,
         "'abc' is not a valid floating point value\n", {"lattice"}},
        {"bad template option", {"--a", "abc", "lattice"}, CliFailed, "'abc' is not a valid floating point value\n",
         {}},
        {"bad integer", {"lattice", "size-fq", "x", "lattice"}, CliFailed, "'x' is not a valid integer value\n",
         {"lattice"}},
        {"size refused", {"lattice", "size-fq", "100001", "all-fq"}, CliFailed, tooLarge, {"lattice"}},
        {"size too small", {"size-fg", "0", "lattice"}, CliFailed, std::string(SizeTooSmallText) + "\n", {}},
        {"missing file", {"lattice", "open", missing, "all-fq"}, CliFailed,
         "Cannot open file " + missing + "\n文件不存在。\n",
         {"lattice"}},
        {"unknown command", {"lattice", "bogus"}, CliUsage, "kalvoria-cli: unknown command 'bogus'", {}},
        {"missing argument", {"lattice", "pair-fq", "0", "7"}, CliUsage, "kalvoria-cli: 'pair-fq' needs I J EPSR",
         {}},
        {"bad option", {"--bogus", "lattice"}, CliUsage, "kalvoria-cli: unknown option '--bogus'", {}},
        {"option without value", {"--a"}, CliUsage, "kalvoria-cli: option '--a' needs a value", {}},
        {"bad encoding", {"--encoding", "latin1", "lattice"}, CliUsage,
         "kalvoria-cli: unknown encoding 'latin1' (utf-8 or gb18030)", {}},
        {"option after command", {"lattice", "--autoclear"}, CliUsage,
         "kalvoria-cli: option '--autoclear' after a command: options go first", {}},
        {"no command", {}, CliUsage, "kalvoria-cli: no command given", {}},
    };
    for (const TStatusCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        if (c.Status == CliUsage) {
            EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.Err);
            EXPECT_NE(run.Err.find("\nusage: kalvoria-cli [OPTIONS] COMMAND"), std::string::npos);
        } else {
            EXPECT_EQ(run.Err, c.Err);
        }
        // An empty LogSoFar means nothing may be printed; otherwise the reference log must itself
        // be non-empty, or the comparison would prove nothing.
        const std::string expectedOut = c.LogSoFar.empty() ? std::string() : RunTool(c.LogSoFar).Out;
        if (!c.LogSoFar.empty()) {
            ASSERT_FALSE(expectedOut.empty());
        }
        EXPECT_EQ(run.Out, expectedOut);
    }
}

TEST(Cli, HelpListsEveryCommandWithAnExampleAndVersionNamesTheRelease)
{
    const TRun help = RunTool({"--help"});
    EXPECT_EQ(help.Status, CliOk);
    EXPECT_EQ(RunTool({"-h"}).Out, help.Out);
    for (const char* command : {"setup", "lattice", "probe", "pair-fq", "pair-fg", "size-fq", "size-fg", "total-fq",
                                "total-fg", "all-fq", "all-fg", "list-fq", "list-fg", "new", "save", "open",
                                "lattice-shape", "energy", "total-energy", "madelung"}) {
        SCOPED_TRACE(command);
        // Each command must start an indented help line and appear in an example.
        EXPECT_NE(help.Out.find(std::string("\n  ") + command), std::string::npos);
        EXPECT_NE(help.Out.find(std::string("e.g. ") + command), std::string::npos);
    }

    const TRun version = RunTool({"--version"});
    EXPECT_EQ(version.Status, CliOk);
    // KALVORIA_VERSION is the build's version string.
    EXPECT_EQ(version.Out, std::string("kalvoria-cli ") + KALVORIA_VERSION + "\n");
}

TEST(Cli, UnwritableOutputFails)
{
    std::ostringstream out, err;
    // badbit makes every insertion into out fail, so the tool must notice that its log was not
    // written.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(RunCli({"lattice"}, out, err), CliFailed);
    EXPECT_EQ(err.str(), "kalvoria-cli: cannot write standard output\n");
}

} // namespace
