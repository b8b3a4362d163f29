#include "arguments.hpp"

#include <algorithm>
#include <climits>

#include "calls.hpp"
#include "errors.hpp"
#include "threads/threads.hpp"

namespace netstrain::binding {

namespace bp = boost::python;

std::string text_of(const bp::object& object) {
    const bp::str text(object);
    const char* utf8 = PyUnicode_AsUTF8(text.ptr());
    if (utf8 == nullptr) {
        bp::throw_error_already_set();
    }
    return utf8;
}

namespace {

std::string type_name_of(const bp::object& value) {
    return Py_TYPE(value.ptr())->tp_name;
}

// The value of an integer-like argument, or an ArgumentError naming it.
bp::object index_of(const bp::object& value, const char* name) {
    if (PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
        raise_argument_error(std::string(name) + ": expected an integer, got " +
                             type_name_of(value));
    }
    PyObject* index = PyNumber_Index(value.ptr());
    if (index == nullptr) {
        bp::throw_error_already_set();
    }
    return bp::object(bp::handle<>(index));
}

// The argument's value when it lies in low .. high, else OverflowError
// naming it and `range`.
long long read_in_range(const bp::object& value, const char* name, long long low,
                        long long high, const std::string& range) {
    const bp::object index = index_of(value, name);
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (result == -1 && PyErr_Occurred()) {
        bp::throw_error_already_set();
    }
    if (overflow != 0 || result < low || result > high) {
        raise_overflow_error(std::string(name) + ": " + text_of(index) + " is outside " +
                             range);
    }
    return result;
}

}  // namespace

int read_int_argument(const bp::object& value, const char* name) {
    return static_cast<int>(read_in_range(value, name, INT_MIN, INT_MAX, "-2^31 .. 2^31-1"));
}

int read_int_argument(const bp::object& value, const char* name, int minimum) {
    return static_cast<int>(
        read_in_range(value, name, minimum, INT_MAX, std::to_string(minimum) + " .. 2^31-1"));
}

long long read_int64_argument(const bp::object& value, const char* name) {
    return read_in_range(value, name, LLONG_MIN, LLONG_MAX, "-2^63 .. 2^63-1");
}

unsigned int read_seed_argument(const bp::object& value, const char* name) {
    return static_cast<unsigned int>(read_in_range(value, name, 0, UINT_MAX, "0 .. 2^32-1"));
}

RunCounts read_run_counts(const NetworkArgument& network, const bp::object& num_simulations,
                          const bp::object& random_seed, const bp::object& seed_multiplier) {
    RunCounts counts{};
    counts.num_nodes = network.num_nodes;
    counts.num_edges = network.num_edges;
    counts.num_simulations = read_int_argument(num_simulations, "num_simulations");
    counts.random_seed = read_seed_argument(random_seed, "random_seed");
    counts.seed_multiplier = read_int_argument(seed_multiplier, "seed_multiplier");
    return counts;
}

RunCounts read_run_counts(const bp::object& num_nodes, const bp::object& num_edges,
                          const bp::object& num_simulations, const bp::object& random_seed,
                          const bp::object& seed_multiplier) {
    NetworkArgument network;
    network.num_nodes = read_int_argument(num_nodes, "num_nodes");
    network.num_edges = read_int_argument(num_edges, "num_edges");
    return read_run_counts(network, num_simulations, random_seed, seed_multiplier);
}

RunRange read_run_range(const NetworkArgument& network, const bp::object& first_run,
                        const bp::object& last_run, const bp::object& random_seed,
                        const bp::object& seed_multiplier) {
    RunRange range{};
    range.num_nodes = network.num_nodes;
    range.num_edges = network.num_edges;
    range.first_run = read_int_argument(first_run, "first_run");
    range.last_run = read_int_argument(last_run, "last_run");
    range.random_seed = read_seed_argument(random_seed, "random_seed");
    range.seed_multiplier = read_int_argument(seed_multiplier, "seed_multiplier");
    return range;
}

int run_count(int first_run, int last_run) {
    if (first_run < 1) {
        raise_value_error("first_run: " + std::to_string(first_run) +
                          " is below 1; runs are numbered from 1");
    }
    if (last_run < first_run - 1) {
        raise_value_error("last_run: " + std::to_string(last_run) +
                          " is below first_run - 1 (" + std::to_string(first_run - 1) +
                          "); an empty range ends at " + "first_run - 1");
    }
    return last_run - first_run + 1;
}

NodeStrategy read_robustness_order(const std::string& name, const char* argument) {
    NodeStrategy strategy = NodeStrategy::ORDER;
    if (parse_node_strategy(name, strategy)) {
        if (strategy == NodeStrategy::RANDOM || strategy == NodeStrategy::DEGREE) {
            return strategy;
        }
    }
    std::string valid;
    for (const std::string& known : node_strategy_names()) {
        NodeStrategy order = NodeStrategy::ORDER;
        if (parse_node_strategy(known, order) &&
            (order == NodeStrategy::RANDOM || order == NodeStrategy::DEGREE)) {
            valid += (valid.empty() ? "" : ", ") + known;
        }
    }
    raise_value_error(std::string(argument) + ": unknown strategy '" + name +
                      "'; use one of " + valid);
}

int read_threads_argument(const bp::object& threads) {
    if (threads.is_none()) {
        return requested_thread_count();
    }
    return std::min(read_int_argument(threads, "threads", 1), max_worker_threads);
}

bp::numpy::ndarray read_array_argument(const bp::object& value, const char* name,
                                       const char* expected) {
    const bp::extract<bp::numpy::ndarray> array(value);
    if (!array.check()) {
        raise_argument_error(std::string(name) + ": expected " + expected + ", got " +
                             type_name_of(value));
    }
    return array();
}

}  // namespace netstrain::binding
