#include "orders.hpp"

#include <climits>
#include <sstream>
#include <string>

#include "arrays.hpp"
#include "errors.hpp"

namespace netstrain::binding {

namespace bp = boost::python;

namespace {

std::string shape_text(const np::ndarray& array) {
    std::ostringstream text;
    text << "(";
    for (int d = 0; d < array.get_nd(); ++d) {
        text << (d ? ", " : "") << array.get_shape()[d];
    }
    text << (array.get_nd() == 1 ? ",)" : ")");
    return text.str();
}

}  // namespace

long long order_rows(const np::ndarray& orders, const OrdersForm& form) {
    const bp::object dtype = orders.get_dtype();
    const std::string kind = bp::extract<std::string>(dtype.attr("kind"))();
    if (kind != "i" && kind != "u") {
        raise_argument_error(
            std::string(form.name) + ": dtype " + bp::extract<std::string>(bp::str(dtype))() +
            " is not an integer type; pass " + form.items + " indices as an integer array");
    }
    const int nd = orders.get_nd();
    const Py_intptr_t* shape = orders.get_shape();
    const bool flat = form.rows >= 0 && nd == 1 && shape[0] == form.length;
    const bool rows = nd == 2 && shape[1] == form.length && shape[0] >= 1;
    if (!flat && !rows) {
        std::ostringstream message;
        message << form.name << ": expected shape ";
        if (form.rows >= 0) {
            message << "(" << form.length << ",) or ";
        }
        message << "(runs, " << form.length << ")" << (form.rows < 0 ? ", runs >= 1" : "")
                << ", got shape " << shape_text(orders);
        raise_value_error(message.str());
    }
    const long long count = flat ? 1 : shape[0];
    if (!flat && form.rows >= 0 && count != form.rows) {
        std::ostringstream message;
        message << form.name << ": " << count
                << " rows, one per run, but num_simulations = " << form.rows
                << "; pass one row per run or a single order";
        raise_value_error(message.str());
    }
    if (count > INT_MAX) {
        std::ostringstream message;
        message << form.name << ": " << count
                << " rows, more than the 2^31-1 runs a call makes";
        raise_value_error(message.str());
    }
    return count;
}

double orders_bytes(long long rows, long long length) {
    // The values, and one stamp per value of a row for the permutation check.
    return 4.0 * static_cast<double>(rows) * static_cast<double>(length) +
           4.0 * static_cast<double>(length);
}

OrdersInput read_orders(const np::ndarray& orders, const OrdersForm& form) {
    const long long rows = order_rows(orders, form);
    const long long length = form.length;
    const auto row_text = [&](long long index) {
        std::ostringstream text;
        text << form.name << ": row " << index / length << " is not a permutation of 0 ... "
             << length - 1 << ": entry " << index % length << " is ";
        return text.str();
    };
    OrdersInput input;
    input.values =
        read_indices(orders, rows * length, length, form.name,
                     [&](long long index, const std::string& value) {
                         raise_value_error(row_text(index) + value + ", outside that range");
                     });
    // seen[v]: the last row holding v, plus one.
    std::vector<int> seen(static_cast<std::size_t>(length), 0);
    for (long long row = 0; row < rows; ++row) {
        const int stamp = static_cast<int>(row) + 1;
        const int* values = input.values.data() + row * length;
        for (long long i = 0; i < length; ++i) {
            int& last = seen[static_cast<std::size_t>(values[i])];
            if (last == stamp) {
                raise_value_error(row_text(row * length + i) + std::to_string(values[i]) +
                                  ", which appears earlier in the row");
            }
            last = stamp;
        }
    }
    input.given.values = &input.values;
    input.given.rows = static_cast<int>(rows);
    return input;
}

}  // namespace netstrain::binding
