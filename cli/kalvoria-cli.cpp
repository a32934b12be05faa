#include "cli/UCliMain.h"

#include <csignal>
#include <iostream>
#include <signal.h>

int main(int argc, char** argv)
{
    // Over a file-size limit a write should fail with an error, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr);
}
