// Units of the dismantling sweep: the component-size histogram against a
// multiset, and the bucket queue against a sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "strategies/rank_buckets.hpp"
#include "sweep/dismantling.hpp"

namespace netstrain {
namespace {

int second_of(const std::multiset<int>& sizes) {
    if (sizes.size() < 2) {
        return 0;
    }
    return *std::next(sizes.rbegin());
}

TEST(ComponentSizes, LargestAndSecondFollowAMultiset) {
    for (int max_size : {1, 5, 63, 64, 65, 4095, 4096, 300000}) {
        std::mt19937 random(static_cast<unsigned>(max_size));
        ComponentSizes sizes;
        sizes.reset(max_size);
        std::multiset<int> model;
        std::uniform_int_distribution<int> size_of(1, max_size);
        for (int step = 0; step < 5000; ++step) {
            if (model.empty() || random() % 3 != 0) {
                // Few distinct sizes at times, so ties for the largest occur.
                const int size = random() % 2 ? size_of(random) : 1 + static_cast<int>(random() % 3);
                sizes.add(size);
                model.insert(size);
            } else {
                auto it = model.begin();
                std::advance(it, random() % model.size());
                sizes.remove(*it);
                model.erase(it);
            }
            ASSERT_EQ(sizes.largest(), model.empty() ? 0 : *model.rbegin());
            ASSERT_EQ(sizes.second(), second_of(model));
        }
    }
}

TEST(RankBuckets, PopsByKeyThenRankWithKeysThatOnlyDecrease) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<int> key(static_cast<std::size_t>(n));
        for (int& k : key) {
            k = static_cast<int>(random() % 6);
        }
        std::vector<char> gone(static_cast<std::size_t>(n), 0);
        std::vector<std::vector<int>> lists;
        std::vector<int> sorted;
        RankBuckets buckets(lists, sorted);
        buckets.reset(*std::max_element(key.begin(), key.end()));
        for (int r = n - 1; r >= 0; --r) {
            buckets.push(key[r], r);  // the node of rank r is r here
        }
        buckets.seal();
        for (;;) {
            int best = -1;
            for (int r = 0; r < n; ++r) {
                if (!gone[r] && key[r] > 0 &&
                    (best < 0 || key[r] > key[best] || (key[r] == key[best] && r > best))) {
                    best = r;
                }
            }
            const int popped = buckets.pop([&](int r) { return gone[r] ? -1 : key[r]; });
            ASSERT_EQ(popped, best);
            if (popped < 0) {
                break;
            }
            gone[popped] = 1;
            // Lower a few keys, never below 0.
            for (int r = 0; r < n; ++r) {
                if (!gone[r] && key[r] > 0 && random() % 4 == 0) {
                    key[r] -= 1 + static_cast<int>(random() % key[r]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace netstrain
