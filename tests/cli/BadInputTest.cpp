// The bad-input sweep through kalvoria-cli: every number, index and size argument with the
// texts a user might give it, and record files of every awkward kind. Every refusal names its
// reason in a bounded message, every accepted value prints as a number, and no failed save
// touches the old record.

#include "tests/cli/CliRun.h"

#include "commands/UCommands.h"
#include "lattice/Ucrystalnodes.h"
#include "text/UException.h"
#include "text/UNumText.h"
#include "text/URecordFile.h"
#include "tests/ReportNumbers.h"
#include "tests/TempDirTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 1 << 20 = 1048576 digits: a number far beyond any double, long enough to show that the refusal
// message stays bounded (at most 1010 bytes in the sweep below).
const std::string Megabyte(1 << 20, '9');

// Texts that no number field and no index or size field takes.
const TArgs NotNumbers = {"", "   ", "1,5", "abc", "1e999", "nan", "inf", "１，５", "１２ａ", Megabyte};

// Extremes that every number field takes, and how the program prints them.
struct TExtreme {
    const char* Text;
    // What the log shows for Text: -0 loses its sign, 1e-400 underflows to 0, and full-width
    // digits print in their ASCII form.
    const char* Printed;
};
// Full width as a Chinese input method types it reads as its ASCII form.
const TExtreme Extremes[] = {{"1e308", "1E308"}, {"5e-324", "4.94065645841247E-324"}, {"-0", "0"}, {"-1e-400", "0"},
                             {"－２．５Ｅ－１０", "-2.5E-10"}};

// The exact standard-error text for a refused number: the conversion message passed through
// ShortMessage, ended by one newline.
std::string FloatError(const std::string& text)
{
    return ShortMessage("'" + text + "' is not a valid floating point value") + "\n";
}

// The same for index and size arguments, which convert as integers.
std::string IntError(const std::string& text)
{
    return ShortMessage("'" + text + "' is not a valid integer value") + "\n";
}

// One number argument of one command: the arguments with text in that place, and the label
// under which the program prints the value again ("" when it does not).
struct TNumberField {
    // Only used in the failure trace; several fields share a name, so the trace also carries a
    // group number.
    const char* Name;
    // Builds the whole argument list with the given text in this field's place.
    std::function<TArgs(const std::string&)> Args;
    // Label printed just before the value in the log; "" skips the echo check.
    const char* Echo;
};

// Appends a lattice and every report command after the field's command, so an accepted extreme
// flows through each report and every printed number can be checked by FirstMalformedNumber.
TArgs WithReports(TArgs args)
{
    for (const char* a : {"lattice", "size-fq", "8", "size-fg", "8", "total-fq", "0", "total-fg", "7", "all-fq",
                          "all-fg", "pair-fq", "0", "7", "1", "pair-fg", "0", "4", "probe", "2E-8", "0", "0", "1E-8",
                          "1E-8", "1"})
        args.emplace_back(a);
    return args;
}

std::vector<TNumberField> NumberFields()
{
    std::vector<TNumberField> fields;
    // Setup takes the five template values after its name; k picks the one that gets the text, and
    // the other four stay 1E-8.
    const char* const setupNames[] = {"a", "b", "c", "m", "q"};
    const char* const setupEchoes[] = {"X位置(m):", "Y位置(m):", "Z位置(m):", "", ""};
    for (int k = 0; k < 5; ++k) {
        fields.push_back({setupNames[k],
                          [k](const std::string& v) {
                              TArgs args = {"setup", "晶体", "1E-8", "1E-8", "1E-8", "1E-8", "1E-8"};
                              // Index 0 is "setup" and 1 the name, so value k sits at 2 + k.
                              args[2 + k] = v;
                              return WithReports(args);
                          },
                          setupEchoes[k]});
        fields.push_back({"template option",
                          [k, setupNames](const std::string& v) {
                              // The same template value given as an option (--a, --b, ...), so the
                              // echo label is the setup one.
                              return WithReports({std::string("--") + setupNames[k], v});
                          },
                          setupEchoes[k]});
    }
    // The probe's six values: three coordinates, mass, charge and the permittivity, which is not
    // echoed.
    const char* const probeEchoes[] = {"X轴坐标X（米）：", "Y轴坐标Y（米）：", "Z轴坐标Z（米）：",
                                       "质量m（kg）：",   "电量q（C）：",     ""};
    for (int k = 0; k < 6; ++k)
        fields.push_back({"probe",
                          [k](const std::string& v) {
                              TArgs args = {"probe", "1E-8", "1E-8", "1E-8", "1E-8", "1E-8", "1"};
                              // args[0] is the command, so value k sits at 1 + k; the probe runs
                              // without lattice and reports.
                              args[1 + k] = v;
                              return args;
                          },
                          probeEchoes[k]});
    // The permittivity of pair-fq, which the log does not echo.
    fields.push_back(
        {"pair-fq permittivity", [](const std::string& v) { return TArgs{"lattice", "pair-fq", "0", "7", v}; }, ""});
    return fields;
}

// Every field must refuse each NotNumbers text with exactly the float message, and take each
// extreme, echoing it as printed where it has a label and leaving no malformed number anywhere in
// the log.
TEST(CliBadInput, EveryNumberFieldRefusesWhatIsNoNumberAndTakesTheExtremes)
{
    int field = 0;
    for (const TNumberField& f : NumberFields()) {
        // The running group number tells apart fields with the same name, such as the six "probe"
        // groups.
        SCOPED_TRACE(std::string(f.Name) + ", argument group " + std::to_string(field++));
        for (const std::string& text : NotNumbers) {
            // Only the first 20 characters go into the trace, so the megabyte text does not flood
            // the output.
            SCOPED_TRACE("'" + text.substr(0, 20) + "'");
            const TRun run = RunTool(f.Args(text));
            EXPECT_EQ(run.Status, CliFailed);
            EXPECT_EQ(run.Err, FloatError(text));
            EXPECT_LE(run.Err.size(), 1010u);
        }
        for (const TExtreme& x : Extremes) {
            SCOPED_TRACE(x.Text);
            const TRun run = RunTool(f.Args(x.Text));
            EXPECT_EQ(run.Status, CliOk);
            EXPECT_EQ(run.Err, "");
            if (*f.Echo) {
                // Label, printed value and CRLF together, so the value must end where the line
                // ends.
                EXPECT_NE(run.Out.find(f.Echo + std::string(x.Printed) + "\r\n"), std::string::npos);
            }
            EXPECT_EQ(FirstMalformedNumber(run.Out), "");
        }
    }
}

// The notice a total command appends for an index past the last cell.
const char* const IndexTooLarge = "当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n";

// Each index field is tried with -1, 8 (one past the cells 0 to 7 of the default lattice) and
// INT_MAX, and with texts that are no int, including 2147483648 (INT_MAX + 1), hex and a fraction.
TEST(CliBadInput, EveryIndexFieldRefusesOrStopsAsTheWindowDoes)
{
    // The log of a bare lattice run; every refused index run must print exactly this first.
    const std::string lattice = RunTool({"lattice"}).Out;
    struct TIndexField {
        const char* Name;
        std::function<TArgs(const std::string&)> Args;
        std::string (*Notice)(const std::string& index); // what a whole number out of range appends
    };
    const auto nothing = [](const std::string&) { return std::string(); };
    // For total-fq, -1 appends FqFailedText and a too-large index IndexTooLarge; the pair commands
    // append nothing.
    const auto fqNotice = [](const std::string& i) { return std::string(i == "-1" ? FqFailedText : IndexTooLarge); };
    const auto fgNotice = [](const std::string& i) { return std::string(i == "-1" ? FgFailedText : IndexTooLarge); };
    const TIndexField fields[] = {
        {"pair-fq first", [](const std::string& v) { return TArgs{"lattice", "pair-fq", v, "1", "1"}; }, nothing},
        {"pair-fq second", [](const std::string& v) { return TArgs{"lattice", "pair-fq", "0", v, "1"}; }, nothing},
        {"pair-fg first", [](const std::string& v) { return TArgs{"lattice", "pair-fg", v, "1"}; }, nothing},
        {"pair-fg second", [](const std::string& v) { return TArgs{"lattice", "pair-fg", "0", v}; }, nothing},
        {"total-fq", [](const std::string& v) { return TArgs{"lattice", "size-fq", "8", "total-fq", v}; }, fqNotice},
        {"total-fg", [](const std::string& v) { return TArgs{"lattice", "size-fg", "8", "total-fg", v}; }, fgNotice},
    };
    for (const TIndexField& f : fields) {
        SCOPED_TRACE(f.Name);
        for (const std::string index : {"-1", "8", "2147483647"}) {
            SCOPED_TRACE(index);
            const TRun run = RunTool(f.Args(index));
            // The log as the window shows it; the reason on standard error and status 1 at the end.
            EXPECT_EQ(run.Status, CliFailed);
            const std::string name = f.Name;
            // The command is the field name up to its first space, e.g. "pair-fq first" gives
            // "pair-fq".
            const std::string command = name.substr(0, name.find(' '));
            EXPECT_EQ(run.Err, "kalvoria-cli: " + command + ": 元胞序号" + index + "不在晶格中，晶格的粒子序号是0到7！\n");
            const std::string notice = f.Notice(index);
            // A notice follows the lattice log with one more CRLF.
            EXPECT_EQ(run.Out, notice.empty() ? lattice : lattice + notice + "\r\n");
        }
        TArgs refused = NotNumbers;
        refused.insert(refused.end(), {"2147483648", "0x1", "1.5"});
        for (const std::string& text : refused) {
            SCOPED_TRACE("'" + text.substr(0, 20) + "'");
            const TRun run = RunTool(f.Args(text));
            EXPECT_EQ(run.Status, CliFailed);
            EXPECT_EQ(run.Err, IntError(text));
            // A refused conversion adds nothing to the lattice log.
            EXPECT_EQ(run.Out, lattice);
        }
    }
}

// 0 and -5 are below the allowed range, 100000 is the largest size taken, 100001 and INT_MAX are
// above it; non-integer texts get the integer message.
TEST(CliBadInput, ArraySizes)
{
    for (const char* command : {"size-fq", "size-fg"}) {
        SCOPED_TRACE(command);
        const struct {
            const char* Size;
            int Status;
            std::string Err;
        } cases[] = {
            {"0", CliFailed, std::string(SizeTooSmallText) + "\n"},
            {"-5", CliFailed, std::string(SizeTooSmallText) + "\n"},
            {"100000", CliOk, ""},
            {"100001", CliFailed, std::string(SizeTooLargeText) + "\n"},
            {"2147483647", CliFailed, std::string(SizeTooLargeText) + "\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Size);
            // The other array sized too: the totals then refuse only for this one.
            const TRun run =
                RunTool({"lattice", "size-fq", "8", "size-fg", "8", command, c.Size, "total-fq", "0", "total-fg", "0"});
            EXPECT_EQ(run.Status, c.Status);
            EXPECT_EQ(run.Err, c.Err);
        }
        for (const std::string& text : NotNumbers) {
            SCOPED_TRACE("'" + text.substr(0, 20) + "'");
            // The lattice comes first, so only the size argument itself can be refused.
            const TRun run = RunTool({"lattice", command, text});
            EXPECT_EQ(run.Status, CliFailed);
            EXPECT_EQ(run.Err, IntError(text));
        }
    }
}

TEST(CliBadInput, ProbeAtZeroDistanceAndAt1e300th)
{
    // At the template there is no force; 1e-300 m away both forces overflow.
    const TRun atTemplate = RunTool({"probe", "0", "0", "0", "1E-8", "1E-8", "1"});
    EXPECT_NE(atTemplate.Out.find("万有引力q1（N):0\r\n电磁引力qc1（N):0\r\n"), std::string::npos);
    // 1e-300 is echoed as 1E-300, and both forces print as infinities, which the report rule
    // accepts.
    const TRun close = RunTool({"probe", "1e-300", "0", "0", "1E-8", "1E-8", "1"});
    EXPECT_NE(close.Out.find("X轴坐标X（米）：1E-300\r\n"), std::string::npos);
    EXPECT_NE(close.Out.find("万有引力q1（N):-INF\r\n电磁引力qc1（N):INF\r\n"), std::string::npos);
    EXPECT_EQ(close.Status, CliOk);
}

// --- record files ---------------------------------------------------------------------

using CliFiles = TempDirTest;

// Seven kinds of content must open into the exact log bytes listed; then a missing file, a folder
// and a huge sparse file must be refused with a two-line error while the earlier lattice log stays
// as printed.
TEST_F(CliFiles, OpenEveryKindOfFile)
{
    fs::create_directory(Dir / "folder");
    std::ofstream(Path("huge.txt")).close();
    fs::resize_file(Path("huge.txt"), std::uintmax_t{1} << 40); // 1 TiB, more than memory; sparse: no disk space
    const struct {
        const char* What;
        const char* Name;
        std::string Bytes; // written unless empty and the file is one of the prepared ones
        std::string Log;   // what the log then holds
    } cases[] = {
        {"empty file", "empty.txt", "", ""},
        {"text with NUL bytes", "nul.txt", std::string("a\0b\r\n\0", 6), std::string("a\0b\r\n\0", 6)},
        {"binary", "binary.dat", std::string("\0\xFF\x80\x01\xC1\xA3", 6), std::string("\0\xEF\xBF\xBD\xEF\xBF\xBD\x01粒", 11)},
        {"invalid GB18030", "invalid.txt", "\xC1\xA3\x81\x30", "粒\xEF\xBF\xBD" "0"},
        {"UTF-8 with a byte-order mark", "bom.txt", "\xEF\xBB\xBF粒子\r\n", "粒子\r\n"},
        {"UTF-8 without one", "utf8.txt", "粒子😀\r\n", "粒子😀\r\n"},
        {"LF only", "lf.txt", "\xC1\xA3\na\n\nb", "粒\r\na\r\n\r\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The file is written even for empty bytes, so empty.txt exists with length zero.
        Write(Path(c.Name), c.Bytes);
        const TRun run = RunTool({"open", Path(c.Name)});
        EXPECT_EQ(run.Status, CliOk);
        EXPECT_EQ(run.Out, c.Log);
        EXPECT_EQ(run.Err, "");
    }
    // The open error, and why on a second line.
    const struct {
        const char* Name;
        std::string Reason;
    } refusals[] = {
        {"missing.txt", "文件不存在。\n"},
        {"folder", "这是一个文件夹，不是文件。\n"},
        {"huge.txt", "文件有1099511.6 MB，内存不够打开它：现在最多能打开"},
    };
    // huge.txt has 2^40 = 1099511627776 bytes, shown in decimal megabytes as 1099511.6; only the
    // first Reason.size() bytes of the second line are compared, so what follows may vary.
    for (const auto& refused : refusals) {
        SCOPED_TRACE(refused.Name);
        const TRun run = RunTool({"lattice", "open", Path(refused.Name)});
        EXPECT_EQ(run.Status, CliFailed);
        // The first line, newline included, must be the open error for that path.
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1), "Cannot open file " + Path(refused.Name) + "\n");
        EXPECT_EQ(run.Err.substr(run.Err.find('\n') + 1, refused.Reason.size()), refused.Reason);
        // A failed open leaves the log as the lattice run made it.
        EXPECT_EQ(run.Out, RunTool({"lattice"}).Out);
    }
}

// A name with a character outside code page 936 must come back unchanged from the saved record,
// and the reopened log must equal the saving run's log.
TEST_F(CliFiles, NameBeyondCodePage936SurvivesSaveAndOpen)
{
    const TRun saved = RunTool({"--name", "粒子😀", "lattice", "save", Path("emoji.txt")});
    EXPECT_EQ(saved.Status, CliOk);
    const TRun opened = RunTool({"open", Path("emoji.txt")});
    EXPECT_NE(opened.Out.find("名称：粒子😀\r\n"), std::string::npos);
    EXPECT_EQ(opened.Out, saved.Out);
}

// A path under a missing folder and a path that is itself a folder both get the create error; the
// folder and the file inside it stay as they were, and no missing folder appears.
TEST_F(CliFiles, RefusedSavesKeepTheOldFile)
{
    fs::create_directory(Dir / "folder");
    Write(Path("folder/old.txt"), "old record");
    for (const std::string& target : {Path("missing/x.txt"), Path("folder")}) {
        SCOPED_TRACE(target);
        const TRun run = RunTool({"lattice", "save", target});
        EXPECT_EQ(run.Status, CliFailed);
        EXPECT_EQ(run.Err, "Cannot create file " + target + "\n");
    }
    EXPECT_TRUE(fs::is_directory(Dir / "folder"));
    EXPECT_EQ(Read(Path("folder/old.txt")), "old record");
    EXPECT_FALSE(fs::exists(Dir / "missing"));
}

// The exports are written as records are; without a lattice there is nothing to write.
TEST_F(CliFiles, ExportsRefuseWithoutALatticeAndKeepTheOldFile)
{
    fs::create_directory(Dir / "folder");
    for (const char* command : {"export-lammps", "export-xyz"}) {
        SCOPED_TRACE(command);
        // Rewritten each round, since the previous round's successful export replaced it.
        Write(Path("old.data"), "old export");
        const TRun none = RunTool({command, Path("old.data")});
        EXPECT_EQ(none.Status, CliFailed);
        EXPECT_EQ(none.Err, "晶格中还没有粒子，请先建立晶格（计算指定元胞的立方体单晶格位置数据）！\n");
        EXPECT_EQ(Read(Path("old.data")), "old export");
        // A path under a missing folder, and the folder's own path.
        for (const std::string& target : {Path("missing/x.data"), Path("folder")}) {
            const TRun run = RunTool({"lattice", command, target});
            EXPECT_EQ(run.Status, CliFailed);
            EXPECT_EQ(run.Err, "Cannot create file " + target + "\n");
        }
        EXPECT_TRUE(fs::is_directory(Dir / "folder"));
        // A real export over the old file replaces its content.
        const TRun ok = RunTool({"lattice", command, Path("old.data")});
        EXPECT_EQ(ok.Status, CliOk);
        EXPECT_NE(Read(Path("old.data")), "old export");
        EXPECT_EQ(EntriesInDir(), 2u); // no temporary file left beside it
    }
}

TEST_F(CliFiles, SaveOnAReadOnlyFileSystemKeepsTheOldFile)
{
    // Root ignores permissions, so a file system mounted read-only does the refusing.
    const std::string mountPoint = Path("ro");
    fs::create_directory(mountPoint);
    // Mounting needs the right to mount; without it the test is skipped rather than failed.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    const std::string file = mountPoint + "/old.txt";
    Write(file, "old record");
    // Remounted read-only only after old.txt is written, so the save meets an existing file it
    // cannot replace.
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const TRun run = RunTool({"lattice", "save", file});
    EXPECT_EQ(run.Status, CliFailed);
    EXPECT_EQ(run.Err, "Cannot create file " + file + "\n");
    EXPECT_EQ(Read(file), "old record");
    ::umount(mountPoint.c_str());
}

// The real tool under a file-size limit far below the record: the write fails part-way.
TEST_F(CliFiles, SaveThatFailsPartWayKeepsTheOldFile)
{
    const std::string file = Path("old.txt");
    Write(file, "old record");
    const std::string errFile = Path("stderr.txt");
    // Forked so that the file-size limit and the redirected streams apply only to the child, which
    // then runs the built tool binary.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A 512-byte soft limit on file size; writing past it sends SIGXFSZ, whose default action
        // ends the process, so the exit checks below also require the tool to survive it and
        // report the failure.
        const rlimit limit{512, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 99 (redirect failed) and 98 (exec failed) differ from the tool's own statuses.
        if (!std::freopen(errFile.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
            ::_exit(99);
        ::execl(KALVORIA_CLI, KALVORIA_CLI, "lattice", "size-fq", "8", "all-fq", "save",
                file.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    // Reaps the child so its exit status can be checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), CliFailed);
    EXPECT_EQ(Read(errFile), "Cannot create file " + file + "\n");
    EXPECT_EQ(Read(file), "old record");
    // The two entries are old.txt and stderr.txt.
    EXPECT_EQ(EntriesInDir(), 2u); // no temporary file left beside it
}

} // namespace
