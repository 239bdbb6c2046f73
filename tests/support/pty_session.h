#pragma once
// The built program in a real pseudo-terminal, its output read back through
// a terminal emulator (libvterm), for end-to-end tests: type keys, wait for
// the screen to show something, read cells and colours, collect the exit.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

#include "graphics/palette.h"

struct VTerm;
struct VTermScreen;

namespace quarlent::testing {

class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, int rows, int columns,
             const std::map<std::string, std::string>& environment = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(std::string_view bytes);
  // Reads output until `ready` holds on a whole screen (the program has gone
  // quiet) or `limit` passes; gives whether it held.
  bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool waitForText(int row, std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads output for a while without waiting for anything in particular.
  void settle(std::chrono::milliseconds length = std::chrono::milliseconds(200));

  // The screen as the emulator shows it; rows and columns from 1.
  std::string rowText(int row) const;   // UTF-8, trailing blanks kept
  std::string screenText() const;       // all rows joined by '\n'
  char32_t glyph(int row, int column) const;
  Rgb foreground(int row, int column) const;
  Rgb background(int row, int column) const;
  bool blink(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  void resize(int rows, int columns);
  void signal(int number);
  // Waits for the program to end; its exit status, or 128 + signal.
  std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The line settings of the terminal as the program left them.
  termios terminalSettings() const;
  const std::string& output() const { return output_; }
  int pid() const { return pid_; }

 private:
  // Reads what the program has written within `wait`; true if anything came.
  bool pump(std::chrono::milliseconds wait);
  // How long the program must stay silent before a screen counts as whole.
  static constexpr std::chrono::milliseconds kQuiet{60};

  int master_ = -1;
  int pid_ = -1;
  int rows_;
  int columns_;
  std::optional<int> status_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
};

// The palette index whose colour is nearest to `rgb`.
int nearestPaletteIndex(Rgb rgb);

}  // namespace quarlent::testing
