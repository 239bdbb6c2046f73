#pragma once
// Test support for the text screens: what the 80 x 25 screen should show,
// painted cell by cell, compared row by row with what the console holds;
// and snapshots of the screen as the user saw it while the program waited.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless_device.h"
#include "console/text_console.h"

namespace quarlent::testing_screen {

inline constexpr int kRows = TextConsole::kTextRows;
inline constexpr int kColumns = TextConsole::kColumns;

// The text-mode cells and the cursor at one moment.
struct Snapshot {
  std::vector<Cell> cells;  // row-major, kRows x kColumns
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;

  const Cell& at(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

inline Snapshot snapshot(const TextConsole& console) {
  Snapshot shot;
  shot.cells.reserve(kRows * kColumns);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) shot.cells.push_back(console.cell(row, column));
  shot.cursorRow = console.cursorRow();
  shot.cursorColumn = console.cursorColumn();
  shot.cursorVisible = console.cursorVisible();
  return shot;
}

// Keeps every screen the device was asked to show.
class ScreenRecorder {
 public:
  explicit ScreenRecorder(HeadlessDevice& device) {
    device.onPresent = [this](const TextConsole& console) { shots_.push_back(snapshot(console)); };
  }

  // The n-th (from 0) screen shown while a line was read with the cursor at
  // (row, column).
  std::optional<Snapshot> waitingAt(int row, int column, int n = 0) const {
    for (const Snapshot& shot : shots_) {
      if (shot.cursorVisible && shot.cursorRow == row && shot.cursorColumn == column && n-- == 0) return shot;
    }
    return std::nullopt;
  }

  int countWaitingAt(int row, int column) const {
    int count = 0;
    for (const Snapshot& shot : shots_)
      if (shot.cursorVisible && shot.cursorRow == row && shot.cursorColumn == column) ++count;
    return count;
  }

 private:
  std::vector<Snapshot> shots_;
};

// The screen as it should look, painted like the program paints it but
// from the layout alone.
class ExpectedScreen {
 public:
  ExpectedScreen(int foreground, int background) {
    cells_.assign(kRows * kColumns, cell(' ', foreground, background));
  }

  // A screen seen before, to be expected again with some changes.
  template <typename Screen>
  static ExpectedScreen copyOf(const Screen& screen) {
    ExpectedScreen copy(0, 0);
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) copy.at(row, column) = screen.at(row, column);
    return copy;
  }

  // `text` from (row, column), one cell per character, no wrapping.
  ExpectedScreen& put(int row, int column, std::string_view text, int foreground, int background) {
    for (char c : text) at(row, column++) = cell(static_cast<std::uint8_t>(c), foreground, background);
    return *this;
  }
  ExpectedScreen& fill(int row, int column, int count, std::uint8_t code, int foreground, int background) {
    for (int i = 0; i < count; ++i) at(row, column + i) = cell(code, foreground, background);
    return *this;
  }
  ExpectedScreen& blanks(int row, int column, int count, int foreground, int background) {
    return fill(row, column, count, ' ', foreground, background);
  }

  const Cell& at(int row, int column) const { return cells_.at((row - 1) * kColumns + (column - 1)); }
  Cell& at(int row, int column) { return cells_.at((row - 1) * kColumns + (column - 1)); }

 private:
  static Cell cell(std::uint8_t code, int foreground, int background) {
    Cell c;
    c.ch = code;
    c.fg = static_cast<std::uint8_t>(foreground);
    c.bg = static_cast<std::uint8_t>(background);
    return c;
  }
  std::vector<Cell> cells_;
};

namespace detail {

template <typename Screen>
std::string rowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    std::uint8_t ch = screen.at(row, column).ch;
    text += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '#';
  }
  return text;
}

}  // namespace detail

// Every row the same, characters and colours; a mismatch names the row, its
// first differing column and both renderings.
template <typename Screen>
::testing::AssertionResult screenMatches(const Screen& actual, const ExpectedScreen& expected) {
  std::ostringstream out;
  bool same = true;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& a = actual.at(row, column);
      const Cell& e = expected.at(row, column);
      if (a.ch == e.ch && a.fg == e.fg && a.bg == e.bg && a.blink == e.blink) continue;
      same = false;
      out << "\nrow " << row << " differs from column " << column << " (char " << int(a.ch) << " fg "
          << int(a.fg) << " bg " << int(a.bg) << ", expected char " << int(e.ch) << " fg " << int(e.fg)
          << " bg " << int(e.bg) << ")\n  actual:   |" << detail::rowText(actual, row)
          << "|\n  expected: |" << detail::rowText(expected, row) << "|";
      break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str();
}

// The console's own cells, read through the same interface as a snapshot.
struct LiveScreen {
  const TextConsole& console;
  const Cell& at(int row, int column) const { return console.cell(row, column); }
};

}  // namespace quarlent::testing_screen
