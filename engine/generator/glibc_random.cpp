// A generator of the module's own that reproduces glibc's srand/rand: the
// additive feedback generator of degree 31 and separation 3 (TYPE_3) that
// glibc's random() uses and rand() returns. Owning the state lets runs draw
// side by side, and gives every platform glibc's orders.
#include "generator/glibc_random.hpp"

#include <algorithm>

namespace netstrain {

namespace {

// The separation between the two taps.
constexpr int glibc_random_separation = 3;
// glibc discards 10 * degree outputs after seeding to mix the state.
constexpr int glibc_random_discard = 10 * glibc_random_degree;

}  // namespace

void seed_glibc_random(GlibcRandom& generator, unsigned int seed) {
    if (seed == 0) {
        seed = 1;
    }
    // glibc fills the state by 16807 * x mod (2^31 - 1) with Schrage's
    // method, in an int32_t word whose hi/lo parts are long; a seed of 2^31
    // or more starts from a negative word, and the formula is kept as is so
    // those seeds give glibc's states too.
    std::int32_t word = static_cast<std::int32_t>(seed);
    generator.state[0] = word;
    for (int i = 1; i < glibc_random_degree; ++i) {
        const long hi = word / 127773;
        const long lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) {
            word += 2147483647;
        }
        generator.state[i] = word;
    }
    generator.front = glibc_random_separation;
    generator.rear = 0;
    for (int i = 0; i < glibc_random_discard; ++i) {
        next_glibc_random(generator);
    }
}

int next_glibc_random(GlibcRandom& generator) {
    // Unsigned addition: the sum wraps modulo 2^32 as glibc's does.
    const std::uint32_t sum = static_cast<std::uint32_t>(generator.state[generator.front]) +
                              static_cast<std::uint32_t>(generator.state[generator.rear]);
    generator.state[generator.front] = static_cast<std::int32_t>(sum);
    if (++generator.front == glibc_random_degree) {
        generator.front = 0;
    }
    if (++generator.rear == glibc_random_degree) {
        generator.rear = 0;
    }
    return static_cast<int>(sum >> 1);
}

void next_glibc_randoms(GlibcRandom& generator, int* values, std::size_t count) {
    // history[0 .. 30] holds the last 31 sums, oldest first: the ring from
    // front onwards. A block at a time keeps the buffer on the stack.
    constexpr std::size_t block = 1024;
    constexpr std::size_t lag = glibc_random_degree;
    std::uint32_t history[lag + block];
    for (std::size_t i = 0; i < lag; ++i) {
        history[i] = static_cast<std::uint32_t>(
            generator.state[(static_cast<std::size_t>(generator.front) + i) % lag]);
    }
    // The last three sums stay in registers: each sum waits only on the one
    // three places back, so three chains run side by side.
    std::uint32_t a = history[lag - 3];
    std::uint32_t b = history[lag - 2];
    std::uint32_t c = history[lag - 1];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t size = std::min(block, count - done);
        std::uint32_t* next = history + lag;
        int* out = values + done;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t sum = next[i - lag] + a;
            next[i] = sum;
            out[i] = static_cast<int>(sum >> 1);
            a = b;
            b = c;
            c = sum;
        }
        std::copy(history + size, history + size + lag, history);
        done += size;
    }
    // The ring moved on by count places; its oldest entry sits at front.
    generator.front = static_cast<int>((generator.front + count) % lag);
    generator.rear = static_cast<int>((generator.front + lag - glibc_random_separation) % lag);
    for (std::size_t i = 0; i < lag; ++i) {
        generator.state[(static_cast<std::size_t>(generator.front) + i) % lag] =
            static_cast<std::int32_t>(history[i]);
    }
}

}  // namespace netstrain
