// Test-only extension module netstrain_dismantling_methods: the engine's
// reinsertion and the dismantling methods of engine/strategies behind plain
// arguments (num_nodes, edge_pairs (m, 2), seed, parameters), for the
// differential tests and the bench. Never installed.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <atomic>
#include <vector>

#include "arrays.hpp"
#include "errors.hpp"
#include "strategies/reinsertion.hpp"

namespace netstrain::binding {

namespace {

namespace bp = boost::python;

std::vector<int> read_rows(int num_nodes, const np::ndarray& edge_pairs) {
    if (num_nodes < 0) {
        raise_value_error("num_nodes: must be at least 0");
    }
    const int rows =
        edge_pairs.get_nd() >= 1
            ? static_cast<int>(edge_pairs.get_shape()[0] / (edge_pairs.get_nd() == 1 ? 2 : 1))
            : 0;
    std::vector<int> pairs = read_edge_pairs(edge_pairs, rows);
    check_nodes_below(pairs, num_nodes);
    return pairs;
}

std::vector<int> read_order(const np::ndarray& order, int num_nodes) {
    if (value_count(order) != num_nodes) {
        raise_value_error("order: must hold num_nodes values");
    }
    std::vector<int> values =
        read_indices(order, num_nodes, num_nodes, "order", [](long long, const std::string&) {
            raise_value_error("order: a value outside 0 .. num_nodes - 1");
        });
    std::vector<char> seen(static_cast<std::size_t>(num_nodes), 0);
    for (int v : values) {
        if (seen[static_cast<std::size_t>(v)]++) {
            raise_value_error("order: a node appears twice");
        }
    }
    return values;
}

np::ndarray int32_array(const std::vector<int>& values) {
    np::ndarray out = np::zeros(bp::make_tuple(values.size()), np::dtype::get_builtin<int>());
    std::copy(values.begin(), values.end(), reinterpret_cast<int*>(out.get_data()));
    return out;
}

// (k*, S'): the dismantling step of order at threshold and the removed set
// after reinsertion, in order of removal.
bp::tuple reinserted_set(int num_nodes, const np::ndarray& edge_pairs,
                         const np::ndarray& order, double threshold) {
    const std::vector<int> pairs = read_rows(num_nodes, edge_pairs);
    const std::vector<int> values = read_order(order, num_nodes);
    const Adjacency graph = build_adjacency(num_nodes, pairs);
    const std::atomic<bool> cancelled(false);
    const int step = dismantling_step(graph, values, threshold, cancelled);
    return bp::make_tuple(
        step, int32_array(reinsert_removed(
                  graph, values, step, dismantling_limit(threshold, num_nodes), cancelled)));
}

}  // namespace

}  // namespace netstrain::binding

BOOST_PYTHON_MODULE(netstrain_dismantling_methods) {
    namespace bp = boost::python;
    namespace nb = netstrain::binding;
    Py_Initialize();
    boost::python::numpy::initialize(true);
    bp::def("reinserted_set", &nb::reinserted_set);
}
