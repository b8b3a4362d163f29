// The mean of independent runs and its standard error, the one rule for
// every result averaged over runs.
#ifndef NETSTRAIN_SUMS_MEAN_AND_ERROR_HPP
#define NETSTRAIN_SUMS_MEAN_AND_ERROR_HPP

#include <cstddef>

namespace netstrain {

struct MeanAndError {
    double mean = 0.0;
    double standard_error = 0.0;
};

// Of values[0], values[stride], ..., values[(count - 1) stride]: the mean,
// added in run order, and the sample standard deviation (two passes, the
// deviations from that mean) over sqrt(count); NaN below two runs (a NaN
// mean without any), 0 when every value is equal, since the rounded mean
// of equal values need not equal them and its deviations would leave a few
// units in the last place. O(count).
MeanAndError mean_and_standard_error(const double* values, std::size_t count,
                                     std::size_t stride = 1);

}  // namespace netstrain

#endif  // NETSTRAIN_SUMS_MEAN_AND_ERROR_HPP
