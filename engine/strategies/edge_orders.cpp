// Edge (row) attacks: the rows removed one at a time, every node staying.
// random is the upward shuffle of the row indices, whose entries are also
// the rows' ranks; degree_product (the product of the endpoints' intact
// degrees, Holme, Kim, Yoon and Han 2002) and betweenness are static keys,
// highest first, ties by rank.
#include "strategies/strategies.hpp"

namespace netstrain {

EdgeAttack build_edge_attack(EdgeStrategy strategy, int num_nodes,
                             const std::vector<int>& edge_pairs, GivenOrders given,
                             int num_threads, const std::atomic<bool>& cancelled) {
    EdgeAttack attack;
    attack.strategy = strategy;
    attack.num_nodes = num_nodes;
    attack.num_rows = static_cast<int>(edge_pairs.size() / 2);
    attack.edge_pairs = &edge_pairs;
    attack.given = given;
    if (strategy == EdgeStrategy::DEGREE_PRODUCT) {
        const std::vector<int> degrees = count_node_degrees(num_nodes, edge_pairs);
        std::vector<long long> products(static_cast<std::size_t>(attack.num_rows));
        for (std::size_t r = 0; r < products.size(); ++r) {
            products[r] = static_cast<long long>(degrees[edge_pairs[2 * r]]) *
                          degrees[edge_pairs[2 * r + 1]];
        }
        attack.classes = group_by_key(products);
    } else if (strategy == EdgeStrategy::BETWEENNESS) {
        attack.classes = group_by_key(
            rounded_row_betweenness(num_nodes, edge_pairs, num_threads, cancelled));
    }
    return attack;
}

void draw_edge_attack_order(const EdgeAttack& attack, unsigned int random_seed,
                            int simulation_index, int seed_multiplier,
                            StrategyScratch& scratch) {
    const int m = attack.num_rows;
    if (attack.strategy == EdgeStrategy::RANDOM) {
        draw_run_ranks(random_seed, simulation_index, seed_multiplier, m, scratch);
        scratch.orders.order = scratch.orders.ranks;
    } else if (attack.strategy == EdgeStrategy::ORDER) {
        copy_given_order(attack.given, m, simulation_index, scratch.orders.order);
    } else {
        draw_class_order(attack.classes, random_seed, simulation_index, seed_multiplier, m,
                         scratch);
    }
}

}  // namespace netstrain
