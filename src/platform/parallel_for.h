#pragma once
// Runs body(0) ... body(count - 1) on a pool of threads. Each index runs
// exactly once; which thread runs it, and when, is left open, so a body
// writes only what belongs to its own index. The page's build has no
// threads: there the bodies run in order, on the one thread (its simulator
// runs in a worker of its own, and a body waits for it through Asyncify).
#include <cstddef>

#if defined(__EMSCRIPTEN__)

namespace quarlent {

// One: the bodies run in order.
inline unsigned poolSize(unsigned) { return 1; }

template <typename Body>
void parallelFor(std::size_t count, unsigned, const Body& body) {
  for (std::size_t i = 0; i < count; ++i) body(i);
}

}  // namespace quarlent

#else

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/machine.h"

namespace quarlent {

// 0 threads: one for each core the program may run on.
inline unsigned poolSize(unsigned threads) { return threads == 0 ? usableCores() : threads; }

// A pool thread's stack. The bodies are designs, text, the trim's search
// and waits on simulators, none deep; and the stacks of a pool of up to
// twenty threads fit in the C library's cache of stacks (40 MiB), so that
// a join does not unmap them (each unmapping stops every core the process
// ran on).
inline constexpr std::size_t kPoolThreadStack = std::size_t{2} << 20;

// The threads are started on the work as it lies on this stack: nothing is
// allocated for a thread, so one whose bodies allocate nothing never sets
// up a memory arena of its own (a thread's first allocation or release
// does, and its arena's mappings are made and unmade under the lock that
// every other thread's page faults wait on). A thread that cannot be
// started leaves its share to the others.
template <typename Body>
void parallelFor(std::size_t count, unsigned threads, const Body& body) {
  const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(poolSize(threads), count));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) body(i);
  };
  using Work = decltype(work);
  // A body that throws ends the program, as it would on a std::thread.
  void* (*const start)(void*) = [](void* w) noexcept -> void* {
    (*static_cast<Work*>(w))();
    return nullptr;
  };
  std::vector<pthread_t> pool;
  pool.reserve(workers);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kPoolThreadStack);
  for (unsigned w = 1; w < workers; ++w) {
    pthread_t thread;
    if (pthread_create(&thread, &attributes, start, &work) != 0) break;
    pool.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  if (workers > 0) work();
  for (pthread_t thread : pool) pthread_join(thread, nullptr);
}

}  // namespace quarlent

#endif
