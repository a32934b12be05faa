// The real kalvoria-cli stopped with SIGINT (Ctrl+C) during a long command: exit status 130, a
// word on standard error, the output of the commands before it whole and nothing of the stopped
// one. On a terminal it shows a progress line meanwhile, cleared at the end; never elsewhere.
#include "cli/UCliProgress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TArgs = std::vector<std::string>;

// A rock-salt block of 30³ cells (29,791 ions): listed in a moment, its gravity totals take long.
const TArgs Before = {"--a",     "2.82E-10", "--b", "2.82E-10",    "--c",     "2.82E-10", "--q",
                      "1.6E-19", "--cells",  "30",  "30",          "30",      "--charges", "alternating",
                      "lattice", "pair-fq",  "0",   "1",           "1",       "size-fg",   "100000"};

std::string TempPath(const std::string& stem)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "kalvoria-int-" + info->name() + "-" + std::to_string(::getpid()) + "-" + stem;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Exec(const TArgs& args, const std::string& outPath, int errFd)
{
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    if (errFd >= 0)
        ::dup2(errFd, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(KALVORIA_CLI)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KALVORIA_CLI, argv.data());
    ::_exit(127);
}

// The whole run of the commands before the long one: the output an interrupted run must match.
std::string OutputOf(const TArgs& args)
{
    const std::string path = TempPath("reference.txt");
    const pid_t pid = ::fork();
    if (pid == 0)
        Exec(args, path, -1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string bytes = ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

int Threads(pid_t pid)
{
    int n = 0;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (const dirent* e = ::readdir(dir))
            n += e->d_name[0] != '.';
        ::closedir(dir);
    }
    return n;
}

struct TStopped {
    int Status = -1;
    std::string Out, Err;
};

// Runs Before + the long command, waits until the long command is under way, then sends SIGINT.
// On a terminal it is under way once its progress line shows; elsewhere once the totals have
// spread over the cores (a second thread), or after a while on a single core.
TStopped RunAndInterrupt(bool terminal)
{
    TArgs args = Before;
    args.push_back("all-fg");
    const std::string outPath = TempPath("out.txt");
    const std::string errPath = TempPath("err.txt");
    int master = -1;
    pid_t pid;
    if (terminal) {
        pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0)
            Exec(args, outPath, -1);
    } else {
        pid = ::fork();
        if (pid == 0)
            Exec(args, outPath, ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    TStopped result;
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&] { return std::chrono::steady_clock::now() - start; };
    bool underWay = false;
    while (!underWay && waited() < std::chrono::seconds(120)) {
        if (terminal) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0)
                    result.Err.append(buffer, static_cast<std::size_t>(n));
            }
            underWay = result.Err.find("正在计算所有粒子的引力合力…") != std::string::npos;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const bool oneCore = std::thread::hardware_concurrency() < 2 && waited() > std::chrono::seconds(5);
            underWay = Threads(pid) > 1 || oneCore;
        }
    }
    EXPECT_TRUE(underWay);
    ::kill(pid, SIGINT);
    if (terminal)
        for (;;) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // EIO once the program has gone
            result.Err.append(buffer, static_cast<std::size_t>(n));
        }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (master >= 0)
        ::close(master);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.Out = ReadBytes(outPath);
    if (!terminal)
        result.Err = ReadBytes(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

const char* const Interrupted = "kalvoria-cli: interrupted (计算所有粒子的引力合力 stopped, nothing of it written)";

TEST(CliInterrupt, OnATerminalTheProgressLineIsClearedAndTheRunStops)
{
    const std::string before = OutputOf(Before);
    ASSERT_GT(before.size(), 1000000u);
    const TStopped run = RunAndInterrupt(true);
    EXPECT_EQ(run.Status, 130);
    EXPECT_TRUE(run.Out == before) << "output of " << run.Out.size() << " bytes, expected " << before.size();
    // The progress line is rewritten in place, erased, and the word follows on a clean line (the
    // terminal writes a line break as CR LF).
    const std::size_t word = run.Err.rfind(Interrupted);
    ASSERT_NE(word, std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.substr(word), std::string(Interrupted) + "\r\n");
    EXPECT_EQ(run.Err.substr(word - 4, 4), "\r\x1b[K");
    EXPECT_EQ(run.Err.find('\n'), word + std::string(Interrupted).size() + 1);
}

TEST(CliInterrupt, ElsewhereNoProgressLineAndTheSameStop)
{
    const std::string before = OutputOf(Before);
    const TStopped run = RunAndInterrupt(false);
    EXPECT_EQ(run.Status, 130);
    EXPECT_TRUE(run.Out == before) << "output of " << run.Out.size() << " bytes, expected " << before.size();
    EXPECT_EQ(run.Err, std::string(Interrupted) + "\n");
}

// The progress line's words: the work, its share done and the time left from the pace so far.
TEST(CliProgressLine, SaysShareAndTimeLeft)
{
    struct Case {
        long long Done, Total, ElapsedMs;
        const char* Expected;
    } cases[] = {
        {0, 1000, 400, "正在计算晶体的总势能… 0%"},
        {250, 1000, 1000, "正在计算晶体的总势能… 25%，预计还需 3 秒"},
        {100, 1000, 10000, "正在计算晶体的总势能… 10%，预计还需 1 分 30 秒"},
        {999, 1000, 5000, "正在计算晶体的总势能… 99%，预计还需 1 秒"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TProgressLine::Text("计算晶体的总势能", c.Done, c.Total, c.ElapsedMs), c.Expected);
}

} // namespace
