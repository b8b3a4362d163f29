// Stand-ins until the Brandes betweenness of engine/paths is merged.
#include <stdexcept>

#include "strategies/strategies.hpp"

namespace netstrain {

std::vector<double> rounded_node_betweenness(const Adjacency&, int, const std::atomic<bool>&) {
    throw std::logic_error("betweenness strategies are not built yet");
}
std::vector<double> rounded_row_betweenness(int, const std::vector<int>&, int,
                                            const std::atomic<bool>&) {
    throw std::logic_error("betweenness strategies are not built yet");
}
void adaptive_betweenness_order(const NodeAttack&, int, StrategyScratch&,
                                const std::atomic<bool>&) {
    throw std::logic_error("betweenness strategies are not built yet");
}

}  // namespace netstrain
