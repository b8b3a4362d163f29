// Sums of per-source rows (betweenness and other all-sources measures) in
// an order fixed by the graph alone: the sources are cut into contiguous
// chunks whose number depends on the source count and the row length only,
// each chunk is summed source by source into its own partial row, and the
// partial rows are added in chunk order.
#ifndef NETSTRAIN_SUMS_SOURCE_CHUNKS_HPP
#define NETSTRAIN_SUMS_SOURCE_CHUNKS_HPP

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "threads/threads.hpp"

namespace netstrain {

// Chunks of sources: at most this many, so that the last chunks to finish
// leave few workers idle on up to a few dozen threads.
constexpr long long max_source_chunks = 128;
// The partial rows of all chunks together take at most this many doubles
// (256 MiB), or one row when a single row is larger.
constexpr long long partial_row_budget = 1LL << 25;

inline long long source_chunk_count(long long num_sources, std::size_t row_length) {
    const long long by_memory =
        std::max(1LL, partial_row_budget / std::max<long long>(1, row_length));
    return std::max(1LL, std::min({num_sources, max_source_chunks, by_memory}));
}

// Sum over all sources of row contributions, the same bits for every
// thread count: the sources 0 .. num_sources-1 are cut into contiguous
// chunks (their number fixed by num_sources and row_length); each worker
// has its own Space; add_source(space, source, partial) adds one source's
// contribution to its chunk's partial row; the partial rows are then added
// in chunk order. O(chunks * row_length) on top of the sources.
template <class Space, class MakeSpace, class AddSource>
std::vector<double> sum_over_sources(long long num_sources, std::size_t row_length,
                                     long long work_per_source, int num_threads,
                                     const std::atomic<bool>& cancelled,
                                     MakeSpace&& make_space, AddSource&& add_source) {
    std::vector<double> total(row_length, 0.0);
    if (num_sources <= 0) {
        return total;
    }
    const long long chunks = source_chunk_count(num_sources, row_length);
    std::vector<std::vector<double>> partial(static_cast<std::size_t>(chunks));
    const long long per_chunk = (num_sources + chunks - 1) / chunks;
    const int workers =
        worker_count(chunks, total_work(per_chunk, work_per_source), num_threads);
    std::vector<Space> spaces(static_cast<std::size_t>(workers));
    std::vector<char> prepared(static_cast<std::size_t>(workers), 0);
    parallel_for_items(chunks, workers, cancelled, [&](int worker, long long chunk) {
        Space& space = spaces[static_cast<std::size_t>(worker)];
        if (!prepared[static_cast<std::size_t>(worker)]) {
            make_space(space);
            prepared[static_cast<std::size_t>(worker)] = 1;
        }
        std::vector<double>& row = partial[static_cast<std::size_t>(chunk)];
        row.assign(row_length, 0.0);
        const long long begin = chunk * num_sources / chunks;
        const long long end = (chunk + 1) * num_sources / chunks;
        for (long long s = begin; s < end; ++s) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return;
            }
            add_source(space, s, row.data());
        }
    });
    if (cancelled.load(std::memory_order_relaxed)) {
        return total;
    }
    for (const std::vector<double>& row : partial) {
        for (std::size_t i = 0; i < row_length; ++i) {
            total[i] += row[i];
        }
    }
    return total;
}

}  // namespace netstrain

#endif  // NETSTRAIN_SUMS_SOURCE_CHUNKS_HPP
