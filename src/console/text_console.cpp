#include "console/text_console.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/program_exit.h"

namespace quarlent {

namespace {

constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
constexpr std::string_view kModuleName = "QUARLENT";
constexpr std::string_view kAcknowledgePrompt = "Hit any key to return to system";

// A poll waits this long for a key, so that a caller polling in a loop
// sleeps instead of spinning (four wake-ups a second); a key ends the
// wait at once, so nobody sees it.
constexpr std::chrono::milliseconds kPollWait{250};
// The fatal report's pause before it drops the keys typed ahead, so that a
// key already on its way does not dismiss the report unseen.
constexpr std::chrono::milliseconds kReportPause{300};

// The exit status of an input gone by signal n is this plus n, as the
// shell gives it; without a signal it is kExitFailure.
constexpr int kSignalExitBase = 128;

constexpr std::uint8_t kBlank = 32;

// The code position of the fatal report: two groups of four hex digits,
// fixed for each message (a 32-bit FNV-1a hash of it), so that a report
// always points at the same place for the same fault.
std::string faultAddress(std::string_view message) {
  std::uint32_t hash = 2166136261u;
  for (char c : message) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(9, ':');
  for (int i = 0; i < 8; ++i) {
    out[i < 4 ? i : i + 1] = kHex[(hash >> (28 - 4 * i)) & 0xF];
  }
  return out;
}

bool isCoordinate(int v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

bool isColour(int v) { return v >= 0 && v <= 15; }

}  // namespace

// ===========================================================================
// Construction and state
// ===========================================================================

TextConsole::TextConsole(ConsoleDevice& device, std::optional<Font8x16> font)
    : device_(device), font_(std::move(font)) {}

const Cell& TextConsole::cell(int row, int column) const {
  static const Cell kOutside{};
  if (row < 1 || row > rows() || column < 1 || column > kColumns) return kOutside;
  return cells_[(row - 1) * kColumns + (column - 1)];
}

Cell TextConsole::inked(std::uint8_t code) const {
  if (mode_ == ScreenMode::kGraphics) {
    return Cell{code, static_cast<std::uint8_t>(foreground_), 0, false, true};
  }
  return Cell{code, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_), blink_,
              false};
}

Cell TextConsole::cleared() const {
  if (mode_ == ScreenMode::kGraphics) return Cell{kBlank, 0, 0, false, false};
  return Cell{kBlank, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_), blink_,
              false};
}

void TextConsole::putCell(int row, int column, const Cell& cell) {
  Cell& target = at(row, column);
  if (target == cell) return;
  target = cell;
  if (cell.printed) printedCellsMayExist_ = true;
  if (mode_ == ScreenMode::kGraphics && cell.printed) {
    assert(surface_->foreground() == cell.fg);
    surface_->drawCharacter(row, column, cell.ch, *font_);
  }
  changed();
}

void TextConsole::setCursor(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  cursorRow_ = row;
  cursorColumn_ = column;
  if (cursorVisible_) changed();
}

void TextConsole::showCursor(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  changed();
}

void TextConsole::setInsertMode(bool on) {
  if (insertMode_ == on) return;
  insertMode_ = on;
  if (cursorVisible_) changed();
}

void TextConsole::fillAll(const Cell& cell) {
  // One row cell by cell, then copied in doubling blocks: far quicker than
  // storing the five-byte cells one at a time.
  std::fill_n(cells_.begin(), kColumns, cell);
  for (std::size_t done = kColumns; done < cells_.size();) {
    const std::size_t n = std::min(done, cells_.size() - done);
    std::copy_n(cells_.begin(), n, cells_.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
}

// ===========================================================================
// Modes and colours
// ===========================================================================

void TextConsole::setScreenMode(ScreenMode mode) {
  if (mode == mode_) return;
  if (mode == ScreenMode::kGraphics && !font_) illegalFunctionCall();
  mode_ = mode;
  if (mode == ScreenMode::kGraphics) {
    if (surface_) {
      surface_->reset();
    } else {
      surface_ = std::make_unique<GraphicsSurface>();
    }
  }
  foreground_ = mode == ScreenMode::kText ? 7 : surface_->foreground();
  background_ = 0;
  blink_ = false;
  cursorVisible_ = false;
  fillAll(cleared());
  cursorRow_ = 1;
  cursorColumn_ = 1;
  changed();
}

void TextConsole::setColors(int foreground, int background) {
  if (mode_ == ScreenMode::kGraphics) illegalFunctionCall();
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) illegalFunctionCall();
  foreground_ = foreground & 15;
  blink_ = foreground >= 16;
  background_ = background & 7;
}

void TextConsole::setForeground(int foreground) {
  if (mode_ == ScreenMode::kGraphics) {
    if (!isColour(foreground)) illegalFunctionCall();
    surface_->setForeground(foreground);
    foreground_ = foreground;
    return;
  }
  // The text mode takes the foreground as setColors does (16..31 blink).
  if (foreground < 0 || foreground > 31) illegalFunctionCall();
  foreground_ = foreground & 15;
  blink_ = foreground >= 16;
}

void TextConsole::clearScreen() {
  if (mode_ == ScreenMode::kGraphics) surface_->clear();
  fillAll(cleared());
  setCursor(1, 1);
  changed();
}

void TextConsole::moveCursor(int row, int column) {
  if (row < 1 || row > rows() || column < 1 || column > kColumns) illegalFunctionCall();
  setCursor(row, column);
}

// ===========================================================================
// Writing text
// ===========================================================================

void TextConsole::writeCharacter(std::uint8_t code) {
  if (cursorColumn_ > kColumns) lineEnd();
  putCell(cursorRow_, cursorColumn_, inked(code));
  setCursor(cursorRow_, cursorColumn_ + 1);
}

void TextConsole::writeCharacters(std::string_view text) {
  for (char c : text) writeCharacter(static_cast<std::uint8_t>(c));
}

void TextConsole::lineEnd() {
  int row = cursorRow_;
  if (row >= scrollBottom()) {
    scrollRegionUp();
    row = scrollBottom();
  } else {
    ++row;
  }
  setCursor(row, 1);
}

void TextConsole::scrollRegionUp() {
  int bottom = scrollBottom();
  auto first = cells_.begin();
  std::copy(first + kColumns, first + bottom * kColumns, first);
  std::fill(first + (bottom - 1) * kColumns, first + bottom * kColumns, cleared());
  if (mode_ == ScreenMode::kGraphics) surface_->scrollTextRows(1, bottom);
  changed();
}

void TextConsole::printText(std::string_view text, bool withLineEnd) {
  // The fit rule: a text wider than what is left of the row starts on the
  // next one, unless it already starts in column 1.
  int left = kColumns - cursorColumn_ + 1;
  if (static_cast<int>(text.size()) > left && cursorColumn_ != 1) lineEnd();
  writeCharacters(text);
  if (withLineEnd) lineEnd();
}

std::string TextConsole::repeatChar(int count, std::uint8_t code) {
  if (count <= 0) return {};
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

// ===========================================================================
// Keys
// ===========================================================================

void TextConsole::presentIfChanged() {
  if (generation_ == presented_) return;
  device_.present(*this);
  presented_ = generation_;
}

Key TextConsole::waitForKey() {
  for (;;) {
    presentIfChanged();
    KeyRead read = device_.readKey(std::nullopt);
    if (read.status == KeyRead::Status::kKey) return read.key;
    if (read.status == KeyRead::Status::kClosed) endOnClosedInput(read);
  }
}

void TextConsole::endOnClosedInput(const KeyRead& read) {
  showCursor(false);
  if (read.signal != 0) throw ProgramExit{kSignalExitBase + read.signal, {}};
  throw ProgramExit{kExitFailure, "quarlent: input closed"};
}

std::string TextConsole::pollKey() {
  presentIfChanged();
  KeyRead read = device_.readKey(kPollWait);
  switch (read.status) {
    case KeyRead::Status::kKey:
      return read.key.text();
    case KeyRead::Status::kTimeout:
      return {};
    case KeyRead::Status::kClosed:
      break;
  }
  endOnClosedInput(read);
}

bool TextConsole::dropTypedKeys(std::chrono::milliseconds wait) {
  if (!device_.keysTypedByHand()) return false;
  presentIfChanged();
  bool breakTyped = false;
  for (;;) {
    const KeyRead read = device_.readKey(wait);
    wait = std::chrono::milliseconds(0);
    switch (read.status) {
      case KeyRead::Status::kKey:
        breakTyped = breakTyped || read.key == Key::character(keycode::kCtrlC);
        continue;
      case KeyRead::Status::kTimeout:
        return breakTyped;
      case KeyRead::Status::kClosed:
        break;
    }
    endOnClosedInput(read);
  }
}

void TextConsole::breakProgress() {
  showCursor(false);
  endWithBreak();
}

void TextConsole::endWithBreak() {
  writeCharacters(kBreak);
  awaitAcknowledgement();
  throw ProgramExit{kExitNormal, {}, true};
}

void TextConsole::beep() { device_.beep(); }

// ===========================================================================
// Ending the program
// ===========================================================================

void TextConsole::endProgram() {
  if (mode_ == ScreenMode::kGraphics) setScreenMode(ScreenMode::kText);
  throw ProgramExit{kExitNormal, {}};
}

void TextConsole::acknowledgeEnd() {
  if (!device_.isInteractive()) return;
  lineEnd();
  printText(kAcknowledgePrompt, false);
  device_.pause(kReportPause);
  device_.discardTypeAhead();
  for (;;) {
    presentIfChanged();
    // Any key will do; a closed input has nothing left to wait for.
    if (device_.readKey(std::nullopt).status != KeyRead::Status::kTimeout) break;
  }
  lineEnd();
}

void TextConsole::awaitAcknowledgement() {
  if (device_.acknowledgesAtTopLevel()) return;
  acknowledgeEnd();
}

void TextConsole::reportFatalError(std::string_view message) {
  showCursor(false);
  lineEnd();
  std::string report(message);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  report += faultAddress(message);
  printText(report);
  awaitAcknowledgement();
  throw ProgramExit{kExitFatal, std::string(message), true};
}

void TextConsole::illegalFunctionCall() { reportFatalError(kIllegalFunctionCall); }

// ===========================================================================
// Drawing on the graphics surface
// ===========================================================================

void TextConsole::requireGraphics() {
  if (mode_ != ScreenMode::kGraphics) illegalFunctionCall();
}

void TextConsole::revalidatePrintedCells() {
  // A drawing before the first printed character (the whole schematic but
  // its labels) has nothing to check.
  if (!printedCellsMayExist_) return;
  bool found = false;
  const std::vector<std::uint8_t>& pixels = surface_->pixels();
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Cell& c = at(row, column);
      if (!c.printed) continue;
      bool intact = true;
      for (int y = 0; y < Font8x16::kHeight && intact; ++y) {
        std::size_t line = static_cast<std::size_t>((row - 1) * Font8x16::kHeight + y) * GraphicsSurface::kWidth +
                           static_cast<std::size_t>((column - 1) * Font8x16::kWidth);
        for (int x = 0; x < Font8x16::kWidth; ++x) {
          std::uint8_t expected = font_->pixel(c.ch, x, y) ? c.fg : 0;
          if (pixels[line + static_cast<std::size_t>(x)] != expected) {
            intact = false;
            break;
          }
        }
      }
      if (intact) {
        found = true;
      } else {
        c = cleared();
      }
    }
  }
  printedCellsMayExist_ = found;
}

void TextConsole::plotPoint(int x, int y) {
  requireGraphics();
  if (!isCoordinate(x) || !isCoordinate(y)) illegalFunctionCall();
  surface_->plotPoint(x, y);
  changed();
  revalidatePrintedCells();
}

void TextConsole::drawBox(int x1, int y1, int x2, int y2) {
  requireGraphics();
  if (!isCoordinate(x1) || !isCoordinate(y1) || !isCoordinate(x2) || !isCoordinate(y2)) illegalFunctionCall();
  surface_->drawBox(x1, y1, x2, y2);
  changed();
  revalidatePrintedCells();
}

void TextConsole::floodFill(int x, int y, int paint, int border) {
  requireGraphics();
  if (!isCoordinate(x) || !isCoordinate(y) || !isColour(paint) || !isColour(border)) illegalFunctionCall();
  surface_->floodFill(x, y, paint, border);
  changed();
  revalidatePrintedCells();
}

void TextConsole::drawCircle(int x, int y, int radius) {
  requireGraphics();
  if (!isCoordinate(x) || !isCoordinate(y) || radius < 0 || !isCoordinate(radius)) illegalFunctionCall();
  surface_->drawCircle(x, y, radius);
  changed();
  revalidatePrintedCells();
}

void TextConsole::drawTurtle(std::string_view moves) {
  requireGraphics();
  bool understood = surface_->drawTurtle(moves);
  changed();
  revalidatePrintedCells();
  if (!understood) illegalFunctionCall();
}

}  // namespace quarlent
