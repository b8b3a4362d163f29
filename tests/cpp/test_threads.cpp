// The thread launcher: every item once, the first exception carried back,
// cancellation honoured, and the worker count rule.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "threads/threads.hpp"

namespace {

using namespace netstrain;

TEST(ParallelForItems, CallsEveryItemOnceForAnyWorkerCount) {
    const std::atomic<bool> cancelled{false};
    for (int workers : {1, 2, 5, 64}) {
        for (long long items : {0LL, 1LL, 3LL, 1000LL}) {
            std::vector<std::atomic<int>> calls(static_cast<std::size_t>(items));
            parallel_for_items(items, workers, cancelled,
                               [&](int, long long item) { ++calls[item]; });
            for (long long item = 0; item < items; ++item) {
                ASSERT_EQ(calls[item].load(), 1) << workers << " workers, item " << item;
            }
        }
    }
}

TEST(ParallelForItems, RethrowsTheFirstTaskException) {
    const std::atomic<bool> cancelled{false};
    EXPECT_THROW(parallel_for_items(1000, 4, cancelled,
                                    [](int, long long item) {
                                        if (item == 500) {
                                            throw std::runtime_error("task failed");
                                        }
                                    }),
                 std::runtime_error);
}

TEST(ParallelForItems, TakesNoItemOnceCancelled) {
    const std::atomic<bool> cancelled{true};
    std::atomic<int> calls{0};
    parallel_for_items(1000, 4, cancelled, [&](int, long long) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
}

TEST(WorkerCount, KeepsSmallWorkOnOneThreadAndCapsLargeWork) {
    EXPECT_EQ(worker_count(10, 10, 8), 1);
    EXPECT_EQ(worker_count(1, 1LL << 40, 8), 1);
    EXPECT_EQ(worker_count(1000, 1LL << 20, 8), 8);
    EXPECT_EQ(worker_count(3, 1LL << 20, 8), 3);
    EXPECT_EQ(worker_count(1000, 1LL << 20, 1), 1);
    EXPECT_EQ(worker_count(1LL << 40, 1LL << 40, 1 << 20), max_worker_threads);
}

TEST(RunWorkers, RethrowsAnExceptionOfTheCallingThreadAfterJoining) {
    std::atomic<int> finished{0};
    EXPECT_THROW(run_workers(4,
                             [&](int worker) {
                                 if (worker == 0) {
                                     throw std::runtime_error("calling thread failed");
                                 }
                                 ++finished;
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);
}

}  // namespace
