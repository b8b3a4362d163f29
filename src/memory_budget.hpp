// Working-set estimates, checked before a call allocates, so that an input
// too large for the machine raises MemoryError instead of drawing the
// kernel's out-of-memory killer. Every estimate the module uses is here.
#ifndef NETSTRAIN_MEMORY_BUDGET_HPP
#define NETSTRAIN_MEMORY_BUDGET_HPP

#include <string>

namespace netstrain::binding {

// Bytes the process may still allocate: MemAvailable, capped by RLIMIT_AS.
double available_memory_bytes();

// Raises MemoryError naming what when bytes exceed the available memory.
void require_memory(double bytes, const std::string& what);

// Fast engine robustness or curve call: the converted edge list and
// adjacency arrays (about 24 bytes a node and 16 an edge row), and per worker
// thread six node vectors plus the curve's 64-bit sums.
double fast_robustness_bytes(long long num_nodes, long long num_edges, int num_threads);

// Fast global efficiency: adjacency arrays shared by all threads, and per
// thread the search's distances, heap (up to one entry an edge end) and a
// ring of eight rows of terms.
double fast_efficiency_bytes(long long num_vertices, long long num_edges, int num_threads);

// Reference global efficiency: the V x V distance matrix dominates.
double reference_efficiency_bytes(long long num_vertices, long long num_edges);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_MEMORY_BUDGET_HPP
