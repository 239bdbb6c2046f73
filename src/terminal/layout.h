#pragma once
// Where the screen's grid goes in the terminal, and the notice shown
// instead of it when the terminal is too small to hold it.
//
// The grid sits at the terminal's top left; a larger terminal stays blank
// to the right of it and below it. A terminal with fewer columns or rows
// than the grid shows, centred, e.g.
//   "QUARLENT needs a terminal of at least 80 x 25 characters; this one is
//    60 x 20. Enlarge it to continue."
// word-wrapped to its width, until it is enlarged.
#include <string>
#include <vector>

namespace quarlent {

struct GridPlacement {
  bool fits = false;  // false: show the size notice instead
  int top = 0;        // terminal row of the grid's first row, from 0
  int left = 0;       // terminal column of the grid's first column, from 0
  constexpr bool operator==(const GridPlacement&) const = default;
};

GridPlacement placeGrid(int gridColumns, int gridRows, int terminalColumns, int terminalRows);

// The notice for a grid of `needColumns` x `needRows` on a terminal of
// `haveColumns` x `haveRows`, word by word; a size ("80 x 25") is one word,
// so that it is never broken across lines.
std::vector<std::string> sizeNoticeWords(int needColumns, int needRows, int haveColumns, int haveRows);

// The words joined by blanks.
std::string joinWords(const std::vector<std::string>& words);

struct NoticeLine {
  int row = 0;     // from 0
  int column = 0;  // from 0
  std::string text;
  bool operator==(const NoticeLine&) const = default;
};

// The words (ASCII) set in lines no wider than the terminal, a blank
// between two words on a line (a word longer than a line is cut), each
// line centred, the block centred from top to bottom; lines that do not
// fit below are left out.
std::vector<NoticeLine> layoutNotice(const std::vector<std::string>& words, int terminalColumns,
                                     int terminalRows);

}  // namespace quarlent
