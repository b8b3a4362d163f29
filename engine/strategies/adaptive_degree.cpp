// Adaptive highest-degree attack: the surviving node with the most edge
// ends from rows whose endpoints both survive goes next (Holme, Kim, Yoon
// and Han, Phys. Rev. E 65, 056109, 2002).
#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

void adaptive_degree_order(const NodeAttack& attack, StrategyScratch& scratch,
                           const std::atomic<bool>& cancelled) {
    std::vector<int>& degree = scratch.key;
    degree = attack.degrees;
    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
    std::size_t filled = 0;
    // Each parallel arc takes one end away; a self-loop's 2 stays while
    // its node does.
    remove_by_current_degree(attack.multi, scratch.node_of_rank, degree.data(), 1,
                             scratch.orders.order, filled, buckets, cancelled);
}

}  // namespace netstrain
