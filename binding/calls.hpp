// What every entry point does around its engine call: the thread setting,
// the memory check and running the work with the interpreter lock released
// while Ctrl-C stays answered.
#ifndef NETSTRAIN_BINDING_CALLS_HPP
#define NETSTRAIN_BINDING_CALLS_HPP

#include <atomic>
#include <functional>
#include <string>

#include <boost/python/object_fwd.hpp>

namespace netstrain::binding {

// Worker threads for a call: the environment variable NETSTRAIN_NUM_THREADS
// when set (ValueError naming it unless a positive integer; values above
// the engine's cap act as the cap), else the CPUs available to the process.
// Read per call, with the interpreter lock held.
int requested_thread_count();

// Worker threads for a call given its threads argument: None means
// requested_thread_count(); an integer is the count (OverflowError naming
// threads outside 1 .. 2^31-1, TypeError for other types; values above the
// engine's cap act as the cap). O(1).
int requested_thread_count(const boost::python::object& threads);

// Raises MemoryError naming `what` and both sizes when bytes exceed the
// memory the process may still allocate; calls below a few tens of
// megabytes are not checked.
void require_memory(double bytes, const std::string& what);

// What a plan made for a thread count asks of memory: the bytes it
// touches and the threads it starts.
struct CallMemory {
    double bytes = 0;
    int threads = 1;
};

// The most worker threads, up to requested, whose call fits: need_for(t)
// is the plan made for t threads (bytes not decreasing in t). A plan fits
// when its bytes fit the memory the process may still allocate and its
// bytes plus what each of its threads reserves (thread_reserve_bytes; a
// single-threaded plan's one helper thread falls in the slack) fit the
// address space left. Raises MemoryError naming `what` and the size
// with one thread when not even one fits. Single-threaded plans below a
// few tens of megabytes are not checked. O(log requested) plans.
int threads_within_memory(int requested, const std::function<CallMemory(int)>& need_for,
                          const std::string& what);

// Runs work(cancelled) with the interpreter lock released. Small work runs
// on the calling thread. Other work runs on a helper thread while the
// calling thread looks for signals about every 50 ms (taking the lock back
// for that moment); on a signal whose handler raises (Ctrl-C), it sets the
// cancel flag, waits for the work to stop and raises that exception. When
// no helper thread can be started, the work runs on the calling thread. An
// exception thrown by work is rethrown here, with the lock held; running
// out of memory becomes a MemoryError naming the call's last checked
// estimate.
void run_without_gil(bool small_work,
                     const std::function<void(const std::atomic<bool>&)>& work);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_CALLS_HPP
