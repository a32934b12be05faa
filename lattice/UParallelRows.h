#pragma once

#include <cstdint>
#include <functional>

// Told from the calling thread how many rows are done out of how many.
using TRowProgress = std::function<void(long long done, long long total)>;

// Runs row(i) for every i below count, spread over the machine's cores when the work is large
// (pairsPerRow is a hint of its size). Each row must write only its own results, so what a
// row computes never depends on how the rows were shared out. The calling thread works too
// and is the only one that calls progress.
void ForEachRow(std::int32_t count, std::int64_t pairsPerRow, const std::function<void(std::int32_t)>& row,
                const TRowProgress& progress = nullptr);
