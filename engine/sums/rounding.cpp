#include "sums/rounding.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace netstrain {

double round_significant(double value, int digits) {
    if (digits < 0) {
        throw std::invalid_argument("round_significant: digits must be at least 0");
    }
    // 17 significant digits name every double exactly, and the formatting
    // leaves infinities and NaN as they are.
    if (digits >= 17 || !std::isfinite(value)) {
        return value;
    }
    const int precision = std::max(digits, 1);
    // std::to_chars with a precision rounds correctly (ties to even on the
    // exact binary value) and, unlike printf, does not depend on the
    // locale.
    char text[64];
    const std::to_chars_result printed =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::general, precision);
    double rounded = value;
    const std::from_chars_result parsed = std::from_chars(text, printed.ptr, rounded);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Only rounding up past the largest double gets here ("1.8e+308"),
        // which Python reads as infinity; no rounding falls below half the
        // smallest subnormal.
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    }
    return rounded;
}

}  // namespace netstrain
