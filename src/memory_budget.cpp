#include "memory_budget.hpp"

#include <sys/resource.h>

#include <boost/python.hpp>
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace netstrain::binding {

double available_memory_bytes() {
    double available = std::numeric_limits<double>::infinity();
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") {
            available = kilobytes * 1024.0;
            break;
        }
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        available = std::min(available, static_cast<double>(limit.rlim_cur));
    }
    return available;
}

void require_memory(double bytes, const std::string& what) {
    const double available = available_memory_bytes();
    if (bytes > available) {
        std::ostringstream message;
        message << what << " needs about " << bytes / 1e9 << " GB, more than the "
                << available / 1e9 << " GB of memory available";
        PyErr_SetString(PyExc_MemoryError, message.str().c_str());
        boost::python::throw_error_already_set();
    }
}

double fast_robustness_bytes(long long num_nodes, long long num_edges, int num_threads) {
    return 24.0 * num_nodes + 16.0 * num_edges +
           static_cast<double>(std::max(num_threads, 1)) * 32.0 * num_nodes;
}

double fast_efficiency_bytes(long long num_vertices, long long num_edges, int num_threads) {
    const double v = static_cast<double>(num_vertices);
    const double per_thread = 8.0 * 8.0 * v + 32.0 * v + 32.0 * num_edges;
    return 24.0 * v + 32.0 * num_edges +
           static_cast<double>(std::max(num_threads, 1)) * per_thread;
}

double reference_efficiency_bytes(long long num_vertices, long long num_edges) {
    const double v = static_cast<double>(num_vertices);
    return 8.0 * v * v + 24.0 * v + 112.0 * num_edges;
}

}  // namespace netstrain::binding
