// The module's own generator against the platform's srand/rand, which it
// must reproduce wherever the platform is glibc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "generator/glibc_random.hpp"

#if defined(__GLIBC__)

namespace {

using netstrain::GlibcRandom;

// The first draws of both generators after seeding with seed.
void expect_same_draws(unsigned int seed, int num_draws) {
    GlibcRandom generator;
    netstrain::seed_glibc_random(generator, seed);
    std::srand(seed);
    for (int i = 0; i < num_draws; ++i) {
        const int expected = std::rand();
        const int actual = netstrain::next_glibc_random(generator);
        ASSERT_EQ(actual, expected) << "seed " << seed << ", draw " << i;
    }
}

class GlibcRandomEdgeSeeds : public ::testing::TestWithParam<unsigned int> {};

TEST_P(GlibcRandomEdgeSeeds, MatchesPlatformRand) { expect_same_draws(GetParam(), 5000); }

// 0 acts as 1; seeds from 2^31 on start glibc's state from a negative word.
INSTANTIATE_TEST_SUITE_P(Seeds, GlibcRandomEdgeSeeds,
                         ::testing::Values(0u, 1u, 2u, 16807u, 127773u, 2147483646u,
                                           2147483647u, 2147483648u, 2147483649u,
                                           4294967294u, 4294967295u));

TEST(GlibcRandom, MatchesPlatformRandForRandomSeeds) {
    std::mt19937 seeds(20240521u);
    for (int i = 0; i < 500; ++i) {
        expect_same_draws(static_cast<unsigned int>(seeds()), 2000);
    }
}

TEST(GlibcRandom, ReseedingRestartsTheSequence) {
    GlibcRandom generator;
    netstrain::seed_glibc_random(generator, 99u);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(netstrain::next_glibc_random(generator));
    }
    netstrain::seed_glibc_random(generator, 99u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(netstrain::next_glibc_random(generator), first[i]);
    }
}

}  // namespace

#endif
