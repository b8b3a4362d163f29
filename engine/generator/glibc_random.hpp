// glibc's srand/rand (the TYPE_3 additive feedback generator) with the state
// in the caller's hands: equal seeds give rand()'s sequence on any platform,
// and runs on different threads draw side by side.
#ifndef NETSTRAIN_GENERATOR_GLIBC_RANDOM_HPP
#define NETSTRAIN_GENERATOR_GLIBC_RANDOM_HPP

#include <cstddef>
#include <cstdint>

namespace netstrain {

constexpr int glibc_random_degree = 31;

struct GlibcRandom {
    std::int32_t state[glibc_random_degree];
    int front;  // tap that receives the sum
    int rear;   // tap that is added to it
};

// As srand(seed): seed 0 acts as 1. O(1) (341 generator steps).
void seed_glibc_random(GlibcRandom& generator, unsigned int seed);

// As rand(): the next value in 0 .. 2^31 - 1. O(1).
int next_glibc_random(GlibcRandom& generator);

// As count calls of next_glibc_random, into values[0 .. count-1]: the
// recurrence r[i] = r[i-31] + r[i-3] run over a flat buffer, without the
// ring's index wrapping. O(count).
void next_glibc_randoms(GlibcRandom& generator, int* values, std::size_t count);

}  // namespace netstrain

#endif  // NETSTRAIN_GENERATOR_GLIBC_RANDOM_HPP
