// kalvoria-cli's argument handling in process: the input split at NUL bytes into arguments.
// Runs in a scratch folder of its own, and only names inside it reach save and open.

#include "cli/UCliMain.h"
#include "text/UNumText.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ScratchDir;

void RemoveScratchDir()
{
    std::error_code ignored;
    fs::remove_all(ScratchDir, ignored);
}

// Output is thrown away: only crashes, hangs and sanitizer reports count.
class TNullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<std::string> SplitArgs(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    return args;
}

// A path with a slash could leave the scratch folder.
bool StaysInScratchDir(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg.find('/') != std::string::npos)
            return false;
    return true;
}

// Arrays of up to 100000 entries list 43 MB of text each time; the bad-input tests run
// those sizes, and here they would only make every run slow.
bool SmallArrays(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        std::int32_t n = 0;
        if ((args[i] == "size-fq" || args[i] == "size-fg") && TryStrToInt(args[i + 1], n) && n > 1000)
            return false;
    }
    return true;
}

// A lattice of up to 100000 particles takes its all-particle totals minutes (N² pairs); the
// benchmarks measure those, and here a few hundred particles reach every road.
bool SmallLattices(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--cells" && args[i] != "lattice-shape")
            continue;
        for (std::size_t k = i + 1; k <= i + 3 && k < args.size(); ++k) {
            std::int32_t n = 0;
            if (TryStrToInt(args[k], n) && n > 6)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (fs::temp_directory_path() / "kalvoria-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0)
        std::abort();
    ScratchDir = pattern;
    std::atexit(RemoveScratchDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> args = SplitArgs(data, size);
    if (!StaysInScratchDir(args) || !SmallArrays(args) || !SmallLattices(args))
        return -1;
    TNullBuffer discard;
    std::ostream out(&discard), err(&discard);
    RunCli(args, out, err);
    // Every run starts from an empty folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(ScratchDir)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
    return 0;
}
