#include "graph/component_sizes.hpp"

#include <algorithm>

namespace netstrain {

namespace {

inline int top_bit(std::uint64_t word) {
    return 63 - __builtin_clzll(word);
}

}  // namespace

void ComponentSizes::reset(int max_size) {
    const std::size_t size = static_cast<std::size_t>(std::max(max_size, 0)) + 1;
    count_.assign(size, 0);
    levels_.clear();
    std::size_t bits = size;
    do {
        const std::size_t words = (bits + 63) / 64;
        levels_.emplace_back(words, 0);
        bits = words;
    } while (bits > 1);
    largest_ = 0;
}

void ComponentSizes::add(int size) {
    if (count_[size]++ == 0) {
        std::size_t i = static_cast<std::size_t>(size);
        for (std::vector<std::uint64_t>& words : levels_) {
            const std::uint64_t before = words[i >> 6];
            words[i >> 6] = before | (std::uint64_t{1} << (i & 63));
            if (before != 0) {
                break;
            }
            i >>= 6;
        }
    }
    largest_ = std::max(largest_, size);
}

void ComponentSizes::remove(int size) {
    if (--count_[size] == 0) {
        std::size_t i = static_cast<std::size_t>(size);
        for (std::vector<std::uint64_t>& words : levels_) {
            words[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
            if (words[i >> 6] != 0) {
                break;
            }
            i >>= 6;
        }
        if (size == largest_) {
            largest_ = below(size);
        }
    }
}

int ComponentSizes::below(int size) const {
    if (size <= 1) {
        return 0;
    }
    std::size_t index = static_cast<std::size_t>(size) - 1;
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        const std::size_t w = index >> 6;
        const std::uint64_t bits =
            levels_[level][w] & (~std::uint64_t{0} >> (63 - (index & 63)));
        if (bits != 0) {
            std::size_t position = (w << 6) + static_cast<std::size_t>(top_bit(bits));
            while (level-- > 0) {
                position = (position << 6) +
                           static_cast<std::size_t>(top_bit(levels_[level][position]));
            }
            return static_cast<int>(position);
        }
        if (w == 0) {
            return 0;
        }
        index = w - 1;
    }
    return 0;
}

int ComponentSizes::second() const {
    if (largest_ == 0) {
        return 0;
    }
    return count_[largest_] >= 2 ? largest_ : below(largest_);
}

}  // namespace netstrain
