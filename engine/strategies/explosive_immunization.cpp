// Explosive immunization: see explosive_immunization.hpp for the rules.
#include "strategies/explosive_immunization.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "generator/glibc_random.hpp"
#include "graph/union_find.hpp"
#include "rules/score_rules.hpp"
#include "graph/simple_adjacency.hpp"
#include "threads/threads.hpp"

namespace netstrain {

std::vector<int> effective_degrees(const Adjacency& simple, int hub_degree) {
    const int n = simple.num_vertices();
    const int* offsets = simple.offsets.data();
    const int* targets = simple.targets.data();
    const auto leaf = [&](int v) { return offsets[v + 1] - offsets[v] == 1; };
    std::vector<int> counted(static_cast<std::size_t>(n), 0);  // neighbours not leaves
    for (int v = 0; v < n; ++v) {
        for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
            counted[v] += !leaf(targets[e]);
        }
    }
    std::vector<int> effective(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v) {
        for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
            const int w = targets[e];
            effective[v] += !leaf(w) && counted[w] <= hub_degree;
        }
    }
    return effective;
}

void explosive_immunization_order(const Adjacency& simple, const std::vector<int>& effective,
                                  int candidates, unsigned int random_seed,
                                  int simulation_index, int seed_multiplier,
                                  ImmunizationScratch& scratch, std::vector<int>& order,
                                  const std::atomic<bool>& cancelled) {
    if (candidates < 1) {
        throw std::invalid_argument("explosive immunization: candidates must be at least 1");
    }
    const int n = simple.num_vertices();
    const int* offsets = simple.offsets.data();
    const int* targets = simple.targets.data();
    std::vector<int>& left = scratch.left;
    std::vector<int>& forest = scratch.forest;
    std::vector<int>& seen = scratch.seen;
    std::vector<int>& added = scratch.added;
    left.resize(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
        left[v] = v;
    }
    forest.assign(static_cast<std::size_t>(n), not_added);
    seen.assign(static_cast<std::size_t>(n), -1);
    added.clear();
    added.reserve(static_cast<std::size_t>(n));
    order.resize(static_cast<std::size_t>(n));

    GlibcRandom generator;
    seed_glibc_random(generator, run_seed(random_seed, simulation_index, seed_multiplier));
    bool second_score = false;
    long long largest = 0;
    int stamp = -1;  // one per candidate scored: marks the roots it met
    CancelPoll poll(cancelled);
    for (int count = n; count > 0; --count) {
        const int picks = std::min(count, candidates);
        if (count > candidates) {
            for (int i = 0; i < picks; ++i) {
                const auto draw = static_cast<std::uint32_t>(next_glibc_random(generator));
                const int j =
                    i + static_cast<int>(draw % static_cast<std::uint32_t>(count - i));
                std::swap(left[i], left[j]);
            }
        }
        int best = -1;
        double best_score = 0.0;
        int best_clusters = 0;
        int best_second = 0;
        // A score only grows as a candidate's clusters are met (the terms
        // sqrt |C| - 1 are never negative, and so is their rounded sum), so
        // a candidate is dropped once its partial score reaches the best
        // one, and none is looked at once the best is the lowest possible.
        for (int i = 0; i < picks; ++i) {
            if (best >= 0 && (second_score ? best_clusters == 0 : best_score == 0.0)) {
                break;
            }
            const int v = left[i];
            if (poll.spend(1 + offsets[v + 1] - offsets[v])) {
                return;
            }
            const double own = static_cast<double>(effective[v]);
            if (!second_score && best >= 0 && own >= best_score) {
                continue;
            }
            if (stamp == std::numeric_limits<int>::max()) {
                std::fill(seen.begin(), seen.end(), -1);
                stamp = -1;
            }
            ++stamp;
            double sum = 0.0;
            int clusters = 0;
            int first_size = 0;
            int second_size = 0;
            bool beaten = false;
            for (int e = offsets[v]; e < offsets[v + 1] && !beaten; ++e) {
                const int w = targets[e];
                if (forest[w] == not_added) {
                    continue;
                }
                const int root = find_root(forest.data(), w);
                if (seen[root] == stamp) {
                    continue;
                }
                seen[root] = stamp;
                const int size = tree_size(forest.data(), root);
                if (second_score) {
                    ++clusters;
                    if (size > first_size) {
                        second_size = first_size;
                        first_size = size;
                    } else if (size > second_size) {
                        second_size = size;
                    }
                    beaten = best >= 0 &&
                             (clusters > best_clusters ||
                              (clusters == best_clusters && second_size >= best_second));
                } else {
                    sum += std::sqrt(static_cast<double>(size)) - 1.0;
                    beaten = best >= 0 && own + sum >= best_score;
                }
            }
            if (beaten) {
                continue;
            }
            if (second_score) {
                if (best < 0 || clusters < best_clusters ||
                    (clusters == best_clusters && second_size < best_second)) {
                    best = i;
                    best_clusters = clusters;
                    best_second = second_size;
                }
            } else {
                const double score = own + sum;
                if (best < 0 || score < best_score) {
                    best = i;
                    best_score = score;
                }
            }
        }
        const int v = left[best];
        left[best] = left[count - 1];
        const int root = add_back_node(forest.data(), offsets, targets, v, [](int, int) {});
        largest = std::max<long long>(largest, tree_size(forest.data(), root));
        if (largest * largest > n) {
            second_score = true;
        }
        added.push_back(v);
    }
    std::reverse_copy(added.begin(), added.end(), order.begin());
}

void explosive_immunization_orders(int num_nodes, const std::vector<int>& edge_pairs,
                                   int candidates, int hub_degree, unsigned int random_seed,
                                   int first_run, int count, int seed_multiplier,
                                   int num_threads, int* orders,
                                   const std::atomic<bool>& cancelled) {
    const Adjacency simple = simple_adjacency(num_nodes, edge_pairs);
    const std::vector<int> effective = effective_degrees(simple, hub_degree);
    const auto n = static_cast<std::size_t>(num_nodes);
    const int workers = std::max(num_threads, 1);
    std::vector<ImmunizationScratch> scratch(static_cast<std::size_t>(workers));
    std::vector<std::vector<int>> order(static_cast<std::size_t>(workers));
    parallel_for_items(count, workers, cancelled, [&](int worker, long long r) {
        std::vector<int>& own = order[static_cast<std::size_t>(worker)];
        explosive_immunization_order(
            simple, effective, candidates, random_seed, first_run + static_cast<int>(r),
            seed_multiplier, scratch[static_cast<std::size_t>(worker)], own, cancelled);
        std::copy(own.begin(), own.end(), orders + static_cast<std::size_t>(r) * n);
    });
}

}  // namespace netstrain
