#include "sums/ordered_rows.hpp"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "threads/threads.hpp"

namespace netstrain {

std::size_t ordered_row_slots(int num_threads) {
    return num_threads <= 1 ? 1 : 8 * static_cast<std::size_t>(num_threads);
}

namespace {

RowsResult sum_on_calling_thread(std::size_t num_rows, const RowTasks& tasks,
                                 const std::atomic<bool>& cancelled) {
    double sum = 0.0;
    for (std::size_t row = 0; row < num_rows; ++row) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return {RowsOutcome::CANCELLED, 0.0};
        }
        if (!tasks.fill(0, row, 0)) {
            return {RowsOutcome::REFUSED, 0.0};
        }
        sum = tasks.add(sum, row, 0);
    }
    return {RowsOutcome::SUMMED, sum};
}

// Rows in flight: row r is filled into slot r % num_slots, free once the
// row num_slots before it is added. A worker that publishes a row then adds
// every ready row that extends the added prefix, one thread at a time (the
// `adding` flag), so no thread waits just to add. Rows are handed over with
// atomics only.
struct RowRing {
    RowRing(std::size_t num_rows_, std::size_t num_slots_, const RowTasks& tasks_)
        : tasks(tasks_),
          num_rows(num_rows_),
          num_slots(num_slots_),
          filled(new std::atomic<std::size_t>[num_slots_]) {
        for (std::size_t k = 0; k < num_slots; ++k) {
            filled[k].store(0, std::memory_order_relaxed);
        }
    }

    const RowTasks& tasks;
    const std::size_t num_rows;
    const std::size_t num_slots;
    std::unique_ptr<std::atomic<std::size_t>[]> filled;  // row + 1 once written
    std::atomic<std::size_t> next_row{0};
    std::atomic<std::size_t> rows_added{0};
    std::atomic<bool> adding{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> refused{false};
    double sum = 0.0;  // touched only by the thread holding `adding`
};

// Sequentially consistent, like the flag: a row published while another
// thread gives up adding is seen either by that thread's second look or by
// the publisher's own attempt to add.
bool row_ready(const RowRing& ring, std::size_t row) {
    return ring.filled[row % ring.num_slots].load() == row + 1;
}

void add_ready_rows(RowRing& ring) {
    for (;;) {
        if (ring.adding.exchange(true)) {
            return;  // the thread that is adding looks again before it stops
        }
        std::size_t row = ring.rows_added.load(std::memory_order_relaxed);
        while (row < ring.num_rows && !ring.stop.load(std::memory_order_relaxed) &&
               row_ready(ring, row)) {
            ring.sum = ring.tasks.add(ring.sum, row, row % ring.num_slots);
            ++row;
            ring.rows_added.store(row, std::memory_order_release);
        }
        ring.adding.store(false);
        if (row >= ring.num_rows || ring.stop.load(std::memory_order_relaxed) ||
            !row_ready(ring, row)) {
            return;
        }
    }
}

// Rarely needed: a slot stays taken only while a slower row before it runs.
void back_off(unsigned attempt) {
    if (attempt < 16) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Waits until the slot of `row` is free; false when the sum stops first.
bool wait_for_slot(RowRing& ring, std::size_t row, const std::atomic<bool>& cancelled) {
    for (unsigned attempt = 0;
         row >= ring.rows_added.load(std::memory_order_acquire) + ring.num_slots; ++attempt) {
        if (cancelled.load(std::memory_order_relaxed)) {
            ring.stop.store(true);
        }
        if (ring.stop.load(std::memory_order_relaxed)) {
            return false;
        }
        back_off(attempt);
    }
    return true;
}

void run_row_worker(RowRing& ring, int worker, const std::atomic<bool>& cancelled) {
    try {
        for (;;) {
            if (cancelled.load(std::memory_order_relaxed)) {
                ring.stop.store(true);
            }
            if (ring.stop.load(std::memory_order_relaxed)) {
                return;
            }
            const std::size_t row = ring.next_row.fetch_add(1, std::memory_order_relaxed);
            if (row >= ring.num_rows || !wait_for_slot(ring, row, cancelled)) {
                return;
            }
            const std::size_t slot = row % ring.num_slots;
            if (!ring.tasks.fill(worker, row, slot)) {
                ring.refused.store(true);
                ring.stop.store(true);
                return;
            }
            ring.filled[slot].store(row + 1);
            add_ready_rows(ring);
        }
    } catch (...) {
        ring.stop.store(true);
        throw;
    }
}

}  // namespace

RowsResult sum_rows_in_order(std::size_t num_rows, int num_threads, const RowTasks& tasks,
                             const std::atomic<bool>& cancelled,
                             const std::function<void()>& calling_thread_task,
                             std::size_t num_slots) {
    if (num_threads <= 1) {
        // Alone, the side task can wait until the rows are known to sum.
        const RowsResult result = sum_on_calling_thread(num_rows, tasks, cancelled);
        if (result.outcome == RowsOutcome::SUMMED && calling_thread_task) {
            calling_thread_task();
        }
        return result;
    }
    RowRing ring(num_rows, num_slots > 0 ? num_slots : ordered_row_slots(num_threads), tasks);
    run_workers(num_threads, [&](int worker) {
        if (worker == 0 && calling_thread_task) {
            try {
                calling_thread_task();
            } catch (...) {
                ring.stop.store(true);
                throw;
            }
        }
        run_row_worker(ring, worker, cancelled);
    });
    if (ring.refused.load()) {
        return {RowsOutcome::REFUSED, 0.0};
    }
    if (ring.stop.load()) {
        return {RowsOutcome::CANCELLED, 0.0};
    }
    add_ready_rows(ring);  // every row is added by now; this only confirms it
    if (ring.rows_added.load() != ring.num_rows) {
        throw std::logic_error("ordered row sum: rows left unadded");
    }
    return {RowsOutcome::SUMMED, ring.sum};
}

}  // namespace netstrain
