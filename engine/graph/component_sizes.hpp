// The sizes of the components of a graph that grows or shrinks one
// component at a time, with the largest and second-largest at hand.
#ifndef NETSTRAIN_GRAPH_COMPONENT_SIZES_HPP
#define NETSTRAIN_GRAPH_COMPONENT_SIZES_HPP

#include <cstdint>
#include <vector>

namespace netstrain {

// Component sizes as a histogram with a 64-ary bit tree over the sizes
// present, so the second-largest size is found in O(log n / log 64).
class ComponentSizes {
public:
    // No component; sizes 1 .. max_size may come (add and remove take no
    // other). O(max_size).
    void reset(int max_size);
    void add(int size);
    void remove(int size);
    int largest() const { return largest_; }
    // The second-largest size (equal to the largest when two share it), 0
    // with fewer than two components. O(log max_size / log 64).
    int second() const;

private:
    int below(int size) const;  // largest size present below size, or 0

    std::vector<int> count_;
    std::vector<std::vector<std::uint64_t>> levels_;
    int largest_ = 0;
};

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_COMPONENT_SIZES_HPP
