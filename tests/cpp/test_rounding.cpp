// round_significant against decimal strings printed with
// f"{value:.{digits}g}", an independent correctly rounded formatter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "sums/rounding.hpp"

namespace {

using netstrain::round_significant;

struct RoundingCase {
    double value;
    int digits;
    const char* python;  // f"{value:.{digits}g}" as Python prints it
};

TEST(RoundSignificant, MatchesPythonFormatting) {
    const double largest = std::numeric_limits<double>::max();
    const RoundingCase cases[] = {
        {0.125, 2, "0.12"},  // exact ties go to even
        {0.375, 2, "0.38"},
        {2.5, 1, "2"},
        {3.5, 1, "4"},
        {-2.5, 1, "-2"},
        {123456789.5, 9, "123456790"},
        {-1234.5, 4, "-1234"},
        {9.9999999995, 10, "9.999999999"},  // below the tie in binary
        {0.5, 0, "0.5"},                    // 0 digits count as 1
        {1.5, 0, "2"},
        {0.1 + 0.2, 9, "0.3"},
        {1.0 / 3.0, 9, "0.333333333"},
        {2.0 / 3.0, 9, "0.666666667"},
        {99999.5, 5, "1e+05"},
        {12345678.9, 1, "1e+07"},
        {1e-5, 9, "1e-05"},
        {1.23456789e-300, 3, "1.23e-300"},
        {1.23456789e300, 4, "1.235e+300"},
        {5e-324, 1, "5e-324"},
        {largest, 3, "1.8e+308"},  // Python reads this back as inf
        {0.0, 9, "0"},
        {-0.0, 9, "-0"},
        {1e16 + 2, 16, "1e+16"},
        {0.1, 17, "0.10000000000000001"},
    };
    for (const RoundingCase& c : cases) {
        const double expected = std::strtod(c.python, nullptr);
        const double got = round_significant(c.value, c.digits);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof(double)), 0)
            << c.value << " to " << c.digits << " digits: got " << got << ", Python gives "
            << c.python;
    }
    EXPECT_TRUE(std::isnan(round_significant(std::nan(""), 9)));
    EXPECT_EQ(round_significant(-std::numeric_limits<double>::infinity(), 3),
              -std::numeric_limits<double>::infinity());
    EXPECT_THROW(round_significant(1.0, -1), std::invalid_argument);
}

}  // namespace
