#include "cli/UCliMain.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int)
{
    Interrupted.store(true);
}

} // namespace

int main(int argc, char** argv)
{
    // Over a file-size limit a write should fail with an error, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl+C stops the running command; the log of those before it is still written.
    struct sigaction interrupt = {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESTART;
    sigaction(SIGINT, &interrupt, nullptr);

    TCliTerminal terminal;
    // Scripts and captured logs get no progress line.
    terminal.ProgressLine = isatty(STDERR_FILENO) == 1;
    terminal.Interrupted = &Interrupted;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr, terminal);
}
