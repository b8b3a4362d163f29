#include "strategies/removal_orders.hpp"

#include "strategies/strategies.hpp"

#include <algorithm>
#include <cstdint>

namespace netstrain {

namespace {

// Draws per block of the shuffle: the block's draws and swap partners sit
// in stack buffers, so the partners are known before the swaps and can be
// fetched ahead.
constexpr std::size_t shuffle_block = 1024;
// Cancellation is checked once per this many positions.
constexpr std::size_t order_cancel_interval = std::size_t{1} << 16;
// Swap partners fetched this many swaps ahead, on orders too large for the
// core's own caches.
constexpr std::size_t swap_prefetch_distance = 16;
constexpr std::size_t prefetched_order_size = std::size_t{1} << 17;

bool is_cancelled(const std::atomic<bool>* cancelled) {
    return cancelled != nullptr && cancelled->load(std::memory_order_relaxed);
}

// r % d for r < 2^31 and 0 < d < 2^31 through one double division: the
// quotient r / d, correctly rounded, can only reach the next integer q when
// r / d >= q - q * 2^-53, i.e. never while q * d < 2^53, so truncating it
// gives floor(r / d). Division units pipeline doubles where the integer
// divider would stall (Lemire, Kaser and Kurz, "Faster remainder by direct
// computation", Software: Practice and Experience 49, 2019, make the same
// trade with a multiplier per divisor).
inline std::uint32_t remainder_below_2_31(std::uint32_t r, std::uint32_t d) {
    const auto q = static_cast<std::uint32_t>(static_cast<double>(r) / static_cast<double>(d));
    return r - q * d;
}

}  // namespace

KeyClasses group_by_degree(const std::vector<int>& node_degrees) {
    int max_degree = 0;
    for (int degree : node_degrees) {
        max_degree = std::max(max_degree, degree);
    }
    std::vector<int> count(static_cast<std::size_t>(max_degree) + 1, 0);
    for (int degree : node_degrees) {
        ++count[degree];
    }
    // Reuse count as the degree -> class map, classes numbered from the
    // highest degree down, empty degrees skipped.
    KeyClasses classes;
    int position = 0;
    for (int degree = max_degree; degree >= 0; --degree) {
        if (count[degree] > 0) {
            classes.class_start.push_back(position);
            position += count[degree];
            count[degree] = static_cast<int>(classes.class_start.size()) - 1;
        }
    }
    classes.class_start.push_back(position);
    classes.node_class.resize(node_degrees.size());
    for (std::size_t x = 0; x < node_degrees.size(); ++x) {
        classes.node_class[x] = count[node_degrees[x]];
    }
    return classes;
}

void prepare_order_scratch(int num_nodes, std::size_t num_classes, OrderScratch& scratch) {
    const std::size_t n = static_cast<std::size_t>(num_nodes);
    scratch.order.assign(n, 0);
    scratch.ranks.assign(n, 0);
    scratch.cursor.assign(num_classes, 0);
}

void draw_random_order(GlibcRandom& generator, std::vector<int>& order,
                       const std::atomic<bool>* cancelled) {
    const std::size_t n = order.size();
    int* sequence = order.data();
    for (std::size_t i = 0; i < n; ++i) {
        sequence[i] = static_cast<int>(i);
    }
    // shuffle_upward with the module's generator: for i = 1 .. n-1, swap
    // entries i and draw % (i + 1). Positions above i are still the
    // identity, so only the partners below are fetched ahead.
    int draws[shuffle_block];
    std::uint32_t partners[shuffle_block];
    const bool prefetch = n >= prefetched_order_size;
    for (std::size_t first = 1; first < n; first += shuffle_block) {
        if (first % order_cancel_interval < shuffle_block && is_cancelled(cancelled)) {
            return;
        }
        const std::size_t size = std::min(shuffle_block, n - first);
        next_glibc_randoms(generator, draws, size);
        for (std::size_t t = 0; t < size; ++t) {
            partners[t] = remainder_below_2_31(static_cast<std::uint32_t>(draws[t]),
                                               static_cast<std::uint32_t>(first + t + 1));
        }
        if (prefetch) {
            for (std::size_t t = 0; t < std::min(size, swap_prefetch_distance); ++t) {
                __builtin_prefetch(sequence + partners[t], 1);
            }
        }
        for (std::size_t t = 0; t < size; ++t) {
            if (prefetch && t + swap_prefetch_distance < size) {
                __builtin_prefetch(sequence + partners[t + swap_prefetch_distance], 1);
            }
            std::swap(sequence[first + t], sequence[partners[t]]);
        }
    }
}

void draw_degree_order(GlibcRandom& generator, const KeyClasses& classes,
                       OrderScratch& scratch, const std::atomic<bool>* cancelled) {
    std::vector<int>& order = scratch.order;
    std::vector<int>& ranks = scratch.ranks;
    const std::size_t n = order.size();
    ranks.resize(n);
    scratch.cursor.resize(classes.num_classes());
    draw_random_order(generator, ranks, cancelled);
    // Every node is a vertex, so the ranks are a permutation: its inverse
    // lists the nodes by ascending rank. Both passes go in slices, the
    // cancel flag checked between them.
    for (std::size_t slice = 0; slice < n; slice += order_cancel_interval) {
        if (is_cancelled(cancelled)) {
            return;
        }
        const std::size_t end = std::min(n, slice + order_cancel_interval);
        for (std::size_t x = slice; x < end; ++x) {
            order[ranks[x]] = static_cast<int>(x);
        }
    }
    std::copy(classes.class_start.begin(), classes.class_start.end() - 1,
              scratch.cursor.begin());
    // Nodes in descending rank, each to the next free place of its degree
    // class: a stable bucket pass, equal to the sort by (degree, rank).
    const int* node_class = classes.node_class.data();
    int* cursor = scratch.cursor.data();
    for (std::size_t r = n; r-- > 0;) {
        if (r % order_cancel_interval == 0 && is_cancelled(cancelled)) {
            return;
        }
        const int x = order[r];
        ranks[cursor[node_class[x]]++] = x;
    }
    order.swap(ranks);
}

void draw_removal_order(NodeStrategy strategy, const KeyClasses& classes,
                        unsigned int random_seed, int simulation_index, int seed_multiplier,
                        OrderScratch& scratch, const std::atomic<bool>* cancelled) {
    GlibcRandom generator;
    seed_glibc_random(generator, run_seed(random_seed, simulation_index, seed_multiplier));
    if (strategy == NodeStrategy::DEGREE) {
        draw_degree_order(generator, classes, scratch, cancelled);
    } else {
        draw_random_order(generator, scratch.order, cancelled);
    }
}

}  // namespace netstrain
