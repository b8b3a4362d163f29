// Argument checks and array conversion for the Python entry points.
//
// Arrays are read by their logical contents: NumPy converts them (a copy
// when needed, never in place) to a C-contiguous native-order buffer of a
// type that holds every value exactly, and only then is the buffer read.
#include "arrays.hpp"
#include "errors.hpp"

#include <climits>
#include <cstdint>
#include <sstream>


namespace netstrain::binding {

namespace bp = boost::python;

namespace {

std::string text_of(const bp::object& object) {
    const bp::str text(object);
    const char* utf8 = PyUnicode_AsUTF8(text.ptr());
    if (utf8 == nullptr) {
        bp::throw_error_already_set();
    }
    return utf8;
}

char dtype_kind(const np::ndarray& array) {
    return text_of(array.attr("dtype").attr("kind"))[0];
}

std::string dtype_name(const np::ndarray& array) {
    return text_of(array.attr("dtype"));
}

// The first count elements of the C-order flattening of array, as a
// contiguous native-order array of the given dtype.
bp::object leading_values_as(const np::ndarray& array, long long count,
                             const char* dtype) {
    bp::object numpy = bp::import("numpy");
    bp::object flat = numpy.attr("ravel")(array);
    bp::object head = flat[bp::slice(0, count)];
    return numpy.attr("ascontiguousarray")(head, dtype);
}

const char* data_of(const bp::object& array) {
    return bp::extract<np::ndarray>(array)().get_data();
}

}  // namespace

std::vector<int> read_edge_pairs(const np::ndarray& edge_pairs, int num_edges) {
    const char kind = dtype_kind(edge_pairs);
    if (kind != 'i' && kind != 'u') {
        raise_type_error("edge_pairs: dtype " + dtype_name(edge_pairs) +
                         " is not an integer type; pass node indices as an "
                         "integer array, e.g. numpy.int32");
    }
    const long long rows = num_edges > 0 ? num_edges : 0;
    const int nd = edge_pairs.get_nd();
    const Py_intptr_t* shape = edge_pairs.get_shape();
    if (nd == 1) {
        if (shape[0] < 2 * rows) {
            std::ostringstream message;
            message << "edge_pairs: flat array has " << shape[0]
                    << " values, fewer than 2 * num_edges = " << 2 * rows;
            raise_value_error(message.str());
        }
    } else if (nd == 2 && shape[1] == 2) {
        if (shape[0] < rows) {
            std::ostringstream message;
            message << "edge_pairs: array has " << shape[0]
                    << " rows, fewer than num_edges = " << rows;
            raise_value_error(message.str());
        }
    } else {
        std::ostringstream message;
        message << "edge_pairs: expected shape (k, 2) or a flat array, got shape (";
        for (int d = 0; d < nd; ++d) {
            message << (d ? ", " : "") << shape[d];
        }
        message << (nd == 1 ? ",)" : ")");
        raise_value_error(message.str());
    }

    const long long count = 2 * rows;
    std::vector<int> pairs(static_cast<std::size_t>(count));
    const bool is_signed = kind == 'i';
    const bp::object converted =
        leading_values_as(edge_pairs, count, is_signed ? "=i8" : "=u8");
    const char* data = data_of(converted);
    for (long long k = 0; k < count; ++k) {
        bool in_range;
        long long value = 0;
        unsigned long long unsigned_value = 0;
        if (is_signed) {
            value = reinterpret_cast<const std::int64_t*>(data)[k];
            in_range = value >= INT_MIN && value <= INT_MAX;
        } else {
            unsigned_value = reinterpret_cast<const std::uint64_t*>(data)[k];
            in_range = unsigned_value <= static_cast<unsigned long long>(INT_MAX);
            value = static_cast<long long>(unsigned_value);
        }
        if (!in_range) {
            std::ostringstream message;
            message << "edge_pairs: row " << k / 2 << " has node ";
            if (is_signed) {
                message << value;
            } else {
                message << unsigned_value;
            }
            message << ", outside the int32 range";
            raise_value_error(message.str());
        }
        pairs[static_cast<std::size_t>(k)] = static_cast<int>(value);
    }
    return pairs;
}

RealValuesView view_real_values(const np::ndarray& values, long long count,
                                const char* name) {
    const char kind = dtype_kind(values);
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        raise_type_error(std::string(name) + ": dtype " + dtype_name(values) +
                         " is not a real numeric type; pass a float64 array");
    }
    if (count < 0) {
        count = 0;
    }
    const long long size = bp::extract<long long>(values.attr("size"))();
    if (size < count) {
        std::ostringstream message;
        message << name << ": array has " << size << " values, fewer than the "
                << count << " needed";
        raise_value_error(message.str());
    }
    RealValuesView view;
    view.holder = leading_values_as(values, count, "=f8");
    view.data = reinterpret_cast<const double*>(data_of(view.holder));
    view.size = static_cast<std::size_t>(count);
    return view;
}

std::vector<double> read_real_values(const np::ndarray& values, long long count,
                                     const char* name) {
    const RealValuesView view = view_real_values(values, count, name);
    return std::vector<double>(view.data, view.data + view.size);
}

namespace {

void check_nodes_in_range(const std::vector<int>& edge_pairs, bool bounded,
                          long long num_nodes) {
    for (std::size_t k = 0; k < edge_pairs.size(); ++k) {
        const int node = edge_pairs[k];
        if (node < 0) {
            std::ostringstream message;
            message << "edge_pairs: row " << k / 2 << " has node " << node
                    << "; node indices must be non-negative";
            raise_value_error(message.str());
        }
        if (bounded && node >= num_nodes) {
            std::ostringstream message;
            message << "edge_pairs: row " << k / 2 << " has node " << node
                    << "; node indices must be below num_nodes = " << num_nodes;
            raise_value_error(message.str());
        }
    }
}

}  // namespace

void check_nodes_non_negative(const std::vector<int>& edge_pairs) {
    check_nodes_in_range(edge_pairs, false, 0);
}

void check_nodes_below(const std::vector<int>& edge_pairs, long long num_nodes) {
    check_nodes_in_range(edge_pairs, true, num_nodes);
}

RobustnessInput read_robustness_input(int num_nodes, int num_edges,
                                      const np::ndarray& edge_pairs,
                                      int num_simulations, unsigned int random_seed,
                                      int seed_multiplier) {
    if (num_nodes < 0) {
        raise_value_error("num_nodes: " + std::to_string(num_nodes) +
                          " is negative; it must be 0 or more");
    }
    if (num_simulations < 0) {
        raise_value_error("num_simulations: " + std::to_string(num_simulations) +
                          " is negative; it must be 0 or more");
    }
    RobustnessInput input{num_nodes, read_edge_pairs(edge_pairs, num_edges),
                          num_simulations, random_seed, seed_multiplier};
    check_nodes_below(input.edge_pairs, num_nodes);
    return input;
}

EfficiencyInput read_efficiency_input(int num_nodes, int num_edges,
                                      const np::ndarray& edge_pairs,
                                      const np::ndarray& edge_weights,
                                      const np::ndarray& reference_distances) {
    if (num_nodes < 0 || num_nodes > max_efficiency_nodes) {
        raise_value_error("num_nodes: " + std::to_string(num_nodes) +
                          " is outside 0 .. " + std::to_string(max_efficiency_nodes));
    }
    const long long num_pairs = static_cast<long long>(num_nodes) * (num_nodes - 1) / 2;
    EfficiencyInput input{num_nodes, read_edge_pairs(edge_pairs, num_edges), {}, {}};
    // The reference distances, V^2 / 2 values, are not copied: the caller's
    // array outlives the call.
    input.edge_weights =
        read_real_values(edge_weights, num_edges > 0 ? num_edges : 0, "edge_weights");
    input.reference_distances =
        view_real_values(reference_distances, num_pairs, "reference_distances");
    check_nodes_non_negative(input.edge_pairs);
    return input;
}


}  // namespace netstrain::binding
