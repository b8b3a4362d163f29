// Single-source shortest-path searches over the compressed adjacency:
// Dijkstra (1959) with a lazy binary heap for lengths, breadth-first search
// for hops. Both skip leaves (vertices whose every arc goes to one
// neighbour): a leaf is reached only from that neighbour, so its distance
// is final as soon as it is reached and it never needs expanding.
#ifndef NETSTRAIN_PATHS_SEARCHES_HPP
#define NETSTRAIN_PATHS_SEARCHES_HPP

#include <limits>
#include <vector>

#include "graph/adjacency.hpp"

namespace netstrain {

// Marks "no path" in a distance row: the largest finite double.
constexpr double unreached_distance = std::numeric_limits<double>::max();

// leaf[v]: v has arcs, all of them to the same neighbour. O(V + m).
std::vector<char> find_leaves(const Adjacency& adjacency);

struct HeapEntry {
    double distance;
    int vertex;
};

// Per-thread search storage: the breadth-first queue (V + 1 entries) and
// the heap (at most one entry per successful relaxation).
struct SearchSpace {
    std::vector<int> queue;
    std::vector<HeapEntry> heap;
};
void prepare_search_space(int num_vertices, SearchSpace& space);

// Dijkstra from source over the weighted adjacency (finite non-negative
// lengths) into distance[0 .. V-1]; unreached vertices get
// unreached_distance. O(m log V).
void dijkstra_distances(const Adjacency& adjacency, const std::vector<char>& leaf, int source,
                        SearchSpace& space, double* distance);

// chain[v]: v has exactly two arcs, to two different neighbours: a vertex
// inside a path of the graph. O(V).
std::vector<char> find_chain_vertices(const Adjacency& adjacency);

// dijkstra_distances with the same result, the vertices of chain
// (find_chain_vertices) relaxed in place instead of through the heap: a
// chain vertex improved from one neighbour passes the improvement on to the
// other at once, and so on along the chain. Every value passed on is at
// least the key being popped, so the popped order stays Dijkstra's, and the
// distances are the same least path sums, bit for bit. On road and power
// networks, where a third of the vertices lie inside chains, the heap holds
// that many fewer entries. O(m log V).
void dijkstra_distances_through_chains(const Adjacency& adjacency,
                                       const std::vector<char>& leaf,
                                       const std::vector<char>& chain, int source,
                                       SearchSpace& space, double* distance);

// Hop counts from source into hops[0 .. V-1]; -1 when unreached. O(V + m).
void breadth_first_hops(const Adjacency& adjacency, const std::vector<char>& leaf, int source,
                        SearchSpace& space, int* hops);

}  // namespace netstrain

#endif  // NETSTRAIN_PATHS_SEARCHES_HPP
