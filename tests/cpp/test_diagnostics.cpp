// Console dumps: exact characters, including the leading separator.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "netstrain.hpp"

namespace {

template <class Vector, class Print>
std::string captured(Vector values, Print print) {
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    print(values);
    std::cout.rdbuf(saved);
    return sink.str();
}

}  // namespace

TEST(PrintVector, WritesSpaceBeforeEveryElement) {
    EXPECT_EQ(captured(std::vector<int>{3, -1, 7}, netstrain::print_vector), " 3 -1 7\n");
    EXPECT_EQ(captured(std::vector<int>{}, netstrain::print_vector), "\n");
}

TEST(PrintDoubleVector, UsesDefaultStreamFormatting) {
    EXPECT_EQ(captured(std::vector<double>{0.5, 2.0, 1e-7}, netstrain::print_double_vector),
              " 0.5 2 1e-07\n");
    EXPECT_EQ(captured(std::vector<double>{2.5e6, 1.0 / 3.0}, netstrain::print_double_vector),
              " 2.5e+06 0.333333\n");
    EXPECT_EQ(captured(std::vector<double>{}, netstrain::print_double_vector), "\n");
}
