// The one thread launcher: plain std::threads, started and joined inside
// each call, so no thread outlives a call and a process that forks
// afterwards inherits none. A thread that cannot be started (the process is
// at its thread limit) is not an error: the work runs on those that started,
// down to the calling thread alone.
#ifndef NETSTRAIN_THREADS_THREADS_HPP
#define NETSTRAIN_THREADS_THREADS_HPP

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace netstrain {

// Work (in adjacency entries visited) below which a call stays on the
// calling thread: starting threads would cost more than they save.
constexpr long long parallel_work_threshold = 1LL << 17;
// Work that justifies one more worker thread.
constexpr long long work_per_worker = 1LL << 16;
// Upper bound on worker threads, whatever the caller asks for.
constexpr int max_worker_threads = 1024;

// Work (adjacency entries visited, terms added) between two looks at a
// cancellation flag: small enough that Ctrl-C is answered at once.
constexpr long long cancel_poll_work = 1LL << 16;

// Looks at a cancellation flag once per `interval` units of work, so a loop
// whose steps cost unequal work (a removal that rebuilds a ball over most
// of the network, a hub's neighbours) answers within bounded work, however
// few steps it has made. One per thread. O(1) a call.
class CancelPoll {
public:
    explicit CancelPoll(const std::atomic<bool>& cancelled,
                        long long interval = cancel_poll_work)
        : cancelled_(cancelled), interval_(interval), left_(interval) {}

    // Counts units of work done; true once the flag has been seen set.
    bool spend(long long units) {
        left_ -= units;
        if (left_ <= 0) {
            left_ = interval_;
            stopped_ = stopped_ || cancelled_.load(std::memory_order_relaxed);
        }
        return stopped_;
    }
    bool stopped() const { return stopped_; }

private:
    const std::atomic<bool>& cancelled_;
    long long interval_;
    long long left_;
    bool stopped_ = false;
};

// CPUs this process may run on (its affinity mask), at least 1. O(1).
int available_cpu_count();

// num_items * units_per_item, saturating instead of overflowing. O(1).
long long total_work(long long num_items, long long units_per_item);

// Workers worth using for num_items items of units_per_item work each:
// 1 for small totals, else at most max_threads and num_items. O(1).
int worker_count(long long num_items, long long units_per_item, int max_threads);

// Threads started for workers 1 .. count-1, each running task(worker); the
// calling thread is worker 0 and runs nothing here. Starting stops at the
// first thread the system refuses. join() waits for all of them and
// rethrows the first exception a task threw; the destructor joins too.
class WorkerThreads {
public:
    WorkerThreads(int count, const std::function<void(int)>& task);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Workers that run: the threads started plus the calling thread.
    int workers() const { return static_cast<int>(threads_.size()) + 1; }
    void join();

private:
    std::function<void(int)> task_;
    std::vector<std::thread> threads_;
    std::mutex error_mutex_;
    std::exception_ptr first_error_;
};

// Runs task(worker) on up to num_workers workers, the calling thread being
// worker 0, and returns after all have finished; the first exception of any
// task is rethrown then. Returns the number of workers that ran.
int run_workers(int num_workers, const std::function<void(int)>& task);

// Calls task(worker, item) for every item in 0 .. num_items-1 on up to
// num_workers workers (see run_workers), items handed out in chunks.
// Workers stop taking items once cancelled is set or a task has thrown; the
// first exception is rethrown after every worker has stopped.
// O(num_items) calls of task.
void parallel_for_items(long long num_items, int num_workers,
                        const std::atomic<bool>& cancelled,
                        const std::function<void(int, long long)>& task);

}  // namespace netstrain

#endif  // NETSTRAIN_THREADS_THREADS_HPP
