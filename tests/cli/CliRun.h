#pragma once

// kalvoria-cli run in process, with what it printed.

#include "cli/UCliMain.h"

#include <sstream>
#include <string>
#include <vector>

using TArgs = std::vector<std::string>;

struct TRun {
    int Status;
    std::string Out, Err;
};

inline TRun RunTool(const TArgs& args)
{
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}
