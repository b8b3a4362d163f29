#include "orders/orders.hpp"

#include <algorithm>

namespace netstrain {

DegreeClasses group_by_degree(const std::vector<int>& node_degrees) {
    int max_degree = 0;
    for (int degree : node_degrees) {
        max_degree = std::max(max_degree, degree);
    }
    std::vector<int> count(static_cast<std::size_t>(max_degree) + 1, 0);
    for (int degree : node_degrees) {
        ++count[degree];
    }
    // Reuse count as the degree -> class map, classes numbered from the
    // highest degree down, empty degrees skipped.
    DegreeClasses classes;
    int position = 0;
    for (int degree = max_degree; degree >= 0; --degree) {
        if (count[degree] > 0) {
            classes.class_start.push_back(position);
            position += count[degree];
            count[degree] = static_cast<int>(classes.class_start.size()) - 1;
        }
    }
    classes.class_start.push_back(position);
    classes.node_class.resize(node_degrees.size());
    for (std::size_t x = 0; x < node_degrees.size(); ++x) {
        classes.node_class[x] = count[node_degrees[x]];
    }
    return classes;
}

void prepare_order_scratch(int num_nodes, std::size_t num_classes, OrderScratch& scratch) {
    const std::size_t n = static_cast<std::size_t>(num_nodes);
    scratch.order.assign(n, 0);
    scratch.ranks.assign(n, 0);
    scratch.cursor.assign(num_classes, 0);
}

void draw_random_order(GlibcRandom& generator, std::vector<int>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    shuffle_upward(order, [&generator] { return next_glibc_random(generator); });
}

void draw_degree_order(GlibcRandom& generator, const DegreeClasses& classes,
                       OrderScratch& scratch) {
    std::vector<int>& order = scratch.order;
    std::vector<int>& ranks = scratch.ranks;
    const std::size_t n = order.size();
    draw_random_order(generator, ranks);
    // Every node is a vertex, so the ranks are a permutation: its inverse
    // lists the nodes by ascending rank.
    for (std::size_t x = 0; x < n; ++x) {
        order[ranks[x]] = static_cast<int>(x);
    }
    std::copy(classes.class_start.begin(), classes.class_start.end() - 1,
              scratch.cursor.begin());
    // Nodes in descending rank, each to the next free place of its degree
    // class: a stable bucket pass, equal to the sort by (degree, rank).
    for (std::size_t r = n; r-- > 0;) {
        const int x = order[r];
        ranks[scratch.cursor[classes.node_class[x]]++] = x;
    }
    order.swap(ranks);
}

void draw_removal_order(RemovalStrategy strategy, const DegreeClasses& classes,
                        unsigned int random_seed, int simulation_index,
                        int seed_multiplier, OrderScratch& scratch) {
    GlibcRandom generator;
    seed_glibc_random(generator, run_seed(random_seed, simulation_index, seed_multiplier));
    if (strategy == TARGETED) {
        draw_degree_order(generator, classes, scratch);
    } else {
        draw_random_order(generator, scratch.order);
    }
}

}  // namespace netstrain
