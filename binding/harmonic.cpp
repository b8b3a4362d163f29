// Entry points of the efficiency family: global efficiency (exact or from
// sampled sources), nodal efficiency, node vulnerability and efficiency
// under attack, each with hops or one length per row, unreachable pairs
// adding 0.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "arrays.hpp"
#include "calls.hpp"
#include "errors.hpp"
#include "registrations.hpp"
#include "graph/adjacency.hpp"
#include "harmonic/harmonic.hpp"
#include "orders/orders.hpp"

namespace netstrain::binding {

namespace bp = boost::python;

namespace {

struct HarmonicInput {
    int num_nodes = 0;
    std::vector<int> edge_pairs;
    bool has_lengths = false;
    std::vector<double> lengths;
    bool has_points = false;
    std::vector<double> points;  // x, y per node
};

bool is_none(const bp::object& object) {
    return object.ptr() == Py_None;
}

np::ndarray as_array(const bp::object& object, const char* name) {
    bp::extract<np::ndarray> array(object);
    if (!array.check()) {
        raise_type_error(std::string(name) + ": expected a NumPy array or None");
    }
    return array();
}

// Lengths of the rows that join two nodes must be positive and finite;
// self-loop rows are ignored, their lengths too.
void check_lengths(const std::vector<int>& edge_pairs, const std::vector<double>& lengths) {
    for (std::size_t r = 0; r < lengths.size(); ++r) {
        const double length = lengths[r];
        if (edge_pairs[2 * r] == edge_pairs[2 * r + 1]) {
            continue;
        }
        if (!(length > 0) || !std::isfinite(length)) {
            std::ostringstream message;
            message << "lengths: row " << r << " has length " << length
                    << "; lengths must be positive and finite";
            raise_value_error(message.str());
        }
    }
}

std::vector<double> read_points(const bp::object& coordinates, int num_nodes) {
    const np::ndarray array = as_array(coordinates, "coordinates");
    if (array.get_nd() != 2 || array.get_shape()[1] != 2 ||
        array.get_shape()[0] != num_nodes) {
        std::ostringstream message;
        message << "coordinates: expected shape (" << num_nodes << ", 2), one row of x, y "
                << "per node, got shape (";
        for (int d = 0; d < array.get_nd(); ++d) {
            message << (d ? ", " : "") << array.get_shape()[d];
        }
        message << (array.get_nd() == 1 ? ",)" : ")");
        raise_value_error(message.str());
    }
    std::vector<double> points = read_real_values(array, 2LL * num_nodes, "coordinates");
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!std::isfinite(points[k])) {
            std::ostringstream message;
            message << "coordinates: node " << k / 2 << " has a value that is not finite";
            raise_value_error(message.str());
        }
    }
    // Two nodes on one point would be at distance 0: the ideal has no term.
    std::vector<int> by_point(static_cast<std::size_t>(num_nodes));
    std::iota(by_point.begin(), by_point.end(), 0);
    const auto point_less = [&](int a, int b) {
        const double* p = points.data();
        return p[2 * a] != p[2 * b] ? p[2 * a] < p[2 * b] : p[2 * a + 1] < p[2 * b + 1];
    };
    std::sort(by_point.begin(), by_point.end(),
              [&](int a, int b) { return point_less(a, b) || (!point_less(b, a) && a < b); });
    for (std::size_t i = 1; i < by_point.size(); ++i) {
        const int a = by_point[i - 1];
        const int b = by_point[i];
        if (!point_less(a, b)) {
            std::ostringstream message;
            message << "coordinates: nodes " << a << " and " << b << " share a position ("
                    << points[2 * a] << ", " << points[2 * a + 1]
                    << "), so their distance would be 0";
            raise_value_error(message.str());
        }
    }
    return points;
}

HarmonicInput read_harmonic_input(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                                  const bp::object& lengths, const bp::object& coordinates) {
    if (num_nodes < 0) {
        raise_value_error("num_nodes: " + std::to_string(num_nodes) +
                          " is negative; it must be 0 or more");
    }
    if (num_edges < 0) {
        raise_value_error("num_edges: " + std::to_string(num_edges) +
                          " is negative; it must be 0 or more");
    }
    HarmonicInput input;
    input.num_nodes = num_nodes;
    input.edge_pairs = read_edge_pairs(edge_pairs, num_edges);
    check_nodes_below(input.edge_pairs, num_nodes);
    // Coordinates first: lengths taken from them fail on coincident points,
    // which the coordinates' message names.
    if (!is_none(coordinates)) {
        input.has_points = true;
        input.points = read_points(coordinates, num_nodes);
    }
    if (!is_none(lengths)) {
        input.has_lengths = true;
        input.lengths = read_real_values(as_array(lengths, "lengths"), num_edges, "lengths");
        check_lengths(input.edge_pairs, input.lengths);
    }
    return input;
}

HarmonicGraph graph_of(const HarmonicInput& input) {
    return build_harmonic_graph(input.num_nodes, input.edge_pairs,
                                input.has_lengths ? &input.lengths : nullptr);
}

HarmonicPlan plan_call(const HarmonicInput& input, long long sources, long long searches) {
    const HarmonicPlan plan =
        plan_harmonic(input.num_nodes, static_cast<long long>(input.edge_pairs.size() / 2),
                      !input.has_lengths, sources, searches, requested_thread_count());
    require_memory(plan.memory_bytes, "this network");
    return plan;
}

np::ndarray to_array(const std::vector<double>& values) {
    np::ndarray result = np::empty(bp::make_tuple(static_cast<Py_intptr_t>(values.size())),
                                   np::dtype::get_builtin<double>());
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(result.get_data()));
    return result;
}

// (value, raw, ideal, sources, standard error, low, high).
bp::tuple efficiency(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                     const bp::object& lengths, const bp::object& coordinates,
                     long long num_sources, unsigned int seed) {
    if (num_sources < 0) {
        raise_value_error("num_sources: " + std::to_string(num_sources) +
                          " is negative; pass 0 for every node or a positive count");
    }
    const HarmonicInput input =
        read_harmonic_input(num_nodes, num_edges, edge_pairs, lengths, coordinates);
    const long long k =
        num_sources == 0 ? num_nodes : std::min<long long>(num_sources, num_nodes);
    const HarmonicPlan plan = plan_call(input, k + (input.has_points ? k / 8 : 0), 1);
    EfficiencyEstimate estimate;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        const HarmonicGraph graph = graph_of(input);
        const std::vector<int> sources = draw_sources(input.num_nodes, k, seed);
        estimate = estimate_efficiency(graph, input.has_points ? &input.points : nullptr,
                                       sources, plan.num_threads, cancelled);
    });
    return bp::make_tuple(estimate.value, estimate.raw, estimate.ideal, estimate.sources,
                          estimate.standard_error, estimate.low, estimate.high);
}

np::ndarray nodal(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                  const bp::object& lengths) {
    const HarmonicInput input =
        read_harmonic_input(num_nodes, num_edges, edge_pairs, lengths, bp::object());
    const HarmonicPlan plan = plan_call(input, num_nodes, 1);
    std::vector<double> values;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        bool stopped = false;
        values = nodal_efficiency(graph_of(input), plan.num_threads, cancelled, &stopped);
    });
    return to_array(values);
}

np::ndarray vulnerability(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                          const bp::object& lengths) {
    const HarmonicInput input =
        read_harmonic_input(num_nodes, num_edges, edge_pairs, lengths, bp::object());
    const HarmonicPlan plan = plan_call(input, num_nodes, num_nodes + 1LL);
    std::vector<double> values;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        bool stopped = false;
        values = node_vulnerability(graph_of(input), plan.num_threads, cancelled, &stopped);
    });
    return to_array(values);
}

bp::tuple under_attack(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                       const bp::object& lengths, const bp::object& coordinates,
                       const bp::object& strategy, const np::ndarray& fractions_array,
                       int num_simulations, unsigned int seed, int seed_multiplier) {
    const HarmonicInput input =
        read_harmonic_input(num_nodes, num_edges, edge_pairs, lengths, coordinates);
    const long long num_fractions = bp::extract<long long>(fractions_array.attr("size"))();
    const std::vector<double> fractions =
        read_real_values(fractions_array, num_fractions, "fractions");
    for (std::size_t f = 0; f < fractions.size(); ++f) {
        if (!(fractions[f] >= 0 && fractions[f] <= 1)) {
            std::ostringstream message;
            message << "fractions: entry " << f << " is " << fractions[f]
                    << "; fractions must lie in [0, 1]";
            raise_value_error(message.str());
        }
    }
    // A name picks a built-in order; an array gives one order per run.
    RemovalStrategy named = RANDOM;
    std::vector<int> given;
    int runs = num_simulations;
    bp::extract<std::string> name(strategy);
    if (name.check()) {
        const std::string text = name();
        if (text == "random") {
            named = RANDOM;
        } else if (text == "degree") {
            named = TARGETED;
        } else {
            raise_value_error("strategy: '" + text +
                              "' is not 'random', 'degree' or an "
                              "array of removal orders");
        }
        if (num_simulations < 1) {
            raise_value_error("num_simulations: " + std::to_string(num_simulations) +
                              "; it must be 1 or more");
        }
    } else {
        const np::ndarray orders = as_array(strategy, "strategy");
        if (orders.get_nd() != 2 || orders.get_shape()[1] != num_nodes ||
            orders.get_shape()[0] < 1) {
            raise_value_error("strategy: an array of removal orders needs shape (runs, " +
                              std::to_string(num_nodes) + "), runs >= 1");
        }
        runs = static_cast<int>(orders.get_shape()[0]);
        const long long count = static_cast<long long>(runs) * num_nodes;
        const np::ndarray flat = np::from_object(
            bp::import("numpy").attr("reshape")(orders, bp::make_tuple(count, 1)));
        bp::object doubled = bp::import("numpy").attr("repeat")(flat, 2, 1);
        given = read_edge_pairs(np::from_object(doubled), static_cast<int>(count));
        std::vector<int> compact(static_cast<std::size_t>(count));
        for (long long i = 0; i < count; ++i) {
            compact[static_cast<std::size_t>(i)] = given[static_cast<std::size_t>(2 * i)];
        }
        given.swap(compact);
        std::vector<int> seen_in_run(static_cast<std::size_t>(num_nodes), -1);
        for (long long i = 0; i < count; ++i) {
            const int node = given[static_cast<std::size_t>(i)];
            const int run = static_cast<int>(i / num_nodes);
            if (node < 0 || node >= num_nodes || seen_in_run[node] == run) {
                raise_value_error("strategy: order " + std::to_string(run) +
                                  " is not a permutation of the nodes (entry " +
                                  std::to_string(i % num_nodes) + " is " +
                                  std::to_string(node) + ")");
            }
            seen_in_run[node] = run;
        }
    }
    const HarmonicPlan plan = plan_call(
        input, num_nodes, static_cast<long long>(runs) * std::max(1LL, num_fractions));
    AttackCurve curve;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        const HarmonicGraph graph = graph_of(input);
        const int n = input.num_nodes;
        double ideal_total = static_cast<double>(n) * (n > 0 ? n - 1 : 0);
        if (input.has_points) {
            std::vector<int> all(static_cast<std::size_t>(n));
            std::iota(all.begin(), all.end(), 0);
            ideal_total =
                euclidean_harmonic_sums(input.points, all, plan.num_threads, cancelled)
                    .total.value();
        }
        const DegreeClasses classes = group_by_degree(count_node_degrees(n, input.edge_pairs));
        std::vector<OrderScratch> scratch(static_cast<std::size_t>(plan.num_threads));
        const RemovalOrderOfRun order_of_run = [&](int worker, int run,
                                                   std::vector<int>& order) {
            if (!given.empty()) {
                const auto start =
                    static_cast<std::size_t>(run - 1) * static_cast<std::size_t>(n);
                std::copy(given.begin() + start, given.begin() + start + n, order.begin());
                return;
            }
            OrderScratch& own = scratch[static_cast<std::size_t>(worker)];
            if (own.order.size() != static_cast<std::size_t>(n)) {
                prepare_order_scratch(n, classes.num_classes(), own);
            }
            draw_removal_order(named, classes, seed, run, seed_multiplier, own);
            std::copy(own.order.begin(), own.order.end(), order.begin());
        };
        curve = efficiency_under_attack(graph, ideal_total, fractions, runs, order_of_run,
                                        plan.num_threads, cancelled);
    });
    return bp::make_tuple(to_array(curve.value), to_array(curve.standard_error));
}

}  // namespace

void register_harmonic() {
    bp::def("efficiency", &efficiency,
            (bp::arg("num_nodes"), bp::arg("num_edges"), bp::arg("edge_pairs"),
             bp::arg("lengths") = bp::object(), bp::arg("coordinates") = bp::object(),
             bp::arg("num_sources") = 0, bp::arg("seed") = 12345U));
    bp::def("nodal_efficiency", &nodal,
            (bp::arg("num_nodes"), bp::arg("num_edges"), bp::arg("edge_pairs"),
             bp::arg("lengths") = bp::object()));
    bp::def("node_vulnerability", &vulnerability,
            (bp::arg("num_nodes"), bp::arg("num_edges"), bp::arg("edge_pairs"),
             bp::arg("lengths") = bp::object()));
    bp::def("efficiency_under_attack", &under_attack,
            (bp::arg("num_nodes"), bp::arg("num_edges"), bp::arg("edge_pairs"),
             bp::arg("lengths"), bp::arg("coordinates"), bp::arg("strategy"),
             bp::arg("fractions"), bp::arg("num_simulations") = 100, bp::arg("seed") = 12345U,
             bp::arg("seed_multiplier") = 1));
}

}  // namespace netstrain::binding
