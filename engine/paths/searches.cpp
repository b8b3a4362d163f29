#include "paths/searches.hpp"

#include <algorithm>

namespace netstrain {

std::vector<char> find_leaves(const Adjacency& adjacency) {
    const int n = adjacency.num_vertices();
    std::vector<char> leaf(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v) {
        const int begin = adjacency.offsets[v];
        const int end = adjacency.offsets[v + 1];
        bool one_neighbour = begin < end;
        for (int a = begin; a < end && one_neighbour; ++a) {
            one_neighbour = adjacency.targets[a] == adjacency.targets[begin];
        }
        leaf[v] = one_neighbour ? 1 : 0;
    }
    return leaf;
}

void prepare_search_space(int num_vertices, SearchSpace& space) {
    const auto n = static_cast<std::size_t>(num_vertices);
    space.queue.resize(n + 1);  // one spare: the search writes before it counts
    space.heap.reserve(n);
}

namespace {

// Binary min-heap with lazy deletion: a vertex reached again more cheaply
// gets a second entry, and the stale one is skipped on pop. The pop walks
// the hole down to a leaf choosing children without branches, then lifts
// the last entry into it: few mispredicted branches, which dominate the
// cost of a Dijkstra step on sparse graphs.
void heap_push(std::vector<HeapEntry>& heap, HeapEntry entry) {
    std::size_t slot = heap.size();
    heap.push_back(entry);
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (!(entry.distance < heap[parent].distance)) {
            break;
        }
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = entry;
}

HeapEntry heap_pop(std::vector<HeapEntry>& heap) {
    const HeapEntry top = heap.front();
    const HeapEntry last = heap.back();
    heap.pop_back();
    const std::size_t size = heap.size();
    if (size == 0) {
        return top;
    }
    std::size_t slot = 0;
    for (;;) {
        std::size_t child = 2 * slot + 1;
        if (child + 1 < size) {
            child += heap[child + 1].distance < heap[child].distance ? 1 : 0;
        } else if (child >= size) {
            break;
        }
        heap[slot] = heap[child];
        slot = child;
    }
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (!(last.distance < heap[parent].distance)) {
            break;
        }
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = last;
    return top;
}

}  // namespace

void dijkstra_distances(const Adjacency& adjacency, const std::vector<char>& leaf, int source,
                        SearchSpace& space, double* distance) {
    std::fill(distance, distance + adjacency.num_vertices(), unreached_distance);
    space.heap.clear();
    distance[source] = 0.0;
    heap_push(space.heap, {0.0, source});
    const int* offsets = adjacency.offsets.data();
    const int* targets = adjacency.targets.data();
    const double* weights = adjacency.weights.data();
    while (!space.heap.empty()) {
        const HeapEntry top = heap_pop(space.heap);
        const int u = top.vertex;
        const double du = distance[u];
        if (top.distance != du) {
            continue;  // stale: u was reached more cheaply since
        }
        for (int a = offsets[u]; a < offsets[u + 1]; ++a) {
            const int v = targets[a];
            const double candidate = du + weights[a];
            if (candidate < distance[v]) {
                distance[v] = candidate;
                if (!leaf[v]) {
                    heap_push(space.heap, {candidate, v});
                }
            }
        }
    }
}

std::vector<char> find_chain_vertices(const Adjacency& adjacency) {
    const int n = adjacency.num_vertices();
    std::vector<char> chain(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v) {
        const int begin = adjacency.offsets[v];
        chain[v] = adjacency.offsets[v + 1] - begin == 2 &&
                           adjacency.targets[begin] != adjacency.targets[begin + 1]
                       ? 1
                       : 0;
    }
    return chain;
}

void dijkstra_distances_through_chains(const Adjacency& adjacency,
                                       const std::vector<char>& leaf,
                                       const std::vector<char>& chain, int source,
                                       SearchSpace& space, double* distance) {
    std::fill(distance, distance + adjacency.num_vertices(), unreached_distance);
    space.heap.clear();
    distance[source] = 0.0;
    heap_push(space.heap, {0.0, source});
    const int* offsets = adjacency.offsets.data();
    const int* targets = adjacency.targets.data();
    const double* weights = adjacency.weights.data();
    const char* is_leaf = leaf.data();
    const char* in_chain = chain.data();
    while (!space.heap.empty()) {
        const HeapEntry top = heap_pop(space.heap);
        const int u = top.vertex;
        const double du = distance[u];
        if (top.distance != du) {
            continue;  // stale: u was reached more cheaply since
        }
        for (int a = offsets[u]; a < offsets[u + 1]; ++a) {
            int v = targets[a];
            double candidate = du + weights[a];
            if (!(candidate < distance[v])) {
                continue;
            }
            distance[v] = candidate;
            // Along a chain: the vertex's other arc carries the improvement on.
            int previous = u;
            while (in_chain[v]) {
                const int first = offsets[v];
                const int next_arc = targets[first] == previous ? first + 1 : first;
                const int next = targets[next_arc];
                candidate = distance[v] + weights[next_arc];
                if (!(candidate < distance[next])) {
                    v = -1;
                    break;
                }
                distance[next] = candidate;
                previous = v;
                v = next;
            }
            if (v >= 0 && !is_leaf[v]) {
                heap_push(space.heap, {distance[v], v});
            }
        }
    }
}

void breadth_first_hops(const Adjacency& adjacency, const std::vector<char>& leaf, int source,
                        SearchSpace& space, int* hops) {
    std::fill(hops, hops + adjacency.num_vertices(), -1);
    const int* offsets = adjacency.offsets.data();
    const int* targets = adjacency.targets.data();
    int* queue = space.queue.data();
    const char* is_leaf = leaf.data();
    std::size_t head = 0;
    std::size_t tail = 0;
    hops[source] = 0;
    queue[tail++] = source;
    // Whether a neighbour is new is a coin flip the branch predictor loses,
    // so the step is written without a branch: the neighbour is always
    // written to the queue, and the queue grows only when it was new.
    while (head < tail) {
        const int u = queue[head++];
        const int next_hops = hops[u] + 1;
        for (int a = offsets[u]; a < offsets[u + 1]; ++a) {
            const int v = targets[a];
            const int seen = hops[v];
            const int unseen_mask = seen >> 31;  // all ones when seen == -1
            hops[v] = (next_hops & unseen_mask) | (seen & ~unseen_mask);
            // A leaf's only neighbour is the one that found it: nothing to
            // expand, so it never enters the queue.
            queue[tail] = v;
            tail += static_cast<std::size_t>(unseen_mask & 1 & (is_leaf[v] ^ 1));
        }
    }
}

}  // namespace netstrain
