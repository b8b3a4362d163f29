// Console dumps of vectors, for diagnosis; nothing in the module calls them.
#include "netstrain.hpp"

#include <iostream>

namespace netstrain {

void print_vector(std::vector<int>& values) {
    for (int value : values) {
        std::cout << ' ' << value;
    }
    std::cout << std::endl;
}

void print_double_vector(std::vector<double>& values) {
    for (double value : values) {
        std::cout << ' ' << value;
    }
    std::cout << std::endl;
}

}  // namespace netstrain
