#include "graph/network.hpp"

#include <utility>

namespace netstrain {

Network::Network(int num_nodes, std::vector<int> edge_pairs, std::vector<double> lengths,
                 bool weighted)
    : num_nodes_(num_nodes),
      edge_pairs_(std::move(edge_pairs)),
      lengths_(std::move(lengths)),
      weighted_(weighted) {}

Network::Slot& Network::slot_of(std::type_index type) const {
    const std::lock_guard<std::mutex> lock(slots_mutex_);
    std::unique_ptr<Slot>& slot = slots_[type];
    if (!slot) {
        slot = std::make_unique<Slot>();
    }
    return *slot;
}

}  // namespace netstrain
