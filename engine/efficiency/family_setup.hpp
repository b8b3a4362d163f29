// What efficiency under attack takes besides the graph, made from the
// caller's arguments: the ideal network's total and the removal order of
// every run (Latora and Marchiori, "Vulnerability and protection of
// infrastructure networks", Phys. Rev. E 71, 015103, 2005).
#ifndef NETSTRAIN_EFFICIENCY_FAMILY_SETUP_HPP
#define NETSTRAIN_EFFICIENCY_FAMILY_SETUP_HPP

#include <atomic>
#include <vector>

#include "efficiency/family.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

// The ideal's sum of 1/d over the ordered pairs of num_nodes nodes: n (n - 1)
// for unit distances (points null), else the straight-line harmonic sums of
// points (x, y per node), added in node order. O(1), or O(n^2 / threads)
// with points.
double ideal_harmonic_total(int num_nodes, const std::vector<double>* points, int num_threads,
                            const std::atomic<bool>& cancelled);

// The removal order of each run: row run - 1 of the given orders when
// given.rows is not 0, else drawn by strategy (random or highest intact
// degree first) from run seed seed_multiplier * seed * run, as the
// robustness functions draw them. The function keeps what it needs (the
// degree classes, one scratch per worker). O(n + m) to make; O(n) a run.
RemovalOrderOfRun attack_removal_orders(NodeStrategy strategy, int num_nodes,
                                        const std::vector<int>& edge_pairs,
                                        const GivenOrders& given, unsigned int seed,
                                        int seed_multiplier, int num_threads);

}  // namespace netstrain

#endif  // NETSTRAIN_EFFICIENCY_FAMILY_SETUP_HPP
