#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of kalvoria-cli.
enum TCliStatus {
    CliOk = 0,
    CliFailed = 1, // a conversion error, a refused input or a file error
    CliUsage = 2,  // unknown command, missing argument or bad option
};

// Runs kalvoria-cli with args (the arguments after the program name), printing
// the log on out and messages on err. Keeps no state between calls and never
// exits the process, so it can be called in process any number of times.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
