// Breadth-first search from up to 64 sources at once (Then, Kaufmann,
// Chirigati, Hoang-Vu, Pham, Kemper, Neumann and Vo, "The More the Merrier:
// Efficient Multi-Source Graph Traversal", PVLDB 8(4), 2014): each vertex
// holds one 64-bit word whose bit i says "reached from sources[i]", so one
// pass over an arc serves every source of the batch that crosses it.
//
// A level is expanded top-down (frontier vertices push their words to their
// neighbours) while the frontier is small, and bottom-up (every vertex not
// yet reached from all sources gathers its neighbours' frontier words) once
// the frontier's arcs outnumber those of the unfinished vertices (Beamer,
// Asanovic and Patterson, "Direction-Optimizing Breadth-First Search",
// SC 2012). Both give the same levels.
//
// The vertices newly reached at each level are counted per source with
// bit-sliced counters: slice k holds bit k of all 64 counts, so adding a
// vertex's word is a ripple-carry of a few word operations.
#ifndef NETSTRAIN_PATHS_BIT_PARALLEL_BFS_HPP
#define NETSTRAIN_PATHS_BIT_PARALLEL_BFS_HPP

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "graph/adjacency.hpp"

namespace netstrain {

// Sources one pass serves: the bits of a word.
constexpr int bit_parallel_batch_size = 64;

// Per-thread storage of the search, sized for one vertex count.
struct BitParallelSpace {
    std::vector<std::uint64_t> seen;      // bit i: reached from sources[i]
    std::vector<std::uint64_t> frontier;  // bits first reached at this level
    std::vector<std::uint64_t> next;      // bits first reached at the next level
    std::vector<int> frontier_list;       // vertices with a non-zero frontier word
    std::vector<int> next_list;
    std::vector<std::uint64_t> slices;  // bit-sliced counts of one level
    std::vector<long long> reached;     // the counts handed to the callback
};

// Sizes space for num_vertices vertices. O(V).
void prepare_bit_parallel_space(int num_vertices, BitParallelSpace& space);

// Called once per level h = 1, 2, ... that reaches a vertex: reached[i] is
// the number of vertices at exactly h hops from sources[i], i < num_sources.
// Meanwhile space.frontier_list lists the vertices first reached at level h
// and space.frontier[v] has bit i set when v is h hops from sources[i].
using LevelCounts = std::function<void(int level, const long long* reached)>;

// Breadth-first search over the adjacency (arcs in both directions; weights
// ignored) from sources[0 .. num_sources-1], num_sources <= 64, sources
// distinct or not. removed (nullptr: none) marks vertices that are isolated:
// never reached, never crossed, and a removed source reaches nothing. The
// sources themselves (level 0) are not reported. Returns the last level
// reported (0 when none). The space must be prepared for the adjacency's
// vertex count. Stops between two levels once *cancelled is set (nullptr:
// never), the counts then incomplete. O(L (V + m)) for L levels, at worst
// O(V + m) per source.
int bit_parallel_bfs(const Adjacency& adjacency, const int* sources, int num_sources,
                     const char* removed, BitParallelSpace& space, const LevelCounts& on_level,
                     const std::atomic<bool>* cancelled = nullptr);

}  // namespace netstrain

#endif  // NETSTRAIN_PATHS_BIT_PARALLEL_BFS_HPP
