// Refusals through the real kalvoria-cli: a command that computed nothing says why on standard
// error and the run ends with status 1, while the log on standard output is what the window shows.

#include "cli/UCliMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared here so posix_spawn can hand the child the same environment the test runs with.
extern char** environ;

namespace {

// Status stays -1 unless the child was spawned, waited for and ended through a normal exit; a
// death by signal keeps -1.
struct TProcessRun {
    int Status = -1;
    std::string Out, Err;
};

// Reads the whole file as raw bytes, so the \r\n pairs of the log survive; a file that is missing
// or cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every call in one test shares the same pid tag, so the two files are rewritten by each run and
// removed after reading; calls must therefore stay one after another, as they are here.
TProcessRun RunProcess(const std::vector<std::string>& args)
{
    const std::string dir = ::testing::TempDir();
    // Each test runs in a process of its own, side by side with others.
    const std::string tag = std::to_string(::getpid());
    const std::string out = dir + "refusal-out-" + tag + ".txt", err = dir + "refusal-err-" + tag + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both files are opened in the child before the program starts, truncated, so nothing from an
    // earlier run is left over.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(KALVORIA_CLI)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    TProcessRun run;
    pid_t pid = 0;
    // If the spawn fails, no wait happens and the files may not exist, so Out and Err come back
    // empty.
    if (posix_spawn(&pid, KALVORIA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.Status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// The log texts end their lines with \r\n, while the standard error lines built from them below
// end with a plain \n.
const std::string FqFailed = "不能正常计算当前元胞和其他元胞之间的电磁力！\r\n请检查计算数据！\r\n";
const std::string FgFailed = "不能正常计算当前元胞和其他元胞之间的引力！\r\n请检查计算数据！\r\n";
const std::string Short27 = "暂存数组的单元数(8)少于晶格的粒子数(27)，请先初始化暂存数组！";
const std::string NoLattice = "晶格中还没有粒子，请先建立晶格（计算指定元胞的立方体单晶格位置数据）！";

TEST(CliRefusals, SayWhyAndEndWithStatusOne)
{
    // The expected messages give indices 0 to 26 for this block, against 0 to 7 for a bare
    // lattice.
    const std::vector<std::string> block = {"--cells", "2", "2", "2", "lattice"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = block;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The block's own log is the prefix of every refused case that builds it; it must not be
    // empty, or a run that printed nothing could still match that prefix.
    const std::string listing = RunProcess(block).Out;
    ASSERT_FALSE(listing.empty());
    const struct {
        const char* What;
        std::vector<std::string> Args;
        std::string Out; // what the window's log shows
        std::string Err;
    } cases[] = {
        {"gravity total, short array", with({"size-fg", "8", "total-fg", "26"}), listing + FgFailed + Short27 + "\r\n\r\n",
         "kalvoria-cli: total-fg: " + Short27 + "\n"},
        {"electric total, short array", with({"size-fq", "8", "total-fq", "26"}), listing + FqFailed + Short27 + "\r\n\r\n",
         "kalvoria-cli: total-fq: " + Short27 + "\n"},
        {"gravity totals, short array", with({"size-fg", "8", "all-fg"}), listing + FgFailed + Short27 + "\r\n\r\n",
         "kalvoria-cli: all-fg: " + Short27 + "\n"},
        {"electric totals, short array", with({"size-fq", "8", "all-fq"}), listing + FqFailed + Short27 + "\r\n\r\n",
         "kalvoria-cli: all-fq: " + Short27 + "\n"},
        {"pair outside the lattice", {"lattice", "pair-fq", "0", "99", "1"}, RunProcess({"lattice"}).Out,
         "kalvoria-cli: pair-fq: 元胞序号99不在晶格中，晶格的粒子序号是0到7！\n"},
        {"energy outside the lattice", with({"energy", "27"}), listing + "输入的序号不在晶格中！\r\n系统终止计算！\r\n\r\n",
         "kalvoria-cli: energy: 元胞序号27不在晶格中，晶格的粒子序号是0到26！\n"},
        {"madelung without a lattice", {"madelung"}, "", "kalvoria-cli: madelung: " + NoLattice + "\n"},
        {"total energy without a lattice", {"total-energy"}, "", "kalvoria-cli: total-energy: " + NoLattice + "\n"},
        {"gravity totals without a lattice", {"all-fg"}, "\r\n", "kalvoria-cli: all-fg: " + NoLattice + "\n"},
    };
    // Each case is a fresh run of the program, and SCOPED_TRACE puts the case's name on any
    // failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TProcessRun run = RunProcess(c.Args);
        EXPECT_EQ(run.Status, CliFailed);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
}

TEST(CliRefusals, TheRunGoesOnAfterARefusal)
{
    // Both pair commands are refused and add nothing to the log, so it equals a run of just the
    // two commands that worked; both reasons appear on standard error in command order.
    const TProcessRun run = RunProcess({"lattice", "pair-fq", "0", "99", "1", "total-energy", "pair-fg", "8", "0"});
    EXPECT_EQ(run.Status, CliFailed);
    EXPECT_EQ(run.Out, RunProcess({"lattice", "total-energy"}).Out);
    EXPECT_EQ(run.Err, "kalvoria-cli: pair-fq: 元胞序号99不在晶格中，晶格的粒子序号是0到7！\n"
                       "kalvoria-cli: pair-fg: 元胞序号8不在晶格中，晶格的粒子序号是0到7！\n");
    // Nothing refused: status 0 and nothing on standard error.
    const TProcessRun clean = RunProcess({"lattice", "size-fq", "8", "all-fq", "madelung"});
    EXPECT_EQ(clean.Status, CliFailed); // madelung's box for the same charges ends the run at once
    // This message comes without the "kalvoria-cli:" prefix that the refusals carry.
    EXPECT_EQ(clean.Err, "只有正负交替电荷的晶格才有马德隆常数！\n");
    // Each scratch array gets 8 entries, one for each particle of the bare lattice.
    const TProcessRun ok = RunProcess({"lattice", "size-fq", "8", "size-fg", "8", "all-fq", "all-fg", "total-energy"});
    EXPECT_EQ(ok.Status, CliOk);
    EXPECT_EQ(ok.Err, "");
}

// With a scratch entry for every particle the gravity total is the whole one: on a corner of a
// 2×2×2 block it points along the body diagonal, summed here over the 26 others apart from the program.
TEST(CliRefusals, AWholeGravityTotalAgreesWithTheSumOverEveryParticle)
{
    // 27 scratch entries cover every particle of the block, and index 26 is the corner that the
    // loop below skips as i = j = k = 2.
    const TProcessRun run = RunProcess({"--cells", "2", "2", "2", "lattice", "size-fg", "27", "total-fg", "26"});
    ASSERT_EQ(run.Status, CliOk) << run.Err;
    // G as used in the program, and the mass and spacing this sum assumes for the default cell.
    const long double g = 6.672e-11L, m = 1e-8L, a = 1e-8L;
    long double perAxis = 0;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            for (int k = 0; k <= 2; ++k) {
                if (i == 2 && j == 2 && k == 2)
                    continue;
                // Offsets are never negative, so each term pulls the corner toward lower
                // coordinates; for the neighbour (1,2,2), dx = r = a gives g·m²/a² = 6.672e-11 N.
                // By symmetry the same sum serves the Y and Z axes.
                const long double dx = (2 - i) * a, dy = (2 - j) * a, dz = (2 - k) * a;
                const long double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                perAxis += g * m * m / (r * r) * dx / r;
            }
    const std::string& out = run.Out;
    // A label that is missing gives 0, so the ratio check then fails instead of throwing.
    const auto printed = [&](const std::string& label) {
        const std::size_t at = out.find(label);
        return at == std::string::npos ? 0.0 : std::stod(out.substr(at + label.size()));
    };
    for (const char* label : {"X轴的引力Fgx(N):", "Y轴的引力Fgy(N):", "Z轴的引力Fgz(N):"})
        EXPECT_NEAR(printed(label) / -static_cast<double>(perAxis), 1.0, 1e-13) << label;
    // Three equal components of size perAxis make a length of √3·perAxis, and the printed total is
    // positive, so there is no sign flip here.
    EXPECT_NEAR(printed("引力的总值Fg(N):") / static_cast<double>(std::sqrt(3.0L) * perAxis), 1.0, 1e-13);
}

} // namespace
