// A network read once: its node count, its rows and their lengths, owned
// and never changed, and the structures the engines build from them (the
// sweep's adjacency, the harmonic graph, the simple graph), each built on
// first use, once, by whichever thread asks first, then shared read-only
// by every later call.
#ifndef NETSTRAIN_GRAPH_NETWORK_HPP
#define NETSTRAIN_GRAPH_NETWORK_HPP

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace netstrain {

class Network {
public:
    // The rows as flat node pairs, every endpoint in 0 .. num_nodes-1;
    // lengths one per row when weighted, else empty (hops). O(1).
    Network(int num_nodes, std::vector<int> edge_pairs, std::vector<double> lengths,
            bool weighted);

    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    int num_nodes() const { return num_nodes_; }
    long long num_rows() const { return static_cast<long long>(edge_pairs_.size() / 2); }
    bool weighted() const { return weighted_; }
    const std::vector<int>& edge_pairs() const { return edge_pairs_; }
    // Null for hops. O(1).
    const std::vector<double>* lengths() const { return weighted_ ? &lengths_ : nullptr; }

    // The structure of type T, build(*this) the first time any thread asks
    // (once, as std::call_once would: concurrent callers wait on the part's
    // mutex for the one build; a build that throws leaves the part unbuilt
    // for the next call). O(1) once built, else the build's time.
    template <class T>
    const T& part(const std::function<T(const Network&)>& build) const {
        Slot& slot = slot_of(std::type_index(typeid(T)));
        if (!slot.built.load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> lock(slot.mutex);
            if (!slot.built.load(std::memory_order_relaxed)) {
                slot.value = std::make_shared<const T>(build(*this));
                slot.built.store(true, std::memory_order_release);
            }
        }
        return *static_cast<const T*>(slot.value.get());
    }

    // Whether the part of type T has been built. O(log parts).
    template <class T>
    bool has_part() const {
        return slot_of(std::type_index(typeid(T))).built.load(std::memory_order_acquire);
    }

private:
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<const void> value;
        std::atomic<bool> built{false};
    };
    Slot& slot_of(std::type_index type) const;

    int num_nodes_;
    std::vector<int> edge_pairs_;
    std::vector<double> lengths_;
    bool weighted_;
    mutable std::mutex slots_mutex_;
    mutable std::map<std::type_index, std::unique_ptr<Slot>> slots_;
};

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_NETWORK_HPP
