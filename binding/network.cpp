#include "network.hpp"

#include <boost/python/raw_function.hpp>

#include <sstream>
#include <utility>

#include "arguments.hpp"
#include "arrays.hpp"
#include "calls.hpp"
#include "errors.hpp"

namespace netstrain::binding {

namespace bp = boost::python;
namespace np = boost::python::numpy;

namespace {

// Stands in the place of num_edges when the Graph form passes a Graph as
// num_nodes: no caller can pass it, so only that form reads a Graph there.
const bp::object& graph_marker() {
    static const bp::object marker(bp::handle<>(
        PyObject_CallObject(reinterpret_cast<PyObject*>(&PyBaseObject_Type), nullptr)));
    return marker;
}

bool is_graph(const bp::object& value) {
    return bp::extract<const GraphHandle&>(value).check();
}

std::string type_name(const bp::object& value) {
    return Py_TYPE(value.ptr())->tp_name;
}

}  // namespace

NetworkArgument read_network_argument(const bp::object& num_nodes,
                                      const bp::object& num_edges) {
    NetworkArgument network;
    if (num_edges.ptr() == graph_marker().ptr()) {
        network.graph = bp::extract<const GraphHandle&>(num_nodes)().network;
        network.num_nodes = network.graph->num_nodes();
        network.num_edges = static_cast<int>(network.graph->num_rows());
        return network;
    }
    network.num_nodes = read_int_argument(num_nodes, "num_nodes");
    network.num_edges = read_int_argument(num_edges, "num_edges");
    return network;
}

std::vector<int> read_network_rows(int num_nodes, int num_edges,
                                   const np::ndarray& edge_pairs) {
    std::vector<int> rows = read_edge_pairs(edge_pairs, num_edges);
    check_nodes_below(rows, num_nodes);
    return rows;
}

std::shared_ptr<const Network> make_network(int num_nodes, std::vector<int> rows,
                                            const bp::object& lengths) {
    std::vector<double> values =
        lengths.is_none() ? std::vector<double>() : read_lengths(lengths, rows);
    return std::make_shared<const Network>(num_nodes, std::move(rows), std::move(values),
                                           !lengths.is_none());
}

std::shared_ptr<const Network> network_of_call(const NetworkArgument& network,
                                               const np::ndarray& edge_pairs,
                                               const bp::object& lengths) {
    if (network.graph) {
        return network.graph;
    }
    return make_network(network.num_nodes,
                        read_network_rows(network.num_nodes, network.num_edges, edge_pairs),
                        lengths);
}

double held_row_bytes(const NetworkArgument& network, bool with_lengths) {
    if (!network.graph) {
        return 0.0;
    }
    return (with_lengths && network.graph->weighted() ? 16.0 : 8.0) *
           static_cast<double>(network.graph->num_rows());
}

namespace {

std::shared_ptr<GraphHandle> make_graph(const bp::object& num_nodes_argument,
                                        const bp::object& num_edges_argument,
                                        const bp::object& edge_pairs_argument,
                                        const bp::object& lengths) {
    const int num_nodes = read_int_argument(num_nodes_argument, "num_nodes");
    const int num_edges = read_int_argument(num_edges_argument, "num_edges");
    const np::ndarray edge_pairs =
        read_array_argument(edge_pairs_argument, "edge_pairs",
                            "an integer NumPy array of shape (k, 2) or a flat one");
    if (num_nodes < 0) {
        raise_value_error("num_nodes: " + std::to_string(num_nodes) +
                          " is negative; it must be 0 or more");
    }
    if (num_edges < 0) {
        raise_value_error("num_edges: " + std::to_string(num_edges) +
                          " is negative; it must be 0 or more");
    }
    const long long rows = edge_rows_read(edge_pairs, num_edges);
    require_memory((lengths.is_none() ? 8.0 : 16.0) * static_cast<double>(rows), "this Graph");
    auto handle = std::make_shared<GraphHandle>();
    handle->network =
        make_network(num_nodes, read_network_rows(num_nodes, num_edges, edge_pairs), lengths);
    return handle;
}

int graph_num_nodes(const GraphHandle& graph) {
    return graph.network->num_nodes();
}

long long graph_num_edges(const GraphHandle& graph) {
    return graph.network->num_rows();
}

bool graph_weighted(const GraphHandle& graph) {
    return graph.network->weighted();
}

std::string graph_repr(const GraphHandle& graph) {
    std::ostringstream text;
    text << "netstrain.Graph(num_nodes=" << graph_num_nodes(graph)
         << ", num_edges=" << graph_num_edges(graph)
         << ", weighted=" << (graph_weighted(graph) ? "True" : "False") << ")";
    return text.str();
}

constexpr const char* graph_doc =
    "Graph(num_nodes, num_edges, edge_pairs, lengths=None)\n\n"
    "An immutable network: num_nodes nodes, the first num_edges rows of edge_pairs\n"
    "and, unless None, one length per row, read and checked once as the entry\n"
    "points read them and copied, so later changes to the arrays change nothing.\n"
    "Every keyword-taking function takes it in the place of num_nodes, num_edges,\n"
    "edge_pairs and lengths (edge_weights for exact_global_efficiency), e.g.\n"
    "efficiency(graph, num_sources=10), and the structures a call builds from it\n"
    "are kept for later calls. Properties num_nodes, num_edges, weighted.\n"
    "Time: O(n + m) to build; each structure O(n + m) once, on first use.";

// A call of an entry point that takes a Graph in the place of its network
// arguments: mapped onto the array form, with the Graph as num_nodes and
// the marker and empty stand-ins after it.
struct GraphForm {
    bp::object array_form;
    int slot;
    std::vector<std::string> network_names;

    bp::object stand_in(const std::string& name) const {
        if (name == "num_edges") {
            return graph_marker();
        }
        if (name == "edge_pairs") {
            return np::empty(bp::make_tuple(0), np::dtype::get_builtin<int>());
        }
        if (name == "edge_weights") {
            return np::empty(bp::make_tuple(0), np::dtype::get_builtin<double>());
        }
        return bp::object();
    }

    bp::object operator()(const bp::tuple& args, const bp::dict& keywords) const {
        const long count = bp::len(args);
        bp::object graph;
        const bool by_position = count > slot && is_graph(args[slot]);
        const bool by_keyword = keywords.has_key("graph");
        if (by_position) {
            graph = args[slot];
        } else if (by_keyword) {
            graph = keywords["graph"];
            if (!is_graph(graph)) {
                raise_argument_error("graph: expected a netstrain.Graph, got " +
                                     type_name(graph));
            }
            if (count > slot) {
                raise_argument_error(
                    "graph: given by keyword while an argument holds its position " +
                    std::to_string(slot));
            }
        } else {
            return bp::object(
                bp::handle<>(PyObject_Call(array_form.ptr(), args.ptr(), keywords.ptr())));
        }
        if (by_position && by_keyword) {
            raise_argument_error("graph: given by position and by keyword");
        }
        for (const std::string& name : network_names) {
            if (keywords.has_key(name)) {
                raise_argument_error(name +
                                     ": given with a Graph, which holds the network (its "
                                     "nodes, rows and lengths); pass it to netstrain.Graph "
                                     "instead");
            }
        }
        bp::dict passed = bp::dict(keywords).copy();
        if (by_keyword) {
            passed.attr("pop")("graph");
            passed[network_names[0]] = graph;
            for (std::size_t k = 1; k < network_names.size(); ++k) {
                passed[network_names[k]] = stand_in(network_names[k]);
            }
            return bp::object(
                bp::handle<>(PyObject_Call(array_form.ptr(), args.ptr(), passed.ptr())));
        }
        bp::list mapped;
        for (long k = 0; k < count; ++k) {
            if (k != slot) {
                mapped.append(args[k]);
                continue;
            }
            mapped.append(graph);
            for (std::size_t name = 1; name < network_names.size(); ++name) {
                mapped.append(stand_in(network_names[name]));
            }
        }
        return bp::object(bp::handle<>(
            PyObject_Call(array_form.ptr(), bp::tuple(mapped).ptr(), passed.ptr())));
    }
};

}  // namespace

void register_graph() {
    bp::class_<GraphHandle, std::shared_ptr<GraphHandle>, boost::noncopyable>(
        "Graph", graph_doc, bp::no_init)
        .def("__init__",
             bp::make_constructor(&make_graph, bp::default_call_policies(),
                                  (bp::arg("num_nodes"), bp::arg("num_edges"),
                                   bp::arg("edge_pairs"), bp::arg("lengths") = bp::object())))
        .add_property("num_nodes", &graph_num_nodes, "Number of nodes.")
        .add_property("num_edges", &graph_num_edges, "Number of edge rows.")
        .add_property("weighted", &graph_weighted, "Whether the rows carry lengths.")
        .def("__repr__", &graph_repr);
}

void accept_graph(const char* name, int slot, const std::vector<std::string>& network_names) {
    const bp::scope module;
    const bp::object array_form = module.attr(name);
    std::string doc = bp::extract<std::string>(array_form.attr("__doc__"));
    doc.erase(0, doc.find_first_not_of('\n'));
    if (PyObject_DelAttrString(module.ptr(), name) != 0) {
        bp::throw_error_already_set();
    }
    bp::objects::add_to_namespace(module, name,
                                  bp::raw_function(GraphForm{array_form, slot, network_names}),
                                  doc.c_str());
}

}  // namespace netstrain::binding
