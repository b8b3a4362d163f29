// The ordered row sum: rows filled out of order on several threads must be
// added as one chain in row order, stop when a row is refused, and stop
// when cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "sums/ordered_rows.hpp"

namespace {

using namespace netstrain;

// Rows of terms whose sum depends on the order of additions: magnitudes far
// apart, so that any other order rounds differently.
std::vector<std::vector<double>> mixed_rows(std::size_t num_rows, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::vector<std::vector<double>> rows(num_rows);
    for (auto& row : rows) {
        row.resize(1 + rng() % 7);
        for (double& term : row) {
            term = std::ldexp(mantissa(rng), exponent(rng));
        }
    }
    return rows;
}

double sequential_sum(const std::vector<std::vector<double>>& rows) {
    double sum = 0.0;
    for (const auto& row : rows) {
        for (double term : row) {
            sum = sum + term;
        }
    }
    return sum;
}

// Fills slot by copying the row, after a delay that makes later rows
// finish before earlier ones.
RowTasks copying_tasks(const std::vector<std::vector<double>>& rows,
                       std::vector<std::vector<double>>& slots, std::size_t refused_row) {
    return RowTasks{
        [&rows, &slots, refused_row](int, std::size_t row, std::size_t slot) {
            if (row == refused_row) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds((row * 7919) % 300));
            slots[slot] = rows[row];
            return true;
        },
        [&slots](double sum, std::size_t, std::size_t slot) {
            for (double term : slots[slot]) {
                sum = sum + term;
            }
            return sum;
        }};
}

TEST(SumRowsInOrder, AddsRowsFilledOutOfOrderInRowOrder) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto rows = mixed_rows(500, seed);
        const double expected = sequential_sum(rows);
        for (int threads : {1, 2, 5, 16}) {
            std::vector<std::vector<double>> slots(ordered_row_slots(threads));
            const std::atomic<bool> cancelled{false};
            const RowsResult result = sum_rows_in_order(
                rows.size(), threads, copying_tasks(rows, slots, rows.size()), cancelled);
            ASSERT_EQ(result.outcome, RowsOutcome::SUMMED);
            ASSERT_EQ(std::memcmp(&result.sum, &expected, sizeof expected), 0)
                << threads << " threads, seed " << seed;
        }
    }
}

TEST(SumRowsInOrder, AddsInRowOrderWithAGivenSlotCount) {
    const auto rows = mixed_rows(400, 6);
    const double expected = sequential_sum(rows);
    for (std::size_t num_slots : {1u, 3u, 8u}) {
        for (int threads : {2, 5}) {
            std::vector<std::vector<double>> slots(num_slots);
            const RowTasks copying = copying_tasks(rows, slots, rows.size());
            std::atomic<bool> slot_out_of_range{false};
            const RowTasks tasks{[&](int worker, std::size_t row, std::size_t slot) {
                                     if (slot >= num_slots) {
                                         slot_out_of_range = true;
                                         return false;
                                     }
                                     return copying.fill(worker, row, slot);
                                 },
                                 copying.add};
            const std::atomic<bool> cancelled{false};
            const RowsResult result =
                sum_rows_in_order(rows.size(), threads, tasks, cancelled, {}, num_slots);
            ASSERT_FALSE(slot_out_of_range)
                << threads << " threads, " << num_slots << " slots";
            ASSERT_EQ(result.outcome, RowsOutcome::SUMMED);
            ASSERT_EQ(std::memcmp(&result.sum, &expected, sizeof expected), 0)
                << threads << " threads, " << num_slots << " slots";
        }
    }
}

TEST(SumRowsInOrder, StopsWhenARowIsRefused) {
    const auto rows = mixed_rows(300, 4);
    for (int threads : {1, 4}) {
        std::vector<std::vector<double>> slots(ordered_row_slots(threads));
        const std::atomic<bool> cancelled{false};
        const RowsResult result = sum_rows_in_order(
            rows.size(), threads, copying_tasks(rows, slots, 120), cancelled);
        EXPECT_EQ(result.outcome, RowsOutcome::REFUSED) << threads << " threads";
    }
}

TEST(SumRowsInOrder, ReportsCancellationAndSkipsTheSideTaskAlone) {
    const auto rows = mixed_rows(300, 5);
    for (int threads : {1, 4}) {
        std::vector<std::vector<double>> slots(ordered_row_slots(threads));
        const std::atomic<bool> cancelled{true};
        bool side_task_ran = false;
        const RowsResult result =
            sum_rows_in_order(rows.size(), threads, copying_tasks(rows, slots, rows.size()),
                              cancelled, [&] { side_task_ran = true; });
        EXPECT_EQ(result.outcome, RowsOutcome::CANCELLED) << threads << " threads";
        if (threads == 1) {
            EXPECT_FALSE(side_task_ran);
        }
    }
}

}  // namespace
