// Runs two programs alternately and reports, per program, the medians of:
// wall time from fork to exit, the time the program itself reports on its
// first output line (start-up probes: ms from launch to the first paint), and
// the peak resident memory. Usage:
//   bench-launch RUNS LABEL_A 'PROG ARGS' LABEL_B 'PROG ARGS'
// The launch time is passed as KALVORIA_LAUNCH_NS (CLOCK_MONOTONIC).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct Run {
    double wallMs = 0, reportedMs = 0, maxRssKb = 0;
};

Run RunOnce(const std::string& command)
{
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;)
        words.push_back(w);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        std::exit(3);
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("KALVORIA_LAUNCH_NS", std::to_string(start).c_str(), 1);
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.wallMs = (NowNs() - start) / 1e6;
    r.maxRssKb = static_cast<double>(usage.ru_maxrss);
    r.reportedMs = std::atof(out.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command.c_str(), status);
        std::exit(1);
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s RUNS LABEL_A 'PROG ARGS' LABEL_B 'PROG ARGS'\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Run> a, b;
    RunOnce(argv[3]); // warm the page cache for both
    RunOnce(argv[5]);
    for (int i = 0; i < runs; ++i) {
        a.push_back(RunOnce(argv[3]));
        b.push_back(RunOnce(argv[5]));
    }
    for (auto [label, rs] : {std::pair{argv[2], &a}, std::pair{argv[4], &b}}) {
        std::vector<double> wall, reported, rss;
        for (const Run& r : *rs) {
            wall.push_back(r.wallMs);
            reported.push_back(r.reportedMs);
            rss.push_back(r.maxRssKb);
        }
        std::printf("%s wall_ms=%.3f reported_ms=%.3f maxrss_kb=%.0f\n", label, Median(wall), Median(reported),
                    Median(rss));
    }
    return 0;
}
