// A network's parts: built once however many threads ask at the same time,
// each part kept apart by its type, and a build that throws leaves the part
// for the next caller to build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "graph/network.hpp"

namespace {

using netstrain::Network;

struct Degrees {
    std::vector<int> values;
};

struct RowCount {
    long long rows;
};

TEST(Network, PartIsBuiltOnceWhenThreadsAskTogether) {
    const Network network(3, {0, 1, 1, 2}, {}, false);
    std::atomic<int> builds{0};
    std::atomic<bool> go{false};
    std::vector<const Degrees*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            seen[t] = &network.part<Degrees>([&](const Network& built) {
                ++builds;
                // Long enough for every other thread to ask meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                Degrees degrees{std::vector<int>(3, 0)};
                for (const int end : built.edge_pairs()) {
                    ++degrees.values[end];
                }
                return degrees;
            });
        });
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(builds.load(), 1);
    for (const Degrees* part : seen) {
        ASSERT_EQ(part, seen[0]);
    }
    EXPECT_EQ(seen[0]->values, (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(network.has_part<Degrees>());
    EXPECT_FALSE(network.has_part<RowCount>());
}

TEST(Network, PartsOfOtherTypesAreApartAndAFailedBuildIsRetried) {
    const Network network(2, {0, 1}, {2.5}, true);
    ASSERT_NE(network.lengths(), nullptr);
    EXPECT_EQ(*network.lengths(), (std::vector<double>{2.5}));
    EXPECT_THROW(network.part<RowCount>([](const Network&) -> RowCount {
        throw std::runtime_error("no memory");
    }),
                 std::runtime_error);
    EXPECT_FALSE(network.has_part<RowCount>());
    const RowCount& rows = network.part<RowCount>(
        [](const Network& built) { return RowCount{built.num_rows()}; });
    EXPECT_EQ(rows.rows, 1);
    const Degrees& degrees =
        network.part<Degrees>([](const Network&) { return Degrees{{7}}; });
    EXPECT_EQ(degrees.values, (std::vector<int>{7}));
    EXPECT_EQ(&network.part<RowCount>([](const Network&) { return RowCount{-1}; }), &rows);
}

}  // namespace
