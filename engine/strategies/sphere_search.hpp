// A breadth-first search from up to 64 sources at once to a bounded depth
// (Then, Kaufmann, Chirigati, Hoang-Vu, Pham, Kemper, Neumann and Vo, "The
// More the Merrier: Efficient Multi-Source Graph Traversal", PVLDB 8(4),
// 2014), for the spheres of collective influence: unlike the all-source
// search of engine/paths it stops at the sphere's radius, clears only the
// nodes it reached, and sums k - 1 over each source's sphere.
#ifndef NETSTRAIN_STRATEGIES_SPHERE_SEARCH_HPP
#define NETSTRAIN_STRATEGIES_SPHERE_SEARCH_HPP

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "threads/threads.hpp"

namespace netstrain {

// Sources one search serves: the bits of a word.
constexpr int sphere_batch_size = 64;

// Set bits of a word, by halves (the x86-64 baseline has no popcount
// instruction, and the library call costs more than this).
inline int bit_count(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

// A breadth-first search from up to 64 sources at once to a bounded depth
// over the survivors: node v's word has bit i set once sources[i] reached
// it. Only the nodes reached are cleared afterwards, so a search costs the
// arcs of the balls it crosses, not n.
struct SphereSearch {
    std::vector<std::uint64_t> seen;      // bits of the sources that reached v
    std::vector<std::uint64_t> frontier;  // bits that first reached v at this level
    std::vector<std::uint64_t> next;
    std::vector<int> frontier_list;  // nodes with a non-zero frontier word
    std::vector<int> next_list;
    std::vector<int> reached;  // every node reached, sources first, by level
    std::vector<int> level_of_reached;
    std::uint64_t slices[64];  // bit-sliced sums of the sphere of each source

    // Sizes the words for n nodes, all clear. O(n) when n changes.
    void prepare(int n) {
        if (seen.size() != static_cast<std::size_t>(n)) {
            seen.assign(static_cast<std::size_t>(n), 0);
            frontier.assign(static_cast<std::size_t>(n), 0);
            next.assign(static_cast<std::size_t>(n), 0);
            frontier_list.reserve(static_cast<std::size_t>(n));
            next_list.reserve(static_cast<std::size_t>(n));
        }
    }

    // Adds weight to the sum of every source whose bit word has set: a
    // ripple carry per bit of weight through the bit-sliced counters.
    // O(log weight) carries, each amortised O(1).
    void add_weight(std::uint64_t word, long long weight) {
        for (int b = 0; weight != 0; ++b, weight >>= 1) {
            if (weight & 1) {
                std::uint64_t carry_in = word;
                for (int k = b; carry_in != 0; ++k) {
                    const std::uint64_t carry = slices[k] & carry_in;
                    slices[k] ^= carry_in;
                    carry_in = carry;
                }
            }
        }
    }

    // The sum of source i: bit k of it is bit i of slice k. O(63).
    long long sum_of(int i) const {
        long long sum = 0;
        for (int k = 0; k < 63; ++k) {
            sum |= static_cast<long long>((slices[k] >> i) & 1U) << k;
        }
        return sum;
    }

    // Pushes the frontier's words to the survivors they have not reached,
    // into next and next_list. Returns false once poll is stopped, with
    // next cleared. O(arcs of the frontier).
    bool expand_level(const int* offsets, const int* targets, CancelPoll& poll) {
        std::uint64_t* const seen_words = seen.data();
        std::uint64_t* const frontier_words = frontier.data();
        std::uint64_t* const next_words = next.data();
        for (const int u : frontier_list) {
            const std::uint64_t word = frontier_words[u];
            frontier_words[u] = 0;
            if (poll.spend(1 + offsets[u + 1] - offsets[u])) {
                for (const int v : next_list) {
                    next_words[v] = 0;
                }
                return false;
            }
            const int end = offsets[u + 1];
            for (int e = offsets[u]; e < end; ++e) {
                const int v = targets[e];
                const std::uint64_t fresh = word & ~seen_words[v];
                if (fresh != 0) {
                    if (next_words[v] == 0) {
                        next_list.push_back(v);
                    }
                    next_words[v] |= fresh;
                }
            }
        }
        return true;
    }

    // A removed node's word has every bit set, so no search enters it. O(1).
    void remove(int v) { seen[v] = ~std::uint64_t{0}; }

    // Searches from sources[0 .. count) (distinct survivors, count <= 64)
    // to depth radius; afterwards seen, reached and level_of_reached hold
    // the result, and slices the sum of k_v - 1 over each source's sphere
    // of radius `radius`. on_sphere(v, word) is called for each node v at
    // the last level with the bits of the sources at exactly that
    // distance. Returns false once poll is stopped (clear() still cleans
    // up). O(arcs within radius - 1 of the sources + nodes within radius).
    template <class OnSphere>
    bool run(const int* sources, int count, const int* offsets, const int* targets,
             const int* degree, int radius, CancelPoll& poll, OnSphere&& on_sphere) {
        std::fill(std::begin(slices), std::end(slices), 0);
        frontier_list.clear();
        reached.clear();
        level_of_reached.clear();
        for (int i = 0; i < count; ++i) {
            const int s = sources[i];
            const std::uint64_t bit = std::uint64_t{1} << i;
            seen[s] = bit;
            frontier[s] = bit;
            frontier_list.push_back(s);
            reached.push_back(s);
            level_of_reached.push_back(0);
        }
        for (int level = 1; level <= radius && !frontier_list.empty(); ++level) {
            next_list.clear();
            if (!expand_level(offsets, targets, poll)) {
                return false;  // clear() still finds the words left set
            }
            for (const int v : next_list) {
                if (seen[v] == 0) {
                    reached.push_back(v);
                    level_of_reached.push_back(level);
                }
                seen[v] |= next[v];
                frontier[v] = next[v];
                next[v] = 0;
            }
            std::swap(frontier_list, next_list);
            if (level == radius) {
                for (const int v : frontier_list) {
                    add_weight(frontier[v], degree[v] - 1);
                    on_sphere(v, frontier[v]);
                }
            }
        }
        return true;
    }

    // Readies the words for the next search. O(nodes reached).
    void clear() {
        for (const int v : frontier_list) {
            frontier[v] = 0;
        }
        frontier_list.clear();
        for (const int v : reached) {
            seen[v] = 0;
        }
    }
};

}  // namespace netstrain

#endif  // NETSTRAIN_STRATEGIES_SPHERE_SEARCH_HPP
