// Removal orders of the robustness engine, drawn from the module's own
// generator exactly as the reference draws them from rand(): the random
// order is the upward shuffle of the identity, and the degree (targeted)
// order sorts by intact degree, ties by the random order's ranks.
#ifndef NETSTRAIN_STRATEGIES_REMOVAL_ORDERS_HPP
#define NETSTRAIN_STRATEGIES_REMOVAL_ORDERS_HPP

#include <atomic>
#include <vector>

#include "generator/glibc_random.hpp"
#include "rules/score_rules.hpp"

namespace netstrain {

// Defined with the strategy table in strategies/strategies.hpp.
enum class NodeStrategy;

// The nodes grouped by descending key (the degree here; a strategy's own
// key, such as rounded betweenness, in strategies/): node x belongs to
// class node_class[x], and class c takes the positions class_start[c] ..
// class_start[c + 1] - 1 of the order by that key.
struct KeyClasses {
    std::vector<int> node_class;
    std::vector<int> class_start;

    std::size_t num_classes() const { return class_start.size() - 1; }
};
// The classes of descending degree. O(n + largest degree).
KeyClasses group_by_degree(const std::vector<int>& node_degrees);

// Working vectors of one order, reused from run to run.
struct OrderScratch {
    std::vector<int> order;   // n entries: the removal order
    std::vector<int> ranks;   // n entries
    std::vector<int> cursor;  // one entry per degree class
};
void prepare_order_scratch(int num_nodes, std::size_t num_classes, OrderScratch& scratch);

// The functions below check *cancelled (when given) about every 2^16
// positions and return early, the order unfinished, once it is set.

// The reference's random order (every node a vertex), drawn from
// generator into order (n entries). O(n).
void draw_random_order(GlibcRandom& generator, std::vector<int>& order,
                       const std::atomic<bool>* cancelled = nullptr);

// The reference's targeted order: ranks by the random order, then a stable
// bucket pass by degree class over the nodes in descending rank. O(n).
void draw_degree_order(GlibcRandom& generator, const KeyClasses& classes,
                       OrderScratch& scratch, const std::atomic<bool>* cancelled = nullptr);

// Removal order of run simulation_index, seeded by run_seed,
// into scratch.order (scratch.ranks and cursor are sized as needed). O(n).
void draw_removal_order(NodeStrategy strategy, const KeyClasses& classes,
                        unsigned int random_seed, int simulation_index, int seed_multiplier,
                        OrderScratch& scratch, const std::atomic<bool>* cancelled = nullptr);

}  // namespace netstrain

#endif  // NETSTRAIN_STRATEGIES_REMOVAL_ORDERS_HPP
