// The one union-find forest (Tarjan 1975), kept in a single int array: entry
// x is the parent of x, or -(size of its tree) when x is a root. One array
// keeps a find and the size test in the same cache lines.
#ifndef NETSTRAIN_GRAPH_UNION_FIND_HPP
#define NETSTRAIN_GRAPH_UNION_FIND_HPP

#include <limits>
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

// forest[x] of a node not yet added back by add_back_node.
constexpr int not_added = std::numeric_limits<int>::min();

// One step of a reverse sweep (Newman and Ziff 2000): node v becomes a tree
// of one and is joined to each of its neighbours targets[offsets[v] ..
// offsets[v + 1]) already added; on_union(size_a, size_b) is called before
// each union of two trees. Every union involves v's tree, so its root is
// tracked instead of searched. Returns the root of v's tree.
// O(degree(v) alpha(n)).
template <class OnUnion>
inline int add_back_node(int* forest, const int* offsets, const int* targets, int v,
                         OnUnion&& on_union) {
    forest[v] = -1;
    int root = v;
    for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
        const int w = targets[e];
        if (forest[w] == not_added) {
            continue;
        }
        const int other = find_root(forest, w);
        if (other == root) {
            continue;
        }
        on_union(tree_size(forest, root), tree_size(forest, other));
        root = union_roots(forest, root, other);
    }
    return root;
}

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_UNION_FIND_HPP
