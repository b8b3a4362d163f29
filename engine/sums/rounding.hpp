// Rounding to decimal digits, for keys that must compare equal when they
// agree to a number of significant digits (the betweenness orders' ties).
#ifndef NETSTRAIN_SUMS_ROUNDING_HPP
#define NETSTRAIN_SUMS_ROUNDING_HPP

namespace netstrain {

// value correctly rounded to `digits` significant decimal digits (ties to
// even on the exact binary value; digits 0 counts as 1) and read back as
// the nearest double, infinity past the largest double; NaN and infinities
// unchanged; throws std::invalid_argument for digits < 0. O(1).
double round_significant(double value, int digits);

}  // namespace netstrain

#endif  // NETSTRAIN_SUMS_ROUNDING_HPP
