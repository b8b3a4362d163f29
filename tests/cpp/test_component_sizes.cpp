// The component-size histogram against a multiset.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

#include "graph/component_sizes.hpp"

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
                const int small = std::min(max_size, 1 + static_cast<int>(random() % 3));
                const int size = random() % 2 ? size_of(random) : small;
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

}  // namespace
}  // namespace netstrain
