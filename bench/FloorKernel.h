#pragma once

#include <cstdint>
#include <vector>

// The floor of the all-particle totals: the plainest fast N² kernel, in doubles, each pair
// once (Newton's third law) with a copy of the forces per thread, vectorised by the compiler
// with the same options as the lattice's own kernels. Forces in units of k = 1/(4π·ε0).
struct TFloorParticles {
    std::vector<double> X, Y, Z, Q;
};
void FloorForces(const TFloorParticles& p, std::vector<double>& fx, std::vector<double>& fy, std::vector<double>& fz);
