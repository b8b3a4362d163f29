#include "memory/memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace netstrain {

namespace {

// First number in a file, or -1 (also for cgroup's "max").
double read_number(const char* path) {
    std::ifstream file(path);
    double value = -1;
    if (!(file >> value)) {
        return -1;
    }
    return value;
}

double meminfo_available() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") {
            return kilobytes * 1024.0;
        }
    }
    return std::numeric_limits<double>::infinity();
}

// cgroup v2: the limit of the process's own group, read from the mount the
// group is visible at inside a container.
double cgroup_available() {
    const double limit = read_number("/sys/fs/cgroup/memory.max");
    if (limit < 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double current = std::max(read_number("/sys/fs/cgroup/memory.current"), 0.0);
    return std::max(limit - current, 0.0);
}

// RLIMIT_AS bounds the address space, of which the process already uses
// its virtual size.
double address_space_available() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<double>::infinity();
    }
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double used = 0;
    if (statm >> pages) {
        used = pages * static_cast<double>(sysconf(_SC_PAGESIZE));
    }
    return std::max(static_cast<double>(limit.rlim_cur) - used, 0.0);
}

}  // namespace

double available_memory_bytes() {
    return std::min({meminfo_available(), cgroup_available(), address_space_available()});
}

}  // namespace netstrain
