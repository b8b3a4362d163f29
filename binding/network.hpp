// The network arguments of the entry points, read in one place: either
// num_nodes, num_edges, edge_pairs (and lengths) as arrays, or a
// netstrain.Graph in their place, built once from the same arrays by the
// same readers. Either way a call gets a Network (engine/graph/network),
// whose engine structures a Graph keeps from call to call.
#ifndef NETSTRAIN_BINDING_NETWORK_HPP
#define NETSTRAIN_BINDING_NETWORK_HPP

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <memory>
#include <string>
#include <vector>

#include "graph/network.hpp"

namespace netstrain::binding {

// The value behind a netstrain.Graph.
struct GraphHandle {
    std::shared_ptr<const Network> network;
};

// The counts of a call's network, and its Graph when one was passed.
struct NetworkArgument {
    std::shared_ptr<const Network> graph;  // null for arrays
    int num_nodes = 0;
    int num_edges = 0;
};

// The Graph that a call's Graph form put in the place of num_nodes, else
// num_nodes and num_edges read as integers (read_int_argument; a Graph
// passed as num_nodes is a wrong type there). O(1).
NetworkArgument read_network_argument(const boost::python::object& num_nodes,
                                      const boost::python::object& num_edges);

// The first num_edges rows of edge_pairs, every node in 0 .. num_nodes-1
// (read_edge_pairs, check_nodes_below). O(rows).
std::vector<int> read_network_rows(int num_nodes, int num_edges,
                                   const boost::python::numpy::ndarray& edge_pairs);

// The network of the rows, with lengths read by read_lengths (None: hops).
// O(rows).
std::shared_ptr<const Network> make_network(int num_nodes, std::vector<int> rows,
                                            const boost::python::object& lengths);

// The call's network: the Graph's, else one read from the arrays as a
// Graph reads them (rows, then lengths). O(rows) for arrays, O(1) for a
// Graph.
std::shared_ptr<const Network> network_of_call(const NetworkArgument& network,
                                               const boost::python::numpy::ndarray& edge_pairs,
                                               const boost::python::object& lengths);

// Bytes of the rows (8 a row, and 8 for its length when with_lengths and
// the Graph has them) that a Graph already holds, 0 for arrays: the plans
// count them as converted for the call. O(1).
double held_row_bytes(const NetworkArgument& network, bool with_lengths);

// Registers netstrain.Graph. O(1).
void register_graph();

// Replaces the entry point `name`, just registered with its array form,
// by one that also takes a Graph in the place of the arguments named in
// network_names (num_nodes first, at position `slot`), positionally or as
// graph=; those names passed with a Graph are refused with ArgumentError.
// Calls without a Graph go to the array form unchanged; the docstring is
// the array form's. O(1).
void accept_graph(const char* name, int slot, const std::vector<std::string>& network_names);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_NETWORK_HPP
