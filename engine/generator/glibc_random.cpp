// A generator of the module's own that reproduces glibc's srand/rand: the
// additive feedback generator of degree 31 and separation 3 (TYPE_3) that
// glibc's random() uses and rand() returns. Owning the state lets runs draw
// side by side, and gives every platform glibc's orders.
#include "generator/glibc_random.hpp"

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
    const std::uint32_t sum =
        static_cast<std::uint32_t>(generator.state[generator.front]) +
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

}  // namespace netstrain
