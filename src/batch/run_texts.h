#pragma once
// The texts of runs of neighbouring lines made side by side, one text a
// run, and then written in order. The room for all of them is one block,
// allocated but not touched up front: each run's text takes its part of
// the block, first touched by the thread that makes the run's lines, so
// that no thread allocates (a thread's first allocation sets up a memory
// arena of its own) and no pass over the block runs on one thread alone. A
// text that outgrows its part goes on outside the block.
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace quarlent {

// Run r of `runs` over `count` lines is [runStart(r), runStart(r + 1)).
inline std::size_t runStart(std::size_t count, std::size_t runs, std::size_t r) { return count * r / runs; }

class RunTexts {
 public:
  // `runs` runs over `count` lines, `lineRoom` bytes a line in the block.
  RunTexts(std::size_t count, std::size_t runs, std::size_t lineRoom);
  RunTexts(const RunTexts&) = delete;
  RunTexts& operator=(const RunTexts&) = delete;

  std::size_t runs() const { return texts_.size(); }
  std::size_t first(std::size_t r) const { return runStart(count_, runs(), r); }
  std::size_t end(std::size_t r) const { return runStart(count_, runs(), r + 1); }

  // Run r's text, empty and with its part of the block as its room; the
  // thread that makes the run's lines appends to it and gives it back with
  // keep(), each run once.
  std::pmr::string start(std::size_t r);
  void keep(std::size_t r, std::pmr::string&& text);

  // Every run's text, in order.
  void write(std::ostream& out) const;

 private:
  std::size_t count_;
  std::size_t lineRoom_;
  std::unique_ptr<char[]> block_;
  std::deque<std::pmr::monotonic_buffer_resource> parts_;  // never moved: the texts name them
  std::vector<std::pmr::string> texts_;
};

}  // namespace quarlent
