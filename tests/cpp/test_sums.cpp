// The shared sums: the compensated sum on terms a plain sum loses, and the
// mean and standard error of runs on hand cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sums/compensated_sum.hpp"
#include "sums/mean_and_error.hpp"

namespace {

using netstrain::CompensatedSum;
using netstrain::mean_and_standard_error;
using netstrain::MeanAndError;

TEST(CompensatedSum, KeepsWhatAPlainSumRoundsAway) {
    struct Case {
        const char* name;
        std::vector<double> terms;
        double exact;
    };
    const Case cases[] = {
        // 1e16 + 1 rounds back to 1e16 (its spacing is 2).
        {"small after large", {1e16, 1.0, 1.0}, 1e16 + 2.0},
        {"large terms cancel", {1.0, 1e100, 1.0, -1e100}, 2.0},
        {"small before large", {1.0, 1.0, 1e16}, 1e16 + 2.0},
        {"no term", {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompensatedSum sum;
        for (double term : c.terms) {
            sum.add(term);
        }
        EXPECT_EQ(sum.value(), c.exact);
    }
}

TEST(CompensatedSum, AddingASumKeepsItsCompensation) {
    CompensatedSum first;
    CompensatedSum second;
    first.add(1e16);
    for (int i = 0; i < 3; ++i) {
        first.add(1.0);
        second.add(1.0);
    }
    first.add(second);
    EXPECT_EQ(first.value(), 1e16 + 6.0);
}

TEST(MeanAndStandardError, HandCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        std::size_t count;
        std::size_t stride;
        double mean;
        double standard_error;
    };
    const Case cases[] = {
        {"no run", {}, 0, 1, nan, nan},
        {"one run", {2.5}, 1, 1, 2.5, nan},
        // sqrt(5 / 3) / sqrt(4).
        {"four runs", {1, 2, 3, 4}, 4, 1, 2.5, 0.6454972243679028},
        {"every second value", {1, 9, 2, 9, 3, 9, 4, 9}, 4, 2, 2.5, 0.6454972243679028},
        // Their rounded mean is not 0.1, yet equal runs have no spread.
        {"equal runs", {0.1, 0.1, 0.1}, 3, 1, (0.1 + 0.1 + 0.1) / 3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeanAndError result =
            mean_and_standard_error(c.values.data(), c.count, c.stride);
        if (std::isnan(c.mean)) {
            EXPECT_TRUE(std::isnan(result.mean));
        } else {
            EXPECT_EQ(result.mean, c.mean);
        }
        if (std::isnan(c.standard_error)) {
            EXPECT_TRUE(std::isnan(result.standard_error));
        } else {
            EXPECT_DOUBLE_EQ(result.standard_error, c.standard_error);
        }
    }
}

}  // namespace
