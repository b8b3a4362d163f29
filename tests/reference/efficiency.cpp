// Reference weighted global efficiency by Floyd–Warshall.
//
// The order of floating-point operations is part of the result: pairs are
// scanned row-major over the upper triangle, and each term is (1 / d) /
// normaliser, accumulated first to last.
#include "netstrain.hpp"

#include <boost/graph/exterior_property.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>
#include <functional>
#include <iostream>
#include <limits>

namespace netstrain {

double eff_from_distances(std::vector<double>& distances, double normaliser) {
    double sum = 0.0;
    for (double distance : distances) {
        double term = 1.0 / distance;
        term = term / normaliser;
        sum = sum + term;
    }
    return sum;
}

int efficiency_num_pairs(int num_nodes) {
    return static_cast<int>(static_cast<long long>(num_nodes) * (num_nodes - 1) / 2);
}

PairDistances floyd_warshall_pair_distances(const std::vector<int>& edge_pairs,
                                            const std::vector<double>& edge_weights,
                                            std::vector<double>& pair_distances) {
    const WeightedGraph graph = build_weighted_graph(edge_pairs, edge_weights);
    const std::size_t num_vertices = boost::num_vertices(graph);
    using DistanceMatrix = boost::exterior_vertex_property<WeightedGraph, double>;
    typename DistanceMatrix::matrix_type distance_matrix(num_vertices);
    typename DistanceMatrix::matrix_map_type distance_map(distance_matrix, graph);

    const double infinity = std::numeric_limits<double>::max();
    const bool no_negative_cycle = boost::floyd_warshall_all_pairs_shortest_paths(
        graph, distance_map, boost::get(boost::edge_weight, graph), std::less<double>(),
        boost::closed_plus<double>(infinity), infinity, 0.0);
    if (!no_negative_cycle) {
        std::cerr << "Error - Negative cycle in matrix" << std::endl;
        return PairDistances::NEGATIVE_CYCLE;
    }

    pair_distances.clear();
    pair_distances.reserve(num_vertices * (num_vertices > 0 ? num_vertices - 1 : 0) / 2);
    for (std::size_t i = 0; i < num_vertices; ++i) {
        for (std::size_t j = i + 1; j < num_vertices; ++j) {
            const double d = distance_matrix[i][j];
            if (d == infinity) {
                return PairDistances::PAIR_UNREACHABLE;
            }
            pair_distances.push_back(d);
        }
    }
    return PairDistances::ALL_REACHED;
}

double global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         const std::vector<double>& reference_distances) {
    const int num_pairs = efficiency_num_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    std::vector<double> reference_vector(reference_distances.begin(),
                                         reference_distances.begin() + num_pairs);
    std::vector<double> pair_distances;
    if (floyd_warshall_pair_distances(edge_pairs, edge_weights, pair_distances) !=
        PairDistances::ALL_REACHED) {
        return -1.0;
    }
    return eff_from_distances(pair_distances, normaliser) /
           eff_from_distances(reference_vector, normaliser);
}

}  // namespace netstrain
