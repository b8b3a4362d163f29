// How much memory the process may still allocate, so that a call too large
// for the machine is refused before it allocates instead of drawing the
// kernel's out-of-memory killer. The estimates themselves live next to
// their engines (plan_robustness, plan_global_efficiency).
#ifndef NETSTRAIN_MEMORY_MEMORY_HPP
#define NETSTRAIN_MEMORY_MEMORY_HPP

#include <string>

namespace netstrain {

// Below this many bytes a call is not checked: no machine that runs Python
// lacks it, and reading /proc costs more than such a call.
constexpr double unchecked_memory_bytes = 64.0 * 1024 * 1024;

// Where the limits are read; the defaults are the running system's, a test
// points them at files of its own.
struct MemorySources {
    std::string meminfo = "/proc/meminfo";
    // cgroup v2 (memory.max, memory.current) and v1 (memory.limit_in_bytes,
    // memory.usage_in_bytes): the process's group as a container sees it.
    std::string cgroup_v2 = "/sys/fs/cgroup";
    std::string cgroup_v1 = "/sys/fs/cgroup/memory";
    std::string statm = "/proc/self/statm";
    bool address_space_limit = true;  // RLIMIT_AS of this process
};

// The least of MemAvailable, the cgroup's limit less its usage, and
// RLIMIT_AS less the address space in use; +inf when none is known. O(1)
// (reads a few small files).
double available_memory_bytes(const MemorySources& sources = MemorySources());

// RLIMIT_AS less the address space in use, the part of
// available_memory_bytes that address space reserved without being
// touched also takes; +inf without a limit. O(1).
double available_address_space_bytes(const MemorySources& sources = MemorySources());

// Address space each thread a call starts reserves beyond what it touches:
// its stack (the process's default thread stack size, with its guard page)
// and, on 64-bit glibc, the 64 MiB heap of the malloc arena its first
// allocation creates. O(1).
double thread_reserve_bytes();

}  // namespace netstrain

#endif  // NETSTRAIN_MEMORY_MEMORY_HPP
