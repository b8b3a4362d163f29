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

TEST_P(GlibcRandomEdgeSeeds, MatchesPlatformRand) {
    expect_same_draws(GetParam(), 5000);
}

// 0 acts as 1; seeds from 2^31 on start glibc's state from a negative word.
INSTANTIATE_TEST_SUITE_P(Seeds, GlibcRandomEdgeSeeds,
                         ::testing::Values(0u, 1u, 2u, 16807u, 127773u, 2147483646u,
                                           2147483647u, 2147483648u, 2147483649u, 4294967294u,
                                           4294967295u));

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

// Block draws continue the platform's sequence whatever the block sizes,
// also mixed with single draws: sizes around the ring (31) and the internal
// block (1024).
class NextGlibcRandoms : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(NextGlibcRandoms, MatchesPlatformRandForAnyBlockSizes) {
    for (unsigned int seed : {1u, 12345u, 2147483648u}) {
        GlibcRandom generator;
        netstrain::seed_glibc_random(generator, seed);
        std::srand(seed);
        int draw = 0;
        for (int size : GetParam()) {
            if (size < 0) {  // a single draw between blocks
                ASSERT_EQ(netstrain::next_glibc_random(generator), std::rand());
                continue;
            }
            std::vector<int> values(static_cast<std::size_t>(size) + 1, -1);
            netstrain::next_glibc_randoms(generator, values.data(),
                                          static_cast<std::size_t>(size));
            for (int i = 0; i < size; ++i, ++draw) {
                ASSERT_EQ(values[i], std::rand()) << "seed " << seed << ", draw " << draw;
            }
            ASSERT_EQ(values[size], -1) << "wrote past the block";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, NextGlibcRandoms,
                         ::testing::Values(std::vector<int>{0, 1, 2, 3},
                                           std::vector<int>{30, 31, 32, -1, 28},
                                           std::vector<int>{1023, 1024, 1025, -1, 3000},
                                           std::vector<int>{-1, -1, 5000, 7, -1, 2049}));

}  // namespace

#endif
