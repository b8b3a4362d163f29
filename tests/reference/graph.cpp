// Edge-array graphs: building, degrees, per-run copies, node isolation.
#include "netstrain.hpp"

#include <boost/graph/copy.hpp>

namespace netstrain {

Graph build_graph(const std::vector<int>& edge_pairs) {
    Graph graph;
    const std::size_t num_rows = edge_pairs.size() / 2;
    for (std::size_t r = 0; r < num_rows; ++r) {
        // add_edge grows the vertex vector to max(u, v) + 1 when needed.
        boost::add_edge(static_cast<Graph::vertex_descriptor>(edge_pairs[2 * r]),
                        static_cast<Graph::vertex_descriptor>(edge_pairs[2 * r + 1]), graph);
    }
    return graph;
}

Graph build_graph_on_nodes(int num_nodes, const std::vector<int>& edge_pairs) {
    Graph graph = build_graph(edge_pairs);
    // Nodes that occur in no row are still nodes of the network.
    while (static_cast<long long>(boost::num_vertices(graph)) < num_nodes) {
        boost::add_vertex(graph);
    }
    return graph;
}

void populate_node_degrees(const Graph& graph, std::vector<int>& node_degrees) {
    const std::size_t num_vertices = boost::num_vertices(graph);
    for (std::size_t x = 0; x < num_vertices && x < node_degrees.size(); ++x) {
        node_degrees[x] = static_cast<int>(boost::out_degree(x, graph));
    }
}

void copy_intact_graph(const Graph& intact, Graph& copy) {
    boost::copy_graph(intact, copy);
}

void isolate_node(Graph& graph, int v) {
    boost::clear_vertex(static_cast<Graph::vertex_descriptor>(v), graph);
}

}  // namespace netstrain
