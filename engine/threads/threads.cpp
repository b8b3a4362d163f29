#include "threads/threads.hpp"

#include <algorithm>
#include <system_error>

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
    return units_per_item > saturated / num_items ? saturated : units_per_item * num_items;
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

WorkerThreads::WorkerThreads(int count, const std::function<void(int)>& task) : task_(task) {
    count = std::clamp(count, 1, max_worker_threads);
    threads_.reserve(static_cast<std::size_t>(count - 1));
    for (int worker = 1; worker < count; ++worker) {
        try {
            threads_.emplace_back([this, worker] {
                try {
                    task_(worker);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(error_mutex_);
                    if (!first_error_) {
                        first_error_ = std::current_exception();
                    }
                }
            });
        } catch (const std::system_error&) {
            break;  // at the thread limit: go on with the workers there are
        }
    }
}

WorkerThreads::~WorkerThreads() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkerThreads::join() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    if (first_error_) {
        std::rethrow_exception(first_error_);
    }
}

int run_workers(int num_workers, const std::function<void(int)>& task) {
    WorkerThreads threads(num_workers, task);
    std::exception_ptr own_error;
    try {
        task(0);
    } catch (...) {
        own_error = std::current_exception();
    }
    threads.join();
    if (own_error) {
        std::rethrow_exception(own_error);
    }
    return threads.workers();
}

void parallel_for_items(long long num_items, int num_workers,
                        const std::atomic<bool>& cancelled,
                        const std::function<void(int, long long)>& task) {
    if (num_items <= 0) {
        return;
    }
    num_workers = static_cast<int>(std::clamp<long long>(
        num_workers, 1, std::min<long long>(num_items, max_worker_threads)));
    // Small chunks balance uneven runs; not so small that the shared counter
    // is contended when runs are short.
    const long long chunk = std::max(1LL, num_items / (16LL * num_workers));
    std::atomic<long long> next_item{0};
    std::atomic<bool> failed{false};
    run_workers(num_workers, [&](int worker) {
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
            failed = true;
            throw;
        }
    });
}

}  // namespace netstrain
