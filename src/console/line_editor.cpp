// Reading a line (readLine): the line editor that echoes and edits the
// typed text, and the rules that take the item out of the typed line.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/text_console.h"

namespace quarlent {

namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kDoubleQuote = 34;
constexpr std::uint8_t kComma = 44;

// The item of a typed line, or nothing when the line is refused:
//
//   line    := blanks item rest
//   blanks  := { " " | TAB }
//   item    := '"' { any but '"' } [ '"' ]   (quotes not part of the item)
//            | { any but "," }               (trailing blanks dropped)
//   rest    := { " " }                       (anything else refuses the line)
//
//   "  12.5  "   -> "12.5"
//   "\"a, b\""   -> "a, b"
//   "\"abc"      -> "abc"
//   "1,000"      -> refused
//   "\"a\" b"    -> refused
std::optional<std::string> takeItem(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string{};
  line.remove_prefix(start);
  std::string_view item;
  std::string_view rest;
  if (line.front() == kDoubleQuote) {
    std::size_t close = line.find(kDoubleQuote, 1);
    if (close == std::string_view::npos) {
      item = line.substr(1);
    } else {
      item = line.substr(1, close - 1);
      rest = line.substr(close + 1);
    }
  } else {
    std::size_t comma = line.find(kComma);
    item = line.substr(0, comma);
    if (comma != std::string_view::npos) rest = line.substr(comma);
    std::size_t last = item.find_last_not_of(' ');
    item = item.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return std::string(item);
}

}  // namespace

// ===========================================================================
// The line editor
// ===========================================================================
//
// The typed text is shown from the anchor (the cursor after the prompt) on,
// in segments: the first runs from the anchor column to column 80, every
// further one over a whole row. A segment's row is fixed when the text (or
// the insertion point) first reaches it, by a line end from the row of the
// segment before; so a text that wraps at the bottom scrolls the screen,
// and one that wraps on the last row continues on the row above it, as any
// text written there would. Scrolling moves the rows of the earlier
// segments with the screen.
class TextConsole::LineEditor {
 public:
  explicit LineEditor(TextConsole& console)
      : console_(console), anchorColumn_(console.cursorColumn_), segmentRows_{console.cursorRow_} {}

  // Reads keys until Enter and gives the typed text; Ctrl+C and a closed
  // input end the program.
  std::string read() {
    console_.setInsertMode(false);
    console_.showCursor(true);
    render();
    for (;;) {
      Key key = console_.waitForKey();
      if (key.isExtended()) {
        editExtended(key.scan);
      } else if (key.code == keycode::kEnter) {
        console_.showCursor(false);
        if (!placeCursorBehindText()) console_.lineEnd();
        return text_;
      } else if (key.code == keycode::kCtrlC) {
        breakReading();
      } else {
        editCharacter(key.code);
      }
      render();
    }
  }

 private:
  struct Place {
    std::size_t segment;
    int column;
  };

  int length() const { return static_cast<int>(text_.size()); }

  // Where the character at `offset` of the typed text stands. The place
  // just behind a text that fills its row is column 1 of the next segment.
  Place locate(int offset) const {
    int first = kColumns + 1 - anchorColumn_;
    if (offset < first) return {0, anchorColumn_ + offset};
    int beyond = offset - first;
    return {static_cast<std::size_t>(1 + beyond / kColumns), 1 + beyond % kColumns};
  }

  // The row of `segment`, opening the segments up to it as needed.
  int rowOf(std::size_t segment) {
    while (segmentRows_.size() <= segment) {
      int last = segmentRows_.back();
      int bottom = console_.scrollBottom();
      if (last >= bottom) {
        console_.scrollRegionUp();
        for (int& row : segmentRows_) {
          if (row <= bottom) --row;
        }
        segmentRows_.push_back(bottom);
      } else {
        segmentRows_.push_back(last + 1);
      }
    }
    return segmentRows_[segment];
  }

  // Shows the typed text (and blanks where characters were taken away)
  // and puts the cursor at the insertion point.
  void render() {
    int upTo = std::max(length(), shown_);
    for (int i = 0; i < upTo; ++i) {
      std::uint8_t code = i < length() ? static_cast<std::uint8_t>(text_[i]) : kBlank;
      Place place = locate(i);
      int row = rowOf(place.segment);
      if (row >= 1) console_.putCell(row, place.column, console_.inked(code));
    }
    shown_ = length();
    Place cursor = locate(position_);
    if (cursor.column == 1 && cursor.segment > 0 && cursor.segment >= segmentRows_.size()) {
      // Behind a character written in column 80 the cursor stands in
      // column 81 of that row; only a character that then arrives opens
      // the next row (and scrolls, on the bottom row).
      console_.setCursor(std::max(1, segmentRows_[cursor.segment - 1]), kColumns + 1);
      return;
    }
    console_.setCursor(std::max(1, rowOf(cursor.segment)), cursor.column);
  }

  // Puts the cursor just behind the typed text (column 81 when the text
  // fills its row). Gives true when the insertion point had already opened
  // the row below, so that the line end behind the text has been done.
  bool placeCursorBehindText() {
    Place end = locate(length());
    if (end.segment > 0 && end.column == 1) {
      if (end.segment < segmentRows_.size()) {
        console_.setCursor(std::max(1, segmentRows_[end.segment]), 1);
        return true;
      }
      console_.setCursor(std::max(1, segmentRows_[end.segment - 1]), kColumns + 1);
      return false;
    }
    console_.setCursor(std::max(1, segmentRows_[end.segment]), end.column);
    return false;
  }

  [[noreturn]] void breakReading() {
    console_.showCursor(false);
    placeCursorBehindText();
    console_.endWithBreak();
  }

  bool full() const { return length() >= kMaxLineLength; }

  void editCharacter(std::uint8_t code) {
    switch (code) {
      case keycode::kBackspace:
        if (position_ > 0) text_.erase(static_cast<std::size_t>(--position_), 1);
        return;
      case keycode::kEscape:
        text_.clear();
        position_ = 0;
        return;
      case keycode::kTab: {
        // Blanks up to the next multiple of 8 characters of the typed text.
        int wanted = 8 - position_ % 8;
        int room = kMaxLineLength - length();
        int taken = std::min(wanted, room);
        text_.insert(static_cast<std::size_t>(position_), static_cast<std::size_t>(taken), ' ');
        position_ += taken;
        if (taken < wanted) console_.beep();
        return;
      }
      default:
        break;
    }
    if (code < kBlank || code == 127) {
      console_.beep();
      return;
    }
    if (console_.insertMode_ || position_ == length()) {
      if (full()) {
        console_.beep();
        return;
      }
      text_.insert(text_.begin() + position_, static_cast<char>(code));
    } else {
      text_[static_cast<std::size_t>(position_)] = static_cast<char>(code);
    }
    ++position_;
  }

  void editExtended(std::uint8_t scan) {
    auto blank = [this](int i) { return text_[static_cast<std::size_t>(i)] == ' '; };
    switch (scan) {
      case scancode::kLeft:
        if (position_ > 0) --position_;
        break;
      case scancode::kRight:
        if (position_ < length()) {
          ++position_;
        } else if (full()) {
          console_.beep();
        } else {
          text_.push_back(' ');
          ++position_;
        }
        break;
      case scancode::kHome:
        position_ = 0;
        break;
      case scancode::kEnd:
        position_ = length();
        break;
      case scancode::kCtrlLeft:  // to the start of this or the previous word
        while (position_ > 0 && blank(position_ - 1)) --position_;
        while (position_ > 0 && !blank(position_ - 1)) --position_;
        break;
      case scancode::kCtrlRight:  // to the start of the next word
        while (position_ < length() && !blank(position_)) ++position_;
        while (position_ < length() && blank(position_)) ++position_;
        break;
      case scancode::kCtrlEnd:
        text_.erase(static_cast<std::size_t>(position_));
        break;
      case scancode::kDelete:
        if (position_ < length()) text_.erase(static_cast<std::size_t>(position_), 1);
        break;
      case scancode::kInsert:
        console_.setInsertMode(!console_.insertMode_);
        break;
      default:
        console_.beep();
        break;
    }
  }

  TextConsole& console_;
  int anchorColumn_;                // 1..81
  std::vector<int> segmentRows_;    // row of each segment shown so far
  std::string text_;                // the typed text, code page 437
  int position_ = 0;                // insertion point, 0..length()
  int shown_ = 0;                   // characters drawn by the last render
};

std::string TextConsole::readLine(std::string_view prompt) {
  for (;;) {
    writeCharacters(prompt);
    std::string line = LineEditor(*this).read();
    if (std::optional<std::string> item = takeItem(line)) return *item;
    printText(kRedoFromStart);
  }
}

}  // namespace quarlent
