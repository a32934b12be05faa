/*
 * Runs a per-row callback over every index below count. Small work, or a single core, runs
 * serially on the calling thread. Otherwise cores−1 worker threads and the caller claim fixed-size
 * chunks from a shared atomic counter until it passes count. Only the caller reports progress. The
 * first exception stops further chunks from being claimed, every thread is joined, and then the
 * caller's exception is rethrown before a worker's.
 */
#include "lattice/UParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Below this many pairs a thread costs more than it saves.
constexpr std::int64_t ThreadedPairs = 1 << 16;
// About a millisecond of pairs per chunk: the progress dialog stays lively.
constexpr std::int64_t ChunkPairs = 1 << 19;

} // namespace

void ForEachRow(std::int32_t count, std::int64_t pairsPerRow, const std::function<void(std::int32_t)>& row,
                const TRowProgress& progress)
{
    if (count <= 0)
        return;
    // A pairsPerRow of 0 or less counts as 1, so the size still grows with the number of rows.
    const std::int64_t pairs = std::int64_t(count) * std::max<std::int64_t>(pairsPerRow, 1);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (pairs < ThreadedPairs || cores == 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            row(i);
            // In serial mode progress is reported after every 64th row and once at the end.
            if (progress && (i & 63) == 63)
                progress(i + 1, count);
        }
        if (progress)
            progress(count, count);
        return;
    }
    // Example: with pairsPerRow 1000 the chunk is 524288/1000 = 524 rows; with count 10000 it is
    // capped at 10000/64 = 156, so there are at least about 64 chunks to share out.
    const auto chunk = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(ChunkPairs / std::max<std::int64_t>(pairsPerRow, 1), 1, std::max(1, count / 64)));
    std::atomic<std::int32_t> next{0};
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    auto work = [&](bool caller) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            // fetch_add may step past count; a thread whose chunk starts at or past count stops.
            const std::int32_t first = next.fetch_add(chunk);
            if (first >= count)
                return;
            const std::int32_t last = std::min(count, first + chunk);
            for (std::int32_t i = first; i < last; ++i)
                row(i);
            // finished counts rows done by every thread, so the caller's report covers all
            // threads' work.
            const std::int32_t finished = done.fetch_add(last - first) + (last - first);
            if (caller && progress)
                progress(finished, count);
        }
    };
    std::vector<std::thread> threads;
    std::exception_ptr threadError;
    std::atomic<bool> errorTaken{false};
    for (unsigned t = 1; t < cores; ++t)
        threads.emplace_back([&] {
            try {
                work(false);
            } catch (...) {
                failed = true;
                // Only the first worker exception is kept; the exchange makes sure threadError is
                // written once.
                if (!errorTaken.exchange(true))
                    threadError = std::current_exception();
            }
        });
    try {
        work(true);
    } catch (...) {
        failed = true;
        error = std::current_exception();
    }
    // Every thread is joined before any rethrow, because the lambdas hold references to this
    // frame's locals.
    for (std::thread& t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
    if (threadError)
        std::rethrow_exception(threadError);
    if (progress)
        progress(count, count);
}
