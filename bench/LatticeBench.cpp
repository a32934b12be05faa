// Figures of big lattices: the all-particle electric totals of 9261 particles (LAMMPS
// computes the same forces in scripts/bench.sh), the Ewald constant, and building the largest lattice.
#include "lattice/UMadelung.h"
#include "lattice/Ucrystalnodes.h"

#include <benchmark/benchmark.h>

namespace {

TLatticeShape Shape(std::int32_t na, std::int32_t nb, std::int32_t nc, TLatticeKind kind, TChargePattern charges)
{
    TLatticeShape s;
    s.NA = na;
    s.NB = nb;
    s.NC = nc;
    s.Kind = kind;
    s.Charges = charges;
    return s;
}

// Wall time: the totals run on every core.
void AllFq9261_Ours(benchmark::State& state)
{
    TCrystalNodes nodes;
    nodes.BuildLattice(TUnitCell(), Shape(20, 20, 20, TLatticeKind::Simple, TChargePattern::Alternating));
    nodes.InitFqTemp(nodes.CellCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes.CalcAllFq());
}
BENCHMARK(AllFq9261_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void EwaldRockSalt(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EwaldMadelung(TLatticeKind::Simple, 5.64e-10, 5.64e-10, 5.64e-10));
}
BENCHMARK(EwaldRockSalt)->Unit(benchmark::kMillisecond);

void EwaldCaesiumChloride(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EwaldMadelung(TLatticeKind::BodyCentred, 4.12e-10, 4.12e-10, 4.12e-10));
}
BENCHMARK(EwaldCaesiumChloride)->Unit(benchmark::kMillisecond);

void Build100000(benchmark::State& state)
{
    TCrystalNodes nodes;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            nodes.BuildLattice(TUnitCell(), Shape(24999, 1, 1, TLatticeKind::Simple, TChargePattern::Same)));
}
BENCHMARK(Build100000)->Unit(benchmark::kMillisecond);

} // namespace
