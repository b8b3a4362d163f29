#include "efficiency/family_setup.hpp"

#include <algorithm>
#include <memory>
#include <numeric>

#include "graph/adjacency.hpp"
#include "strategies/removal_orders.hpp"

namespace netstrain {

double ideal_harmonic_total(int num_nodes, const std::vector<double>* points, int num_threads,
                            const std::atomic<bool>& cancelled) {
    if (points == nullptr) {
        return static_cast<double>(num_nodes) * (num_nodes > 0 ? num_nodes - 1 : 0);
    }
    std::vector<int> all(static_cast<std::size_t>(num_nodes));
    std::iota(all.begin(), all.end(), 0);
    return euclidean_harmonic_sums(*points, all, num_threads, cancelled).total.value();
}

RemovalOrderOfRun attack_removal_orders(NodeStrategy strategy, int num_nodes,
                                        const std::vector<int>& edge_pairs,
                                        const GivenOrders& given, unsigned int seed,
                                        int seed_multiplier, int num_threads) {
    const int n = num_nodes;
    if (given.rows != 0) {
        const std::vector<int>* values = given.values;
        return [values, n](int, int run, std::vector<int>& order) {
            const auto start = static_cast<std::size_t>(run - 1) * static_cast<std::size_t>(n);
            std::copy(values->begin() + start, values->begin() + start + n, order.begin());
        };
    }
    struct Drawn {
        KeyClasses classes;
        std::vector<OrderScratch> scratch;
    };
    const auto drawn = std::make_shared<Drawn>();
    drawn->classes = group_by_degree(count_node_degrees(n, edge_pairs));
    drawn->scratch.resize(static_cast<std::size_t>(std::max(num_threads, 1)));
    return [drawn, strategy, n, seed, seed_multiplier](int worker, int run,
                                                       std::vector<int>& order) {
        OrderScratch& own = drawn->scratch[static_cast<std::size_t>(worker)];
        if (own.order.size() != static_cast<std::size_t>(n)) {
            prepare_order_scratch(n, drawn->classes.num_classes(), own);
        }
        draw_removal_order(strategy, drawn->classes, seed, run, seed_multiplier, own);
        std::copy(own.order.begin(), own.order.end(), order.begin());
    };
}

}  // namespace netstrain
