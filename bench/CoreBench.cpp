// Core figures, each beside its floor in the same run: number text against
// std::to_chars, and the all-particle totals with their report against the
// same 64 numbers through std::to_chars.
#include "lattice/Ucrystalnodes.h"
#include "text/UNumText.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <random>
#include <vector>

namespace {

std::vector<double> SampleValues()
{
    std::mt19937_64 random(2021);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> values(4096);
    for (double& v : values)
        v = mantissa(random) * std::pow(10.0, exponent(random));
    return values;
}

const std::vector<double>& Values()
{
    static const std::vector<double> values = SampleValues();
    return values;
}

void NumberText_Ours(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = FloatToStr(Values()[i++ & 4095]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(NumberText_Ours);

void NumberText_Floor(benchmark::State& state)
{
    std::size_t i = 0;
    char buf[32];
    for (auto _ : state) {
        auto res = std::to_chars(buf, buf + sizeof buf, Values()[i++ & 4095], std::chars_format::general, 15);
        benchmark::DoNotOptimize(res.ptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(NumberText_Floor);

void AllTotals_Ours(benchmark::State& state)
{
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    nodes.InitFqTemp(8);
    for (auto _ : state) {
        nodes.CalcAllFq();
        std::string text = nodes.AllFqText();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(AllTotals_Ours);

// The 64 numbers of the eight reports (eight per report), formatted into one buffer.
void AllTotals_Floor(benchmark::State& state)
{
    char buf[64 * 32];
    std::size_t i = 0;
    for (auto _ : state) {
        char* p = buf;
        for (int n = 0; n < 64; ++n)
            p = std::to_chars(p, buf + sizeof buf, Values()[i++ & 4095], std::chars_format::general, 15).ptr;
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AllTotals_Floor);

} // namespace

BENCHMARK_MAIN();
