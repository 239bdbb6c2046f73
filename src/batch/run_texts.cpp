#include "batch/run_texts.h"

#include <ostream>

namespace quarlent {

RunTexts::RunTexts(std::size_t count, std::size_t runs, std::size_t lineRoom)
    : count_(count), lineRoom_(lineRoom), block_(new char[count * lineRoom]) {
  texts_.reserve(runs);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t first = runStart(count, runs, r), end = runStart(count, runs, r + 1);
    parts_.emplace_back(block_.get() + first * lineRoom, (end - first) * lineRoom, std::pmr::new_delete_resource());
    texts_.emplace_back(&parts_.back());
  }
}

std::pmr::string RunTexts::start(std::size_t r) {
  std::pmr::string text(&parts_[r]);
  // The whole part, its last byte for the text's terminating zero.
  const std::size_t room = (end(r) - first(r)) * lineRoom_;
  if (room > 0) text.reserve(room - 1);
  return text;
}

// The text has its run's allocator: it is moved in, not copied.
void RunTexts::keep(std::size_t r, std::pmr::string&& text) { texts_[r] = std::move(text); }

void RunTexts::write(std::ostream& out) const {
  for (const std::pmr::string& text : texts_) out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace quarlent
