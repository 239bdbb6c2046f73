#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "graphics/code_page_437.h"

namespace quarlent::testing {

namespace {

void answerTerminal(const char* bytes, size_t length, void* user) {
  // Replies of the emulator (device attributes and the like) go back to the
  // program, as a real terminal's would.
  int fd = *static_cast<int*>(user);
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// The cell at `row`, `column` (from 1), and its colours as RGB.
VTermScreenCell cellAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

Rgb rgbOf(VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, int rows, int columns,
                       const std::map<std::string, std::string>& environment)
    : rows_(rows), columns_(columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, answerTerminal, &master_);
}

PtySession::~PtySession() {
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EAGAIN) {
      pump(std::chrono::milliseconds(10));
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtySession::pump(std::chrono::milliseconds wait) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool any = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    any = true;
    output_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
  }
  return any;
}

bool PtySession::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) {
      // One screen update of the program may reach us in several reads;
      // what the condition saw is only the whole state once the program
      // has gone quiet.
      while (std::chrono::steady_clock::now() < end && pump(kQuiet)) {
      }
      if (ready()) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    pump(std::chrono::milliseconds(20));
  }
}

bool PtySession::waitForText(int row, std::string_view text, std::chrono::milliseconds limit) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, limit);
}

void PtySession::settle(std::chrono::milliseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) pump(std::chrono::milliseconds(20));
}

char32_t PtySession::glyph(int row, int column) const {
  const VTermScreenCell cell = cellAt(screen_, row, column);
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

std::string PtySession::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) appendUtf8(text, glyph(row, c));
  return text;
}

std::string PtySession::screenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += rowText(r) + "\n";
  return text;
}

Rgb PtySession::foreground(int row, int column) const {
  return rgbOf(screen_, cellAt(screen_, row, column).fg);
}

Rgb PtySession::background(int row, int column) const {
  return rgbOf(screen_, cellAt(screen_, row, column).bg);
}

bool PtySession::blink(int row, int column) const {
  return cellAt(screen_, row, column).attrs.blink;
}

int PtySession::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

void PtySession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::signal(int number) { ::kill(pid_, number); }

std::optional<int> PtySession::waitExit(std::chrono::milliseconds limit) {
  if (status_) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      pump(std::chrono::milliseconds(0));
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    pump(std::chrono::milliseconds(20));
  }
}

termios PtySession::terminalSettings() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

int nearestPaletteIndex(Rgb rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = long(rgb.r) - kPalette[i].r, dg = long(rgb.g) - kPalette[i].g, db = long(rgb.b) - kPalette[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace quarlent::testing
