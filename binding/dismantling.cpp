// Entry points of the dismantling strategies: dismantle_nodes and
// dismantle_edges check their arguments, plan the call, check its memory
// and run the engine with the interpreter lock released; the result is a
// dict of the curves (float64 arrays) and the scores (floats).
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "arrays.hpp"
#include "calls.hpp"
#include "errors.hpp"
#include "registrations.hpp"
#include "sweep/dismantling.hpp"

namespace netstrain::binding {

namespace bp = boost::python;

namespace {

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i ? ", " : "") + names[i];
    }
    return text;
}

// The caller's orders as rows of `length` values, each row checked to be a
// permutation of 0 .. length-1; rows == 0 when orders is None.
struct OrdersInput {
    std::vector<int> values;
    GivenOrders given;
};

OrdersInput read_orders(const bp::object& orders, int length, int num_simulations,
                        const char* items) {
    OrdersInput input;
    if (orders.is_none()) {
        return input;
    }
    bp::object numpy = bp::import("numpy");
    bp::object array = numpy.attr("asarray")(orders);
    const std::string kind = bp::extract<std::string>(array.attr("dtype").attr("kind"))();
    if (kind != "i" && kind != "u") {
        raise_type_error(
            "orders: dtype " + bp::extract<std::string>(bp::str(array.attr("dtype")))() +
            " is not an integer type; pass " + items + " indices as an integer array");
    }
    const int nd = bp::extract<int>(array.attr("ndim"))();
    const bp::object shape = array.attr("shape");
    long long rows = 1;
    long long columns = -1;
    if (nd == 1) {
        columns = bp::extract<long long>(shape[0])();
    } else if (nd == 2) {
        rows = bp::extract<long long>(shape[0])();
        columns = bp::extract<long long>(shape[1])();
    }
    if (columns != length || rows < 1) {
        std::ostringstream message;
        message << "orders: expected shape (" << length << ",) or (runs, " << length
                << "), got shape " << bp::extract<std::string>(bp::str(shape))();
        raise_value_error(message.str());
    }
    if (nd == 2 && rows != num_simulations) {
        std::ostringstream message;
        message << "orders: " << rows
                << " rows, one per run, but num_simulations = " << num_simulations
                << "; pass one row per run or a single order";
        raise_value_error(message.str());
    }
    // Unsigned values beyond int64 wrap to negatives here and fail the range
    // check below like any other value outside 0 .. length-1.
    bp::object flat = numpy.attr("ascontiguousarray")(numpy.attr("ravel")(array), "=i8");
    const auto* data =
        reinterpret_cast<const long long*>(bp::extract<np::ndarray>(flat)().get_data());
    input.values.resize(static_cast<std::size_t>(rows * length));
    std::vector<long long> seen(static_cast<std::size_t>(length), -1);
    for (long long row = 0; row < rows; ++row) {
        for (long long i = 0; i < length; ++i) {
            const long long value = data[row * length + i];
            const bool inside = value >= 0 && value < length;
            if (!inside || seen[static_cast<std::size_t>(value)] == row) {
                std::ostringstream message;
                message << "orders: row " << row << " is not a permutation of 0 ... "
                        << length - 1 << ": entry " << i << " is " << value
                        << (inside ? ", which appears earlier in the row"
                                   : ", outside that range");
                raise_value_error(message.str());
            }
            seen[static_cast<std::size_t>(value)] = row;
            input.values[static_cast<std::size_t>(row * length + i)] = static_cast<int>(value);
        }
    }
    input.given.values = &input.values;
    input.given.rows = static_cast<int>(rows);
    return input;
}

void check_threshold(double threshold) {
    if (!(threshold >= 0.0 && threshold <= 1.0)) {
        std::ostringstream message;
        message << "threshold: " << threshold << " is outside [0, 1]";
        raise_value_error(message.str());
    }
}

void check_order_use(bool wants_orders, const OrdersInput& orders) {
    if (wants_orders && orders.given.rows == 0) {
        raise_value_error(
            "orders: the 'order' strategy needs the removal orders; pass "
            "an array of shape (n,) or (runs, n)");
    }
    if (!wants_orders && orders.given.rows != 0) {
        raise_value_error(
            "orders: only the 'order' strategy reads removal orders; pass "
            "None with any other strategy");
    }
}

np::ndarray to_array(const std::vector<double>& values) {
    np::ndarray result = np::empty(bp::make_tuple(static_cast<Py_intptr_t>(values.size())),
                                   np::dtype::get_builtin<double>());
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(result.get_data()));
    return result;
}

bp::dict to_dict(const DismantlingResult& result) {
    bp::dict record;
    record["largest"] = to_array(result.largest);
    record["second_largest"] = to_array(result.second_largest);
    record["robustness"] = result.robustness;
    record["robustness_stderr"] = result.robustness_stderr;
    record["dismantling_fraction"] = result.dismantling_fraction;
    record["dismantling_fraction_stderr"] = result.dismantling_fraction_stderr;
    record["second_largest_peak"] = result.second_largest_peak;
    record["second_largest_peak_at"] = result.second_largest_peak_at;
    return record;
}

DismantlingRequest make_request(const RobustnessInput& input, double threshold,
                                const OrdersInput& orders) {
    DismantlingRequest request;
    request.num_nodes = input.num_nodes;
    request.edge_pairs = &input.edge_pairs;
    request.num_simulations = input.num_simulations;
    request.random_seed = input.random_seed;
    request.seed_multiplier = input.seed_multiplier;
    request.threshold = threshold;
    request.given = orders.given;
    return request;
}

bp::dict dismantle_nodes(const std::string& strategy_name, int num_nodes, int num_edges,
                         const np::ndarray& edge_pairs, int num_simulations,
                         unsigned int random_seed, int seed_multiplier, double threshold,
                         int radius, int recompute_every, const bp::object& orders) {
    NodeStrategy strategy;
    if (!parse_node_strategy(strategy_name, strategy)) {
        raise_value_error("strategy: '" + strategy_name +
                          "' is no node strategy; use one of " +
                          listed(node_strategy_names()));
    }
    const RobustnessInput input = read_robustness_input(
        num_nodes, num_edges, edge_pairs, num_simulations, random_seed, seed_multiplier);
    check_threshold(threshold);
    if (radius < 1) {
        raise_value_error("radius: " + std::to_string(radius) + " is below 1");
    }
    if (recompute_every < 1) {
        raise_value_error("recompute_every: " + std::to_string(recompute_every) +
                          " is below 1");
    }
    const OrdersInput given =
        read_orders(orders, input.num_nodes, input.num_simulations, "node");
    check_order_use(strategy == NodeStrategy::ORDER, given);
    DismantlingRequest request = make_request(input, threshold, given);
    request.radius = radius;
    request.recompute_every = recompute_every;

    const DismantlingPlan plan = plan_node_dismantling(
        strategy, input.num_nodes, static_cast<long long>(input.edge_pairs.size() / 2),
        input.num_simulations, radius, recompute_every, requested_thread_count());
    require_memory(plan.memory_bytes, "this network");
    DismantlingResult result;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        result = netstrain::dismantle_nodes(strategy, request, plan, cancelled);
    });
    return to_dict(result);
}

bp::dict dismantle_edges(const std::string& strategy_name, int num_nodes, int num_edges,
                         const np::ndarray& edge_pairs, int num_simulations,
                         unsigned int random_seed, int seed_multiplier, double threshold,
                         const bp::object& orders) {
    EdgeStrategy strategy;
    if (!parse_edge_strategy(strategy_name, strategy)) {
        raise_value_error("strategy: '" + strategy_name +
                          "' is no edge strategy; use one of " +
                          listed(edge_strategy_names()));
    }
    const RobustnessInput input = read_robustness_input(
        num_nodes, num_edges, edge_pairs, num_simulations, random_seed, seed_multiplier);
    check_threshold(threshold);
    const int num_rows = static_cast<int>(input.edge_pairs.size() / 2);
    const OrdersInput given = read_orders(orders, num_rows, input.num_simulations, "row");
    check_order_use(strategy == EdgeStrategy::ORDER, given);
    const DismantlingRequest request = make_request(input, threshold, given);

    const DismantlingPlan plan = plan_edge_dismantling(
        strategy, input.num_nodes, num_rows, input.num_simulations, requested_thread_count());
    require_memory(plan.memory_bytes, "this network");
    DismantlingResult result;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        result = netstrain::dismantle_edges(strategy, request, plan, cancelled);
    });
    return to_dict(result);
}

// Row r: the removal order of run first_run + r of a node attack, as
// dismantle_nodes draws it; an int32 array of (runs, num_nodes).
np::ndarray removal_orders(const std::string& strategy_name, int num_nodes, int num_edges,
                           const np::ndarray& edge_pairs, int first_run, int last_run,
                           unsigned int random_seed, int seed_multiplier, int radius,
                           int recompute_every) {
    NodeStrategy strategy;
    if (!parse_node_strategy(strategy_name, strategy) || strategy == NodeStrategy::ORDER) {
        raise_value_error("strategy: '" + strategy_name + "' draws no orders; use one of " +
                          listed(node_strategy_names()) + " but order");
    }
    if (first_run < 1 || last_run < first_run - 1) {
        raise_value_error("first_run, last_run: " + std::to_string(first_run) + ", " +
                          std::to_string(last_run) +
                          "; runs are numbered from 1 and last_run >= first_run - 1");
    }
    if (radius < 1 || recompute_every < 1) {
        raise_value_error("radius and recompute_every must be 1 or more");
    }
    const int runs = last_run - first_run + 1;
    const RobustnessInput input = read_robustness_input(num_nodes, num_edges, edge_pairs, runs,
                                                        random_seed, seed_multiplier);
    const DismantlingPlan plan = plan_node_dismantling(
        strategy, input.num_nodes, static_cast<long long>(input.edge_pairs.size() / 2), runs,
        radius, recompute_every, requested_thread_count());
    const double order_bytes = 4.0 * runs * static_cast<double>(input.num_nodes);
    require_memory(plan.memory_bytes + order_bytes, "these removal orders");
    np::ndarray result = np::empty(bp::make_tuple(static_cast<Py_intptr_t>(runs),
                                                  static_cast<Py_intptr_t>(input.num_nodes)),
                                   np::dtype::get_builtin<int>());
    int* orders = reinterpret_cast<int*>(result.get_data());
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        const NodeAttack attack =
            build_node_attack(strategy, input.num_nodes, input.edge_pairs, radius,
                              recompute_every, GivenOrders{}, plan.key_threads, cancelled);
        if (!cancelled.load()) {
            draw_node_attack_orders(attack, input.random_seed, first_run, runs,
                                    input.seed_multiplier, plan.num_threads,
                                    plan.inner_threads, orders, cancelled);
        }
    });
    return result;
}

}  // namespace

void register_dismantling() {
    bp::def("removal_orders", &removal_orders,
            (bp::arg("strategy"), bp::arg("num_nodes"), bp::arg("num_edges"),
             bp::arg("edge_pairs"), bp::arg("first_run"), bp::arg("last_run"),
             bp::arg("random_seed"), bp::arg("seed_multiplier"), bp::arg("radius") = 2,
             bp::arg("recompute_every") = 1));
    bp::def("dismantle_nodes", &dismantle_nodes,
            (bp::arg("strategy"), bp::arg("num_nodes"), bp::arg("num_edges"),
             bp::arg("edge_pairs"), bp::arg("num_simulations"), bp::arg("random_seed"),
             bp::arg("seed_multiplier"), bp::arg("threshold") = 0.01, bp::arg("radius") = 2,
             bp::arg("recompute_every") = 1, bp::arg("orders") = bp::object()));
    bp::def("dismantle_edges", &dismantle_edges,
            (bp::arg("strategy"), bp::arg("num_nodes"), bp::arg("num_edges"),
             bp::arg("edge_pairs"), bp::arg("num_simulations"), bp::arg("random_seed"),
             bp::arg("seed_multiplier"), bp::arg("threshold") = 0.01,
             bp::arg("orders") = bp::object()));
}

}  // namespace netstrain::binding
