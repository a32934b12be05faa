/*
 * Computes the pairwise Coulomb forces of all particles as the reference floor for the benchmarks.
 * FloorForces deals the rows out over the hardware threads and gives each thread its own three
 * force arrays, so no two threads write the same memory. Once every thread has joined, it adds
 * those arrays together.
 */
#include "bench/FloorKernel.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// Row i against j > i: the pair's force goes to i and, reversed, to j.
void Rows(const TFloorParticles& p, std::size_t first, std::size_t step, double* __restrict fx, double* __restrict fy,
          double* __restrict fz)
{
    const std::size_t n = p.X.size();
    const double* __restrict x = p.X.data();
    const double* __restrict y = p.Y.data();
    const double* __restrict z = p.Z.data();
    const double* __restrict q = p.Q.data();
    for (std::size_t i = first; i < n; i += step) {
        const double xi = x[i], yi = y[i], zi = z[i], qi = q[i];
        double ax = 0, ay = 0, az = 0;
        // Row i has n − i − 1 pairs, so the first rows are the longest.
        for (std::size_t j = i + 1; j < n; ++j) {
            const double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
            const double r2 = dx * dx + dy * dy + dz * dz;
            // s is qi·qj/r³, so s·d is the force on i along d, and its negative goes to j.
            const double s = qi * q[j] / (r2 * std::sqrt(r2));
            ax += s * dx;
            ay += s * dy;
            az += s * dz;
            fx[j] -= s * dx;
            fy[j] -= s * dy;
            fz[j] -= s * dz;
        }
        fx[i] += ax;
        fy[i] += ay;
        fz[i] += az;
    }
}

} // namespace

void FloorForces(const TFloorParticles& p, std::vector<double>& fx, std::vector<double>& fy, std::vector<double>& fz)
{
    const std::size_t n = p.X.size();
    // hardware_concurrency may report 0, so at least one thread, the caller, is always used.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Three zeroed arrays of n per thread: 8 threads and 100,000 particles make 24 arrays holding
    // 2.4 million doubles.
    std::vector<std::vector<double>> copies(3 * threads, std::vector<double>(n, 0.0));
    std::vector<std::thread> pool;
    // Rows dealt out in turn, so every thread gets long and short ones.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&, t] { Rows(p, t, threads, copies[3 * t].data(), copies[3 * t + 1].data(), copies[3 * t + 2].data()); });
    Rows(p, 0, threads, copies[0].data(), copies[1].data(), copies[2].data());
    for (std::thread& t : pool)
        t.join();
    fx.assign(n, 0.0), fy.assign(n, 0.0), fz.assign(n, 0.0);
    for (unsigned t = 0; t < threads; ++t)
        for (std::size_t i = 0; i < n; ++i) {
            fx[i] += copies[3 * t][i];
            fy[i] += copies[3 * t + 1][i];
            fz[i] += copies[3 * t + 2][i];
        }
}
