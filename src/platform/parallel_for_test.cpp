#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quarlent {
namespace {

// Every index runs exactly once, with fewer, as many and more threads than
// indexes; with more than one index and thread, on more than one thread.
TEST(ParallelFor, EachIndexOnceOnThePool) {
  for (const std::size_t count : {0u, 1u, 7u, 5000u}) {
    for (const unsigned threads : {1u, 3u, 0u, 64u}) {
      SCOPED_TRACE(std::to_string(count) + " indexes, " + std::to_string(threads) + " threads");
      std::vector<std::atomic<int>> runs(count);
      std::mutex lock;
      std::set<std::thread::id> ran;
      parallelFor(count, threads, [&](std::size_t i) {
        ++runs[i];
        // Long enough that the other threads take some of the indexes.
        if (i < 64) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const std::lock_guard<std::mutex> hold(lock);
        ran.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
      if (count > 1 && poolSize(threads) > 1) {
        EXPECT_GT(ran.size(), 1u);
      }
      if (threads == 1) {
        EXPECT_LE(ran.size(), 1u);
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
