// The one union-find forest (Tarjan 1975), kept in a single int array: entry
// x is the parent of x, or -(size of its tree) when x is a root. One array
// keeps a find and the size test in the same cache lines.
#ifndef NETSTRAIN_GRAPH_UNION_FIND_HPP
#define NETSTRAIN_GRAPH_UNION_FIND_HPP

#include <utility>

namespace netstrain {

// Root of x's tree, halving the path on the way. x and all its ancestors
// must hold tree entries. Amortised O(alpha(n)) with union_roots.
inline int find_root(int* forest, int x) {
    while (forest[x] >= 0) {
        const int parent = forest[x];
        const int grandparent = forest[parent];
        if (grandparent < 0) {
            return parent;
        }
        forest[x] = grandparent;
        x = grandparent;
    }
    return x;
}

// Joins the trees of the distinct roots a and b by size; returns the root
// of the joined tree. O(1).
inline int union_roots(int* forest, int a, int b) {
    if (forest[b] < forest[a]) {
        std::swap(a, b);
    }
    forest[a] += forest[b];
    forest[b] = a;
    return a;
}

// Size of the tree whose root is root. O(1).
inline int tree_size(const int* forest, int root) {
    return -forest[root];
}

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_UNION_FIND_HPP
