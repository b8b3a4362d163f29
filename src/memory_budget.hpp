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

// Reference engine robustness call: intact graph, one run's copy
// (adjacency lists of about 32 bytes a vertex and 96 an edge each) and the
// run's three node vectors.
double reference_robustness_bytes(long long num_nodes, long long num_edges);

// Reference global efficiency: the V x V distance matrix dominates.
double reference_efficiency_bytes(long long num_vertices, long long num_edges);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_MEMORY_BUDGET_HPP
