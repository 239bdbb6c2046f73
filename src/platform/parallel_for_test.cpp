#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quarlent {
namespace {

// Every index runs exactly once, with fewer, as many and more threads than
// indexes; with more than one of each, at the same time as another: index
// 0 waits for index 1 to begin on another thread.
TEST(ParallelFor, EachIndexOnceOnThePool) {
  for (const std::size_t count : {0u, 1u, 7u, 5000u}) {
    for (const unsigned threads : {1u, 3u, 0u, 64u}) {
      SCOPED_TRACE(std::to_string(count) + " indexes, " + std::to_string(threads) + " threads");
      const bool together = count > 1 && poolSize(threads) > 1;
      std::vector<std::atomic<int>> runs(count);
      std::mutex lock;
      std::condition_variable begun;
      std::optional<std::thread::id> first, second;
      parallelFor(count, threads, [&](std::size_t i) {
        ++runs[i];
        if (!together || i > 1) return;
        std::unique_lock<std::mutex> hold(lock);
        (i == 0 ? first : second) = std::this_thread::get_id();
        begun.notify_all();
        if (i == 0) begun.wait_for(hold, std::chrono::seconds(20), [&] { return second.has_value(); });
      });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
      if (together) {
        ASSERT_TRUE(second.has_value()) << "index 1 did not begin while index 0 ran";
        EXPECT_NE(*first, *second);
      }
    }
  }
}

// A body has the stack a pool thread is given, less what the pool itself
// takes: a megabyte of its own is no overflow.
TEST(ParallelFor, ABodyHasAMegabyteOfStack) {
  std::atomic<long> sum{0};
  parallelFor(4, 4, [&](std::size_t i) {
    volatile unsigned char local[1 << 20];
    for (std::size_t at = 0; at < sizeof local; at += 4096) local[at] = static_cast<unsigned char>(i);
    sum += local[4096];
  });
  EXPECT_EQ(sum.load(), 0 + 1 + 2 + 3);
}

}  // namespace
}  // namespace quarlent
