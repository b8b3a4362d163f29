// A sum over rows in a fixed order, with the rows computed in parallel.
// Workers claim rows in increasing order and fill each into a slot of a
// ring; one thread at a time adds the filled rows that extend the added
// prefix, so the sum is one chain of additions in row order and its bits
// do not depend on the thread count or on which row finishes first.
#ifndef NETSTRAIN_SUMS_ORDERED_ROWS_HPP
#define NETSTRAIN_SUMS_ORDERED_ROWS_HPP

#include <atomic>
#include <cstddef>
#include <functional>

namespace netstrain {

enum class RowsOutcome { SUMMED, REFUSED, CANCELLED };

struct RowsResult {
    RowsOutcome outcome;
    double sum;
};

// fill(worker, row, slot) computes row into slot (0 .. num_slots-1) and
// returns false to stop the whole sum (outcome REFUSED);
// add(sum, row, slot) returns sum with the row's terms added in order.
struct RowTasks {
    std::function<bool(int, std::size_t, std::size_t)> fill;
    std::function<double(double, std::size_t, std::size_t)> add;
};

// Slots the ring needs for num_threads workers: several rows per thread
// absorb uneven row times. O(1).
std::size_t ordered_row_slots(int num_threads);

// Sum of rows 0 .. num_rows-1 on num_threads workers (1: the calling thread
// alone, one slot), each worker's storage indexed by the worker number it
// is given. calling_thread_task (work apart from the rows, may be empty)
// runs on the calling thread: first, while the other workers start, or
// alone after the rows when they summed. num_slots (0: ordered_row_slots)
// sets the ring's slots on several threads; fewer save memory when a row is
// large, at least num_threads keep every worker busy. O(num_rows) fills.
RowsResult sum_rows_in_order(std::size_t num_rows, int num_threads, const RowTasks& tasks,
                             const std::atomic<bool>& cancelled,
                             const std::function<void()>& calling_thread_task = {},
                             std::size_t num_slots = 0);

}  // namespace netstrain

#endif  // NETSTRAIN_SUMS_ORDERED_ROWS_HPP
