#include "sums/mean_and_error.hpp"

#include <cmath>
#include <limits>

namespace netstrain {

MeanAndError mean_and_standard_error(const double* values, std::size_t count,
                                     std::size_t stride) {
    const double runs = static_cast<double>(count);
    double total = 0.0;
    for (std::size_t r = 0; r < count; ++r) {
        total += values[r * stride];
    }
    MeanAndError result;
    result.mean = total / runs;
    if (count < 2) {
        result.standard_error = std::numeric_limits<double>::quiet_NaN();
        return result;
    }
    bool equal = true;
    for (std::size_t r = 1; r < count && equal; ++r) {
        equal = values[r * stride] == values[0];
    }
    if (equal) {
        result.standard_error = 0.0;
        return result;
    }
    double squares = 0.0;
    for (std::size_t r = 0; r < count; ++r) {
        const double deviation = values[r * stride] - result.mean;
        squares += deviation * deviation;
    }
    result.standard_error = std::sqrt(squares / (runs - 1.0)) / std::sqrt(runs);
    return result;
}

}  // namespace netstrain
