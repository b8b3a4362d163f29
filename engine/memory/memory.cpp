#include "memory/memory.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace netstrain {

namespace {

constexpr double unknown = std::numeric_limits<double>::infinity();

// First number in a file, or -1 when there is none (also for cgroup's
// "max").
double read_number(const std::string& path) {
    std::ifstream file(path);
    double value = -1;
    if (!(file >> value)) {
        return -1;
    }
    return value;
}

double meminfo_available(const std::string& path) {
    std::ifstream meminfo(path);
    std::string key;
    double kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") {
            return kilobytes * 1024.0;
        }
    }
    return unknown;
}

// A cgroup's limit less its usage; v1 writes "no limit" as a number near
// 2^63, which is as good as none.
double cgroup_available(const std::string& limit_path, const std::string& usage_path) {
    const double limit = read_number(limit_path);
    if (limit < 0 || limit >= 0x1p62) {
        return unknown;
    }
    const double usage = std::max(read_number(usage_path), 0.0);
    return std::max(limit - usage, 0.0);
}

// RLIMIT_AS bounds the address space, of which the process already uses
// its virtual size.
double address_space_available(const std::string& statm_path) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return unknown;
    }
    std::ifstream statm(statm_path);
    double pages = 0;
    double used = 0;
    if (statm >> pages) {
        used = pages * static_cast<double>(sysconf(_SC_PAGESIZE));
    }
    return std::max(static_cast<double>(limit.rlim_cur) - used, 0.0);
}

}  // namespace

double available_address_space_bytes(const MemorySources& sources) {
    return sources.address_space_limit ? address_space_available(sources.statm) : unknown;
}

double thread_reserve_bytes() {
    const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    double stack = 8.0 * 1024 * 1024;  // glibc's default when none is known
#ifdef __GLIBC__
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        std::size_t size = 0;
        if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0) {
            stack = static_cast<double>(size);
        }
        pthread_attr_destroy(&attributes);
    }
    // HEAP_MAX_SIZE of glibc's malloc: 2 * DEFAULT_MMAP_THRESHOLD_MAX.
    const double arena = sizeof(long) >= 8 ? 64.0 * 1024 * 1024 : 1024.0 * 1024;
#else
    const double arena = 0.0;
#endif
    return stack + page + arena;
}

double available_memory_bytes(const MemorySources& sources) {
    const double v2 = cgroup_available(sources.cgroup_v2 + "/memory.max",
                                       sources.cgroup_v2 + "/memory.current");
    const double v1 = cgroup_available(sources.cgroup_v1 + "/memory.limit_in_bytes",
                                       sources.cgroup_v1 + "/memory.usage_in_bytes");
    const double address_space =
        sources.address_space_limit ? address_space_available(sources.statm) : unknown;
    return std::min({meminfo_available(sources.meminfo), v2, v1, address_space});
}

}  // namespace netstrain
