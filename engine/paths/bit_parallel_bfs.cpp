#include "paths/bit_parallel_bfs.hpp"

#include <algorithm>
#include <stdexcept>

namespace netstrain {

namespace {

int slices_for(int num_vertices) {
    int slices = 1;
    while (slices < 63 && (1LL << slices) <= num_vertices) {
        ++slices;
    }
    return slices;
}

// Adds one to count i of the bit-sliced counters for every bit i of word.
// A count never exceeds the vertex count, which the slices hold.
inline void add_to_slices(std::uint64_t* slices, std::uint64_t word) {
    for (int k = 0; word != 0; ++k) {
        const std::uint64_t carry = slices[k] & word;
        slices[k] ^= word;
        word = carry;
    }
}

}  // namespace

void prepare_bit_parallel_space(int num_vertices, BitParallelSpace& space) {
    const auto n = static_cast<std::size_t>(num_vertices > 0 ? num_vertices : 0);
    space.seen.assign(n, 0);
    space.frontier.assign(n, 0);
    space.next.assign(n, 0);
    space.frontier_list.clear();
    space.frontier_list.reserve(n);
    space.next_list.clear();
    space.next_list.reserve(n);
    space.slices.assign(static_cast<std::size_t>(slices_for(num_vertices)), 0);
    space.reached.assign(bit_parallel_batch_size, 0);
}

int bit_parallel_bfs(const Adjacency& adjacency, const int* sources, int num_sources,
                     const char* removed, BitParallelSpace& space, const LevelCounts& on_level,
                     const std::atomic<bool>* cancelled) {
    if (num_sources < 0 || num_sources > bit_parallel_batch_size) {
        throw std::invalid_argument("bit_parallel_bfs: more sources than a word holds");
    }
    const int n = adjacency.num_vertices();
    if (space.seen.size() != static_cast<std::size_t>(n)) {
        throw std::invalid_argument("bit_parallel_bfs: space not prepared for this graph");
    }
    const int* offsets = adjacency.offsets.data();
    const int* targets = adjacency.targets.data();
    std::uint64_t* seen = space.seen.data();
    std::uint64_t* frontier = space.frontier.data();
    std::uint64_t* next = space.next.data();
    std::uint64_t* slices = space.slices.data();
    const int num_slices = static_cast<int>(space.slices.size());
    std::vector<int>& frontier_list = space.frontier_list;
    std::vector<int>& next_list = space.next_list;

    std::fill(space.seen.begin(), space.seen.end(), 0);
    frontier_list.clear();
    std::uint64_t batch_bits = 0;  // bits of the sources that search
    for (int i = 0; i < num_sources; ++i) {
        const int s = sources[i];
        if (removed != nullptr && removed[s]) {
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << i;
        batch_bits |= bit;
        if (frontier[s] == 0) {
            frontier_list.push_back(s);
        }
        frontier[s] |= bit;
        seen[s] |= bit;
    }
    // Arcs of the vertices some searching source has not reached yet: the
    // cost of a bottom-up level.
    long long unfinished_arcs = 0;
    for (int v = 0; v < n; ++v) {
        if (removed == nullptr || !removed[v]) {
            unfinished_arcs += offsets[v + 1] - offsets[v];
        }
    }
    int level = 0;
    int last_reported = 0;
    while (!frontier_list.empty()) {
        // A level costs up to V + m and a batch many levels, so
        // cancellation is looked at level by level.
        if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            for (const int u : frontier_list) {
                frontier[u] = 0;  // the space stays ready for the next search
            }
            frontier_list.clear();
            break;
        }
        ++level;
        long long frontier_arcs = 0;
        for (const int u : frontier_list) {
            frontier_arcs += offsets[u + 1] - offsets[u];
        }
        next_list.clear();
        if (frontier_arcs * 4 < unfinished_arcs) {
            for (const int u : frontier_list) {
                const std::uint64_t word = frontier[u];
                for (int a = offsets[u]; a < offsets[u + 1]; ++a) {
                    const int v = targets[a];
                    const std::uint64_t fresh = word & ~seen[v] & ~next[v];
                    if (fresh == 0 || (removed != nullptr && removed[v])) {
                        continue;
                    }
                    if (next[v] == 0) {
                        next_list.push_back(v);
                    }
                    next[v] |= fresh;
                }
            }
        } else {
            for (int v = 0; v < n; ++v) {
                const std::uint64_t missing = batch_bits & ~seen[v];
                if (missing == 0 || (removed != nullptr && removed[v])) {
                    continue;
                }
                std::uint64_t gathered = 0;
                for (int a = offsets[v]; a < offsets[v + 1]; ++a) {
                    gathered |= frontier[targets[a]];
                }
                gathered &= missing;
                if (gathered != 0) {
                    next[v] = gathered;
                    next_list.push_back(v);
                }
            }
        }
        for (const int u : frontier_list) {
            frontier[u] = 0;
        }
        for (const int v : next_list) {
            const std::uint64_t word = next[v];
            seen[v] |= word;
            if (seen[v] == batch_bits) {
                unfinished_arcs -= offsets[v + 1] - offsets[v];
            }
            add_to_slices(slices, word);
            frontier[v] = word;
            next[v] = 0;
        }
        std::swap(frontier_list, next_list);
        if (frontier_list.empty()) {
            break;
        }
        long long* reached = space.reached.data();
        for (int i = 0; i < num_sources; ++i) {
            long long count = 0;
            for (int k = 0; k < num_slices; ++k) {
                count |= static_cast<long long>((slices[k] >> i) & 1U) << k;
            }
            reached[i] = count;
        }
        std::fill(slices, slices + num_slices, 0);
        on_level(level, reached);
        last_reported = level;
    }
    return last_reported;
}

}  // namespace netstrain
