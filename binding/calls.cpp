#include "calls.hpp"

#include <boost/python.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <sstream>

#include "arrays.hpp"
#include "errors.hpp"
#include "memory/memory.hpp"
#include "threads/threads.hpp"

namespace netstrain::binding {

int requested_thread_count() {
    const char* text = std::getenv("NETSTRAIN_NUM_THREADS");
    if (text == nullptr) {
        return available_cpu_count();
    }
    long long value = 0;
    bool valid = *text != '\0';
    for (const char* c = text; *c != '\0' && valid; ++c) {
        valid = *c >= '0' && *c <= '9';
        // Saturate: any count past the cap means the cap.
        value = std::min<long long>(value * 10 + (*c - '0'), max_worker_threads);
    }
    if (!valid || value < 1) {
        raise_value_error(std::string("NETSTRAIN_NUM_THREADS: '") + text +
                          "' is not a positive integer");
    }
    return static_cast<int>(value);
}

int requested_thread_count(const boost::python::object& threads) {
    if (threads.is_none()) {
        return requested_thread_count();
    }
    return std::min(read_int_argument(threads, "threads", 1), max_worker_threads);
}

namespace {

// The estimate last checked on this thread, named when the work runs out
// of memory all the same.
thread_local std::string last_estimate;

std::string estimate_text(double bytes, const std::string& what) {
    std::ostringstream text;
    text << what << " needs about " << bytes / 1e9 << " GB";
    return text.str();
}

[[noreturn]] void raise_too_large(double bytes, double available, const std::string& what,
                                  const char* detail = "") {
    std::ostringstream message;
    message << estimate_text(bytes, what) << detail << ", more than the " << available / 1e9
            << " GB of memory available";
    raise_memory_error(message.str());
}

}  // namespace

void require_memory(double bytes, const std::string& what) {
    last_estimate = estimate_text(bytes, what);
    if (bytes < unchecked_memory_bytes) {
        return;
    }
    const double available = available_memory_bytes();
    if (bytes > available) {
        raise_too_large(bytes, available, what);
    }
}

int threads_within_memory(int requested, const std::function<CallMemory(int)>& need_for,
                          const std::string& what) {
    requested = std::max(requested, 1);
    const double reserve = thread_reserve_bytes();
    // Bytes with the threads' reserves, the size a message names.
    const auto total_of = [&](const CallMemory& need) {
        return need.bytes + (need.threads > 1 ? need.threads * reserve : 0.0);
    };
    const CallMemory wanted = need_for(requested);
    last_estimate = estimate_text(total_of(wanted), what);
    if (wanted.threads <= 1 && wanted.bytes < unchecked_memory_bytes) {
        return requested;
    }
    const double memory = available_memory_bytes();
    const double address_space = available_address_space_bytes();
    const auto fits = [&](const CallMemory& need) {
        return need.bytes <= memory && total_of(need) <= address_space;
    };
    if (fits(wanted)) {
        return requested;
    }
    const CallMemory single = need_for(1);
    if (!fits(single)) {
        const bool memory_short = single.bytes > memory;
        raise_too_large(memory_short ? single.bytes : total_of(single),
                        memory_short ? memory : address_space, what, " with one thread");
    }
    // Largest count that fits: fits(low) holds, fits(high) does not.
    int low = 1;
    int high = requested;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fits(need_for(middle)) ? low : high) = middle;
    }
    last_estimate = estimate_text(total_of(need_for(low)), what);
    return low;
}

namespace {

// Holds the interpreter lock released for its lifetime, also when an
// exception passes.
class ReleasedLock {
public:
    ReleasedLock() : state_(PyEval_SaveThread()) {}
    ~ReleasedLock() { reacquire(); }
    ReleasedLock(const ReleasedLock&) = delete;
    ReleasedLock& operator=(const ReleasedLock&) = delete;
    void reacquire() {
        if (state_ != nullptr) {
            PyEval_RestoreThread(state_);
            state_ = nullptr;
        }
    }
    void release() {
        if (state_ == nullptr) {
            state_ = PyEval_SaveThread();
        }
    }

private:
    PyThreadState* state_;
};

constexpr auto signal_poll_interval = std::chrono::milliseconds(50);

}  // namespace

void run_without_gil(bool small_work,
                     const std::function<void(const std::atomic<bool>&)>& work) {
    std::atomic<bool> cancelled{false};
    std::exception_ptr error;
    bool interrupted = false;
    if (small_work) {
        ReleasedLock released;
        try {
            work(cancelled);
        } catch (...) {
            error = std::current_exception();
        }
    } else {
        std::mutex mutex;
        std::condition_variable finished_signal;
        bool finished = false;
        ReleasedLock released;
        // Worker 1 computes; the calling thread (worker 0) watches for
        // signals, or computes itself when no thread could be started.
        WorkerThreads helper(2, [&](int) {
            try {
                work(cancelled);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            finished_signal.notify_one();
        });
        if (helper.workers() == 1) {
            try {
                work(cancelled);
            } catch (...) {
                error = std::current_exception();
            }
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            while (!finished_signal.wait_for(lock, signal_poll_interval,
                                             [&] { return finished; })) {
                lock.unlock();
                released.reacquire();
                // Runs the Python-level handlers; only the main thread has any.
                interrupted = PyErr_CheckSignals() != 0;
                released.release();
                lock.lock();
                if (interrupted) {
                    cancelled = true;
                    finished_signal.wait(lock, [&] { return finished; });
                    break;
                }
            }
        }
        helper.join();
    }
    if (interrupted) {
        boost::python::throw_error_already_set();
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            raise_memory_error("out of memory during the call, although " + last_estimate +
                               " by its estimate");
        }
    }
}

}  // namespace netstrain::binding
