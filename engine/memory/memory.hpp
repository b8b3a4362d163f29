// How much memory the process may still allocate, so that a call too large
// for the machine is refused before it allocates instead of drawing the
// kernel's out-of-memory killer. The estimates themselves live next to
// their engines (plan_robustness, plan_global_efficiency).
#ifndef NETSTRAIN_MEMORY_MEMORY_HPP
#define NETSTRAIN_MEMORY_MEMORY_HPP

namespace netstrain {

// Below this many bytes a call is not checked: no machine that runs Python
// lacks it, and reading /proc costs more than such a call.
constexpr double unchecked_memory_bytes = 64.0 * 1024 * 1024;

// The least of MemAvailable, the cgroup's memory.max less its
// memory.current, and RLIMIT_AS less the address space in use; +inf when
// none is known. O(1) (reads three small files).
double available_memory_bytes();

}  // namespace netstrain

#endif  // NETSTRAIN_MEMORY_MEMORY_HPP
