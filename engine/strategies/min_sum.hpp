// Min-Sum dismantling (Braunstein, Dall'Asta, Semerjian and Zdeborova,
// "Network dismantling", PNAS 113, 12368, 2016): a decycling set from
// reinforced Min-Sum message passing on the 2-core, in which every node
// gets the time t in 0 .. depth at which leaf removal takes it (0: removed
// first, depth: never), then tree breaking; reinsertion follows in the run.
#ifndef NETSTRAIN_STRATEGIES_MIN_SUM_HPP
#define NETSTRAIN_STRATEGIES_MIN_SUM_HPP

#include <atomic>
#include <vector>

#include "generator/glibc_random.hpp"
#include "strategies/method_parameters.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

// Min-Sum decycling of the simple graph: the nodes the decisions remove
// (time 0), ascending. Fields, then every sweep's node order, are drawn
// from generator. Messages are stored as float and computed in double, in
// a fixed order, so the set depends on the generator alone. Empty once
// cancelled. O(sweeps (m_c depth) + n), m_c the arcs of the 2-core.
std::vector<int> min_sum_decycling(const Adjacency& simple, const MinSumParameters& parameters,
                                   GlibcRandom& generator, const std::atomic<bool>& cancelled);

// The removal order of run simulation_index (seeded with run_seed, ranks
// drawn first as every strategy draws them, then the Min-Sum fields): the
// Min-Sum set by descending degree, ties by rank; CoreHD's rule while a
// 2-core is left (when the sweeps stopped short of a decycling set); tree
// breaking to trees of at most limit nodes; the rest by current degree.
// Into scratch.orders.order; the Min-Sum set, ascending, into *decycling
// when given. O(min_sum_decycling + (n + m) log n).
void min_sum_order(const Adjacency& simple, const MinSumParameters& parameters, int limit,
                   unsigned int random_seed, int simulation_index, int seed_multiplier,
                   StrategyScratch& scratch, const std::atomic<bool>& cancelled,
                   std::vector<int>* decycling = nullptr);

}  // namespace netstrain

#endif  // NETSTRAIN_STRATEGIES_MIN_SUM_HPP
