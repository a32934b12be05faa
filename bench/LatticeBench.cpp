// Figures of big lattices: the all-particle totals of 100,000 particles beside the old road and
// the floor (a plain double kernel with Newton's third law), gravity and the total energy beside
// the electric totals, 27,000 particles for LAMMPS to compute the same forces (scripts/bench.sh),
// the Ewald constant, and building the largest lattice.
#include "bench/FloorKernel.h"
#include "bench/OldRoad.h"
#include "lattice/UEnergy.h"
#include "lattice/UMadelung.h"
#include "lattice/Ucrystalnodes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Fills in the three edge counts, the kind and the charge pattern; every other field keeps its
// default value.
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

// Rock salt of 40×50×50 = 100,000 ions (particle 51275 lies on the plane y = z) and of 30³.
TCrystalNodes& Lattice(std::int32_t na, std::int32_t nb, std::int32_t nc)
{
    // Built lattices live for the whole run, keyed by na·1000000 + nb·1000 + nc (39, 49, 49 gives
    // 39049049). Each lattice is therefore built once, outside any timed loop, and shared by every
    // benchmark that asks for it. unique_ptr keeps each lattice at one address while the vector
    // grows.
    static std::vector<std::pair<std::int32_t, std::unique_ptr<TCrystalNodes>>> built;
    for (auto& [key, nodes] : built)
        if (key == na * 1000000 + nb * 1000 + nc)
            return *nodes;
    // Every particle is built from this one template cell, with spacing A = B = C, charge Q and
    // mass M.
    TUnitCell templ;
    templ.A = templ.B = templ.C = 2.82e-10;
    templ.Q = 1.6e-19;
    templ.M = 3.8e-26;
    auto nodes = std::make_unique<TCrystalNodes>();
    nodes->BuildLattice(templ, Shape(na, nb, nc, TLatticeKind::Simple, TChargePattern::Alternating));
    // The force buffers are sized for every particle, so the electric and gravity totals cover the
    // whole lattice.
    nodes->InitFqTemp(nodes->CellCount);
    nodes->InitFgTemp(nodes->CellCount);
    built.emplace_back(na * 1000000 + nb * 1000 + nc, std::move(nodes));
    return *built.back().second;
}

// Each count is one less than the ions along that edge: 39, 49, 49 make the 40×50×50 block, and 29
// makes the 30³ one.
TCrystalNodes& Big() { return Lattice(39, 49, 49); }
TCrystalNodes& Lammps() { return Lattice(29, 29, 29); }

// Wall time: the totals run on every core.
void AllFq100000_Ours(benchmark::State& state)
{
    TCrystalNodes& nodes = Big();
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes.CalcAllFq());
}
// One iteration only, because an N² pass over 100,000 particles is long; real time is used so the
// work of every core counts as wall clock.
BENCHMARK(AllFq100000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void OldRoad(benchmark::State& state, TCrystalNodes& nodes)
{
    // Allocated once, outside the timed loop, so only the summing is measured.
    std::vector<T3DValueNum> totals(static_cast<std::size_t>(nodes.CellCount));
    for (auto _ : state)
        OldSumAllFq(nodes, totals.data());
    benchmark::DoNotOptimize(totals.data());
}
void AllFq100000_Old(benchmark::State& state) { OldRoad(state, Big()); }
BENCHMARK(AllFq100000_Old)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Floor(benchmark::State& state, const TCrystalNodes& nodes)
{
    // The particles are copied into separate coordinate and charge arrays before timing, the
    // layout FloorForces reads.
    TFloorParticles p;
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        p.X.push_back(nodes.Cells[i].X);
        p.Y.push_back(nodes.Cells[i].Y);
        p.Z.push_back(nodes.Cells[i].Z);
        p.Q.push_back(nodes.Cells[i].Q);
    }
    std::vector<double> fx, fy, fz;
    for (auto _ : state)
        FloorForces(p, fx, fy, fz);
    benchmark::DoNotOptimize(fx.data());
}
void AllFq100000_Floor(benchmark::State& state) { Floor(state, Big()); }
BENCHMARK(AllFq100000_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AllFq27000_Old(benchmark::State& state) { OldRoad(state, Lammps()); }
BENCHMARK(AllFq27000_Old)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void AllFq27000_Floor(benchmark::State& state) { Floor(state, Lammps()); }
BENCHMARK(AllFq27000_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void AllFq27000_Ours(benchmark::State& state)
{
    TCrystalNodes& nodes = Lammps();
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes.CalcAllFq());
}
BENCHMARK(AllFq27000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void AllFg27000_Ours(benchmark::State& state)
{
    TCrystalNodes& nodes = Lammps();
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes.CalcAllFg());
}
BENCHMARK(AllFg27000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void TotalEnergy27000_Ours(benchmark::State& state)
{
    TCrystalNodes& nodes = Lammps();
    // The energy of the 27,000-particle lattice, computed with the lattice's own relative
    // permittivity.
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcTotalEnergy(nodes, nodes.Epsr).U);
}
BENCHMARK(TotalEnergy27000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Rock salt as a simple lattice with equal edges of 5.64e-10, measured against caesium chloride's
// body-centred lattice below.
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

// The counts 24999, 1, 1 give 25000×2×2 = 100,000 particles with the Same charge pattern, rebuilt
// into the same object on every iteration.
void Build100000(benchmark::State& state)
{
    TCrystalNodes nodes;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            nodes.BuildLattice(TUnitCell(), Shape(24999, 1, 1, TLatticeKind::Simple, TChargePattern::Same)));
}
BENCHMARK(Build100000)->Unit(benchmark::kMillisecond);

} // namespace
