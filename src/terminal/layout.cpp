#include "terminal/layout.h"

#include <algorithm>
#include <string_view>

namespace quarlent {
namespace {

std::vector<std::string> wrapWords(const std::vector<std::string>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& whole : words) {
    std::string_view word = whole;
    while (!word.empty()) {
      const std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string size(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

}  // namespace

GridPlacement placeGrid(int gridColumns, int gridRows, int terminalColumns, int terminalRows) {
  return GridPlacement{terminalColumns >= gridColumns && terminalRows >= gridRows, 0, 0};
}

std::vector<std::string> sizeNoticeWords(int needColumns, int needRows, int haveColumns, int haveRows) {
  return {"QUARLENT", "needs", "a", "terminal", "of", "at", "least", size(needColumns, needRows),
          "characters;", "this", "one", "is", size(haveColumns, haveRows) + ".", "Enlarge", "it", "to",
          "continue."};
}

std::string joinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

std::vector<NoticeLine> layoutNotice(const std::vector<std::string>& words, int terminalColumns,
                                     int terminalRows) {
  if (terminalColumns <= 0 || terminalRows <= 0) return {};
  std::vector<std::string> lines = wrapWords(words, static_cast<std::size_t>(terminalColumns));
  if (lines.size() > static_cast<std::size_t>(terminalRows)) lines.resize(terminalRows);
  const int top = (terminalRows - static_cast<int>(lines.size())) / 2;
  std::vector<NoticeLine> placed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = (terminalColumns - static_cast<int>(lines[i].size())) / 2;
    placed.push_back(NoticeLine{top + static_cast<int>(i), column, std::move(lines[i])});
  }
  return placed;
}

}  // namespace quarlent
