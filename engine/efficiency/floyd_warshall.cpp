#include "efficiency/floyd_warshall.hpp"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/exterior_property.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>
#include <functional>
#include <iostream>
#include <limits>

#include "efficiency/network.hpp"

namespace netstrain {

namespace {

using WeightedMultigraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                          boost::property<boost::edge_weight_t, double>, boost::no_property,
                          boost::listS>;

}  // namespace

int num_node_pairs(int num_nodes) {
    return static_cast<int>(static_cast<long long>(num_nodes) * (num_nodes - 1) / 2);
}

FloydWarshallOutcome floyd_warshall_distances(const std::vector<int>& edge_pairs,
                                              const std::vector<double>& edge_weights,
                                              std::vector<double>& pair_distances) {
    WeightedMultigraph graph;
    const std::size_t num_rows = edge_pairs.size() / 2;
    for (std::size_t r = 0; r < num_rows; ++r) {
        // add_edge grows the vertex vector to max(u, v) + 1 when needed.
        boost::add_edge(
            static_cast<WeightedMultigraph::vertex_descriptor>(edge_pairs[2 * r]),
            static_cast<WeightedMultigraph::vertex_descriptor>(edge_pairs[2 * r + 1]),
            edge_weights[r], graph);
    }
    const std::size_t num_vertices = boost::num_vertices(graph);
    using DistanceMatrix = boost::exterior_vertex_property<WeightedMultigraph, double>;
    typename DistanceMatrix::matrix_type distance_matrix(num_vertices);
    typename DistanceMatrix::matrix_map_type distance_map(distance_matrix, graph);

    const double infinity = std::numeric_limits<double>::max();
    const bool no_negative_cycle = boost::floyd_warshall_all_pairs_shortest_paths(
        graph, distance_map, boost::get(boost::edge_weight, graph), std::less<double>(),
        boost::closed_plus<double>(infinity), infinity, 0.0);
    if (!no_negative_cycle) {
        std::cerr << "Error - Negative cycle in matrix" << std::endl;
        return FloydWarshallOutcome::NEGATIVE_CYCLE;
    }

    pair_distances.clear();
    pair_distances.reserve(num_vertices * (num_vertices > 0 ? num_vertices - 1 : 0) / 2);
    for (std::size_t i = 0; i < num_vertices; ++i) {
        for (std::size_t j = i + 1; j < num_vertices; ++j) {
            const double d = distance_matrix[i][j];
            if (d == infinity) {
                return FloydWarshallOutcome::PAIR_UNREACHABLE;
            }
            pair_distances.push_back(d);
        }
    }
    return FloydWarshallOutcome::ALL_REACHED;
}

double efficiency_sum_of_distances(const std::vector<double>& distances, double normaliser) {
    double sum = 0.0;
    for (double distance : distances) {
        sum = sum + pair_term(distance, normaliser);
    }
    return sum;
}

}  // namespace netstrain
