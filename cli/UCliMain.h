#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

// Exit statuses of kalvoria-cli.
enum TCliStatus {
    CliOk = 0,
    CliFailed = 1, // a conversion error, a refused input or a file error
    CliUsage = 2,  // unknown command, missing argument or bad option
    CliInterrupted = 130, // stopped by SIGINT (Ctrl+C), as a shell reports a program it interrupted
};

// What kalvoria-cli's process gives a run: a progress line on standard error (only when it is
// a terminal), and the flag its SIGINT handler sets, which stops the running command.
struct TCliTerminal {
    bool ProgressLine = false;
    const std::atomic<bool>* Interrupted = nullptr;
};

// Runs kalvoria-cli with args (the arguments after the program name), printing
// the log on out and messages on err. Keeps no state between calls and never
// exits the process, so it can be called in process any number of times.
// Interrupted, the commands finished before are written whole and nothing of the stopped one.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const TCliTerminal& terminal = {});
