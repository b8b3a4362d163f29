// Reference weighted global efficiency by Floyd–Warshall: every pair's
// distance by the engine's Floyd–Warshall unit (engine/efficiency), the
// efficiency as the ratio of the two pair sums. The order of floating-point
// operations is part of the result: pairs are scanned row-major over the
// upper triangle, and each term is (1 / d) / normaliser, accumulated first
// to last.
#include "netstrain.hpp"

#include "efficiency/floyd_warshall.hpp"

namespace netstrain {

double global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         const std::vector<double>& reference_distances) {
    const int num_pairs = num_node_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    const std::vector<double> reference_vector(reference_distances.begin(),
                                               reference_distances.begin() + num_pairs);
    std::vector<double> pair_distances;
    if (floyd_warshall_distances(edge_pairs, edge_weights, pair_distances) !=
        FloydWarshallOutcome::ALL_REACHED) {
        return -1.0;
    }
    return efficiency_sum_of_distances(pair_distances, normaliser) /
           efficiency_sum_of_distances(reference_vector, normaliser);
}

}  // namespace netstrain
