/*
 * Tests RunInOrder, which computes a result for each index on several jobs and passes every result
 * to a delivery callback in index order. The tests cover four things: ordering when later items
 * finish first, how far production runs ahead of delivery, a stop flag that halts new work while
 * still delivering what was started, and the zero-item and more-jobs-than-items cases.
 */
#include "library/ordered_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace nivarel {
namespace {

TEST(OrderedBatch, DeliversEveryResultInOrderWithFewWaiting) {
  constexpr std::size_t kItems = 300;
  constexpr unsigned kJobs = 4;
  std::atomic<std::size_t> started = 0;
  std::size_t delivered = 0;
  std::size_t mostAhead = 0;
  RunInOrder<std::size_t>(
      kItems, kJobs,
      [&](std::size_t i) {
        ++started;
        // Later items finish first now and then, so results must wait for their turn.
        std::this_thread::sleep_for(std::chrono::microseconds(i % 7 == 0 ? 400 : 20));
        return i * i;
      },
      [&](std::size_t i, std::size_t&& square) {
        EXPECT_EQ(i, delivered);
        EXPECT_EQ(square, i * i);
        // Counts items started but not yet delivered, including the one being delivered now; the
        // check below caps this at 4 * 4 + 4 = 20.
        mostAhead = std::max(mostAhead, started.load() - delivered);
        ++delivered;
      });
  EXPECT_EQ(delivered, kItems);
  EXPECT_LE(mostAhead, 4 * kJobs + kJobs);
}

TEST(OrderedBatch, AStopStartsNothingMoreAndDeliversWhatWasStarted) {
  std::atomic<bool> stop = false;
  std::atomic<std::size_t> started = 0;
  std::size_t delivered = 0;
  RunInOrder<int>(
      1000, 2,
      [&](std::size_t) {
        ++started;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 1;
      },
      [&](std::size_t i, int&&) {
        EXPECT_EQ(i, delivered);
        if (++delivered == 10) stop = true;
      },
      &stop);
  EXPECT_GE(delivered, 10u);
  EXPECT_LT(delivered, 1000u);
  // Equality means every item that was started was also delivered, so the stop dropped none.
  EXPECT_EQ(delivered, started.load());
}

TEST(OrderedBatch, NoItemsAndMoreJobsThanItems) {
  int calls = 0;
  RunInOrder<int>(
      0, 8, [](std::size_t) { return 0; }, [&](std::size_t, int&&) { ++calls; });
  EXPECT_EQ(calls, 0);
  RunInOrder<int>(
      3, 8, [](std::size_t i) { return static_cast<int>(i); },
      [&](std::size_t i, int&& value) { calls += value == static_cast<int>(i); });
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace nivarel
