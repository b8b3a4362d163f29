// The one reader of the removal orders a caller gives: rows of `length`
// values, each row a permutation of 0 .. length-1, read straight from
// NumPy's record of the array (see arrays.hpp) into one int32 copy.
#ifndef NETSTRAIN_BINDING_ORDERS_HPP
#define NETSTRAIN_BINDING_ORDERS_HPP

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>
#include <vector>

#include "strategies/strategies.hpp"

namespace netstrain::binding {

namespace np = boost::python::numpy;

// The orders as rows of `length` values; given.rows == 0 when none.
struct OrdersInput {
    std::vector<int> values;
    GivenOrders given;
};

// How an orders argument may be shaped, and the names its errors use.
struct OrdersForm {
    const char* name;     // the argument: "orders", "strategy"
    const char* items;    // what the values index: "node", "row"
    long long length;     // values in a row: n or m
    long long rows = -1;  // rows wanted, one per run (a flat (length,) array
                          // is one order for every run); -1: any count >= 1,
                          // shape (rows, length) only
};

// The rows the orders have, after the checks made before a value is read:
// TypeError for a non-integer dtype, ValueError for a shape that does not
// fit the form or more than 2^31-1 rows. O(1).
long long order_rows(const np::ndarray& orders, const OrdersForm& form);

// Bytes read_orders takes for that many rows. O(1).
double orders_bytes(long long rows, long long length);

// Reads the orders after order_rows' checks, checking in the same pass
// that each row is a permutation (ValueError naming the row, the entry
// and its value); MemoryError naming the size when they do not fit.
// Polls for Ctrl-C. O(rows * length).
OrdersInput read_orders(const np::ndarray& orders, const OrdersForm& form);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_ORDERS_HPP
