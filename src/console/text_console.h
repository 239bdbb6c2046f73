#pragma once
// The program's screen and keyboard: a grid of character cells with colours
// and a cursor, a line reader with editing, a key poll and a bell, in two
// display modes (80 x 25 text; 640 x 480 graphics with an 80 x 30 text grid).
// It is a plain model: it never touches a terminal. What it holds is shown
// by its ConsoleDevice, which also supplies the keys.
//
// Error policy: an argument out of range ends the program through the fatal
// report "Illegal function call"; ending the program throws ProgramExit.
#include <array>
#include <chrono>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_device.h"
#include "graphics/font.h"
#include "graphics/graphics_surface.h"

namespace quarlent {

enum class ScreenMode { kText, kGraphics };

struct Cell {
  std::uint8_t ch = 32;  // code page 437
  std::uint8_t fg = 7;   // 0..15
  std::uint8_t bg = 0;   // 0..7 (always 0 in graphics mode)
  bool blink = false;
  // In graphics mode: true when a printed character covers the cell (the
  // front end shows it as text; other cells show the pixels beneath).
  bool printed = false;
  constexpr bool operator==(const Cell&) const = default;
};

class TextConsole {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kGraphicsRows = 30;
  static constexpr int kMaxLineLength = 255;

  // `font` is needed only once the graphics mode is entered; without it
  // entering that mode is a fatal "Illegal function call".
  explicit TextConsole(ConsoleDevice& device, std::optional<Font8x16> font = std::nullopt);

  // --- State, as the front end and the tests read it -----------------------
  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::kText ? kTextRows : kGraphicsRows; }
  int lastRow() const { return rows(); }
  int scrollBottom() const { return rows() - 1; }
  // 1-based; row up to rows(). A position off the grid gives a blank.
  // In the graphics mode a cell that is not `printed` is {32, 0, 0}; a
  // printed one holds its character, the foreground it was drawn in and
  // background 0, and stays printed only while its pixels show exactly
  // that glyph (a drawing over it hands the cell back to the pixels).
  const Cell& cell(int row, int column) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 1..81
  bool cursorVisible() const { return cursorVisible_; }
  bool insertMode() const { return insertMode_; }
  int foreground() const { return foreground_; }  // 0..15, as shown
  int background() const { return background_; }  // 0..7, as shown
  bool blink() const { return blink_; }
  // The picture of the graphics mode; there is one only once that mode has
  // been entered (the text screens never need its 300 KB).
  const GraphicsSurface& surface() const {
    assert(surface_);
    return *surface_;
  }
  // Grows by one with every change of what the screen shows.
  std::uint64_t generation() const { return generation_; }
  ConsoleDevice& device() { return device_; }

  // --- Operations ----------------------------------------------------------
  void setScreenMode(ScreenMode mode);
  void setColors(int foreground, int background);
  // Graphics mode 0..15 (also the drawing colour); the text mode takes
  // 0..31 as setColors does, 16..31 with the blink bit.
  void setForeground(int foreground);
  void clearScreen();
  void moveCursor(int row, int column);
  void printText(std::string_view text, bool lineEnd = true);
  // A count of 0 or less gives the empty text.
  static std::string repeatChar(int count, std::uint8_t code);
  // Ctrl+C ends the program (status 0); a closed input ends it with
  // 128 + signal, or 1 and "quarlent: input closed" without a signal.
  std::string readLine(std::string_view prompt);
  // Waits at most 250 ms for a key, so that a caller polling in a loop does
  // not spin; gives "" when none came.
  std::string pollKey();
  // What is typed while a progress screen stands, read and dropped, so that
  // the next screen waits for keys of its own. Waits at most `wait` for the
  // first key; true when Ctrl+C was among the keys (breakProgress then ends
  // the program as Ctrl+C at a line does). A closed input ends the program
  // as at a line. Only for keys typed by hand (ConsoleDevice::keysTypedByHand):
  // a script's keys are all meant for the screens, and stay.
  bool dropTypedKeys(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // Ctrl+C at a progress screen: "*Break*" behind its line, the closing
  // wait, status 0.
  [[noreturn]] void breakProgress();
  void beep();
  // Shows the screen now, if it changed since it was last shown. The
  // console shows itself whenever it waits for a key; a screen that stands
  // only while the program works (a progress line) asks for this.
  void present() { presentIfChanged(); }
  [[noreturn]] void endProgram();
  // Exits with kExitFatal and `message` (the code position shown is fixed
  // for each message).
  [[noreturn]] void reportFatalError(std::string_view message);
  // The closing wait ("Hit any key ...") of the fatal report and of the
  // break path, for a device that leaves it to the top level
  // (ConsoleDevice::acknowledgesAtTopLevel): called there once their
  // ProgramExit (awaitsKey) has arrived.
  void acknowledgeEnd();

  // Drawing on the graphics surface; in the text mode each of these is a
  // fatal "Illegal function call", and so are a negative radius and a bad
  // turtle string.
  void plotPoint(int x, int y);
  void drawBox(int x1, int y1, int x2, int y2);
  void floodFill(int x, int y, int paint, int border);
  void drawCircle(int x, int y, int radius);
  void drawTurtle(std::string_view moves);

 private:
  // The line editor of `readLine`; see line_editor.cpp.
  class LineEditor;

  // Written where Ctrl+C stops the program: behind a line, or a progress line.
  static constexpr std::string_view kBreak = "*Break*";

  void changed() { ++generation_; }

  // --- Cells and the cursor ------------------------------------------------
  Cell& at(int row, int column) { return cells_[(row - 1) * kColumns + (column - 1)]; }
  // A cell of the character `code` in the current colours, as printing makes it.
  Cell inked(std::uint8_t code) const;
  // A cell that a clear or a scroll leaves (blank in the current colours;
  // in the graphics mode a blank that shows the pixels, which are 0 there).
  Cell cleared() const;
  // Stores `cell` at (row, column) and, in the graphics mode, paints its
  // glyph; counts as a change only when the cell differs.
  void putCell(int row, int column, const Cell& cell);
  void setCursor(int row, int column);
  void showCursor(bool visible);
  void setInsertMode(bool on);

  // --- Writing -------------------------------------------------------------
  // One character at the cursor; a character arriving in column 81 is
  // preceded by a line end.
  void writeCharacter(std::uint8_t code);
  // Each character of `text` as writeCharacter does, without the fit rule.
  void writeCharacters(std::string_view text);
  void lineEnd();
  // Moves rows 1..scrollBottom() up by one and clears the bottom one.
  void scrollRegionUp();
  void fillAll(const Cell& cell);

  // --- Keys ----------------------------------------------------------------
  void presentIfChanged();
  // Presents if needed, then reads; a closed input ends the program.
  Key waitForKey();
  [[noreturn]] void endOnClosedInput(const KeyRead& read);
  // The closing sequence of the fatal report and the break path ("Hit any
  // key ..."), shown only when the console is the user's keyboard and
  // screen.
  void awaitAcknowledgement();
  // Ctrl+C's end, at a line or a progress line: "*Break*" where the cursor
  // stands, the closing wait, status 0.
  [[noreturn]] void endWithBreak();

  // --- Checks --------------------------------------------------------------
  [[noreturn]] void illegalFunctionCall();
  void requireGraphics();
  // After drawing: a cell stays `printed` only while its pixels still show
  // its glyph exactly, so the front end never shows text over a stroke.
  void revalidatePrintedCells();

  ConsoleDevice& device_;
  std::optional<Font8x16> font_;
  ScreenMode mode_ = ScreenMode::kText;
  std::array<Cell, kColumns * kGraphicsRows> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  bool insertMode_ = false;
  int foreground_ = 7;
  int background_ = 0;
  bool blink_ = false;
  std::unique_ptr<GraphicsSurface> surface_;  // made when the graphics mode is first entered
  std::uint64_t generation_ = 1;
  std::uint64_t presented_ = 0;  // generation last handed to the device
  // False only while no cell can be `printed` (none was stored since a
  // check found none), so that drawing need not look at the cells.
  bool printedCellsMayExist_ = false;
};

}  // namespace quarlent
