// Worker threads for independent items (removal runs): plain std::thread,
// started and joined inside each call, so no thread outlives a call and a
// process that forks afterwards inherits none.
#include "netstrain.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace netstrain {

int available_cpu_count() {
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) {
            return count;
        }
    }
#endif
    const unsigned int count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

long long total_work(long long num_items, long long units_per_item) {
    constexpr long long saturated = 1LL << 62;
    if (num_items <= 0 || units_per_item <= 0) {
        return 0;
    }
    return units_per_item > saturated / num_items ? saturated
                                                  : units_per_item * num_items;
}

int worker_count(long long num_items, long long units_per_item, int max_threads) {
    if (num_items <= 1 || max_threads <= 1) {
        return 1;
    }
    const long long total = total_work(num_items, units_per_item);
    if (total < parallel_work_threshold) {
        return 1;
    }
    long long workers = std::min<long long>(max_threads, max_worker_threads);
    workers = std::min(workers, num_items);
    workers = std::min(workers, std::max(total / work_per_worker, 1LL));
    return static_cast<int>(workers);
}

void parallel_for_items(long long num_items, int num_workers,
                        const std::atomic<bool>& cancelled,
                        const std::function<void(int, long long)>& task) {
    if (num_items <= 0) {
        return;
    }
    num_workers = static_cast<int>(
        std::clamp<long long>(num_workers, 1, std::min<long long>(num_items,
                                                                  max_worker_threads)));
    // Small chunks balance uneven runs; not so small that the shared counter
    // is contended when runs are short.
    const long long chunk = std::max(1LL, num_items / (16LL * num_workers));
    std::atomic<long long> next_item{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_error;
    std::mutex error_mutex;

    auto work = [&](int worker) {
        try {
            while (!cancelled.load(std::memory_order_relaxed) &&
                   !failed.load(std::memory_order_relaxed)) {
                const long long begin = next_item.fetch_add(chunk);
                if (begin >= num_items) {
                    return;
                }
                const long long end = std::min(num_items, begin + chunk);
                for (long long item = begin;
                     item < end && !cancelled.load(std::memory_order_relaxed); ++item) {
                    task(worker, item);
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(error_mutex);
            if (!first_error) {
                first_error = std::current_exception();
            }
            failed = true;
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(num_workers - 1));
    try {
        for (int worker = 1; worker < num_workers; ++worker) {
            threads.emplace_back(work, worker);
        }
    } catch (...) {
        // A thread that cannot be started: stop the ones that were.
        failed = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        throw;
    }
    work(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (first_error) {
        std::rethrow_exception(first_error);
    }
}

}  // namespace netstrain
