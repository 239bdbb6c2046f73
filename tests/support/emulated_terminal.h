#pragma once
// A terminal for tests: a pseudo-terminal whose far end is an emulated
// screen (libvterm). What a program writes to the terminal's own end is
// read back into the screen, whose cells, colours, cursor and modes the
// test then inspects; what the test sends arrives as typing. The program
// may run in this process (a device on slave()) or in a child started on
// the terminal (PtySession).
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/palette.h"

namespace quarlent::testing {

class EmulatedTerminal {
 public:
  // Without `alternateScreen` the emulator ignores the switch to the
  // alternate screen, as GNU screen with altscreen off does.
  EmulatedTerminal(int rows, int columns, bool alternateScreen = true);
  virtual ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // The program's end of the terminal; -1 once closed here.
  int slave() const { return slave_; }
  void closeSlave();
  // From now on the emulator's replies to the program's queries (device
  // attributes and the like) go back to the program, as a real terminal's
  // would; until then a test types any answers itself.
  void answerQueries();

  // Typing: all of `bytes`, reading output meanwhile when the terminal's
  // input is full.
  void send(std::string_view bytes);
  // Reads what the program has written, waiting up to `wait` for the first
  // of it, into the screen; gives the bytes read.
  std::string pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // Reads output until `ready` holds on a whole screen (the program has
  // gone quiet for a moment) or `limit` passes; gives whether it held.
  bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool waitForText(int row, std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads output only until `ready` holds, with no wait for quiet after
  // it: for timing the moment a screen stands.
  bool readUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads output for a while without waiting for anything in particular.
  void settle(std::chrono::milliseconds length = std::chrono::milliseconds(200));
  // Everything the program has written so far.
  const std::string& output() const { return output_; }

  // The screen as the emulator shows it; rows and columns from 1.
  VTermScreenCell cell(int row, int column) const;
  char32_t glyph(int row, int column) const;
  std::string rowText(int row) const;     // UTF-8, trailing blanks kept
  std::string screenText() const;         // all rows, each ended by '\n'
  std::string screenWords() const;        // ASCII rows, blanks trimmed, joined by one blank
  Rgb rgb(VTermColor colour) const;
  Rgb foreground(int row, int column) const { return rgb(cell(row, column).fg); }
  Rgb background(int row, int column) const { return rgb(cell(row, column).bg); }
  bool blink(int row, int column) const { return cell(row, column).attrs.blink != 0; }
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Every terminal property the program has set, in order.
  struct Property {
    VTermProp prop;
    int value;
  };
  const std::vector<Property>& properties() const { return properties_; }

  // The window takes a new size: the emulator first (after what was
  // written for the old size), then the size the program asks for.
  void resize(int rows, int columns);
  // The pixels of one cell as the window size tells them from now on, in
  // its pixel fields (0 x 0, as at first: not told); a change of font.
  void setCellPixels(int width, int height);
  // The terminal goes away: its own end is closed.
  void hangUp();
  // The line settings of the terminal as they stand.
  termios terminalSettings() const;

 protected:
  // How long the program must stay silent before a screen counts as whole.
  static constexpr std::chrono::milliseconds kQuiet{60};
  int master() const { return master_; }

 private:
  static int onProperty(VTermProp prop, VTermValue* value, void* user);

  int rows_;
  int columns_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int master_ = -1;
  int slave_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::vector<Property> properties_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  std::string output_;
};

// The palette index whose colour is nearest to `rgb`.
int nearestPaletteIndex(Rgb rgb);

}  // namespace quarlent::testing
