// Caller-given removal orders: one row for every run, or one row for all.
#include "strategies/strategies.hpp"

namespace netstrain {

void copy_given_order(const GivenOrders& given, int length, int simulation_index,
                      std::vector<int>& order) {
    const std::size_t row =
        given.rows == 1 ? 0 : static_cast<std::size_t>(simulation_index - 1);
    const auto first = given.values->begin() + static_cast<long long>(row) * length;
    order.assign(first, first + length);
}

}  // namespace netstrain
