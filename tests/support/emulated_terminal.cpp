/*
 * Holds both ends of a pseudo-terminal and has libvterm interpret what a program writes to it, so
 * that tests can type, wait and read the resulting screen. Output takes one path: pump() reads the
 * master end, feeds vterm and appends the raw bytes to output_. The waiting methods loop on
 * pump(), and the screen and cursor readers show only what has been pumped so far. Rows and
 * columns are 1-based here and 0-based in vterm.
 */
#include "support/emulated_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "graphics/code_page_437.h"

namespace quarlent::testing {

namespace {

void answerProgram(const char* bytes, size_t length, void* user) {
  const int fd = *static_cast<int*>(user);
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// The pixel fields cover the whole window: 80 columns of 8 pixels give 640. With the default cell
// size of 0 they stay 0, which means the pixel size is not known.
winsize sizeOf(int rows, int columns, int cellWidth = 0, int cellHeight = 0) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_xpixel = static_cast<unsigned short>(columns * cellWidth);
  size.ws_ypixel = static_cast<unsigned short>(rows * cellHeight);
  return size;
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns, bool alternateScreen) : rows_(rows), columns_(columns) {
  winsize size = sizeOf(rows, columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // A program started from here must not inherit the master, or its copy would keep the line open
  // after hangUp().
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // pump() reads until nothing is left, so a read on an empty line has to fail instead of
  // blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &EmulatedTerminal::onProperty;
  // Registered before the reset below, so that the properties the reset sets reach onProperty()
  // too.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, alternateScreen ? 1 : 0);
  vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
  if (master_ >= 0) ::close(master_);
  closeSlave();
  vterm_free(vt_);
}

void EmulatedTerminal::closeSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

// vterm gets the address of master_, not its value, so answers written after hangUp() meet -1 and
// are dropped. Until this is called, the program's queries get no reply.
void EmulatedTerminal::answerQueries() { vterm_output_set_callback(vt_, answerProgram, &master_); }

int EmulatedTerminal::onProperty(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<EmulatedTerminal*>(user);
  // The value is a union: the cursor shape arrives as a number, the on/off properties as a
  // boolean.
  const int v = prop == VTERM_PROP_CURSORSHAPE ? value->number : value->boolean;
  self->properties_.push_back(Property{prop, v});
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
  return 1;
}

// ============================================================================
// Typing and reading
// ============================================================================

void EmulatedTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // The line is full, perhaps because the program is itself blocked on output nobody has read.
    // Reading that output lets it get back to its input.
    if (n < 0 && errno == EAGAIN) {
      pump(std::chrono::milliseconds(10));
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Waits up to `wait` for the first bytes, then takes all that is there. An empty result means that
// nothing came in time or that the line has ended.
std::string EmulatedTerminal::pump(std::chrono::milliseconds wait) {
  std::string got;
  if (master_ < 0) {
    std::this_thread::sleep_for(wait);  // hung up: nothing will come
    return got;
  }
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return got;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
  }
  output_ += got;
  return got;
}

bool EmulatedTerminal::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) {
      // One screen update of the program may reach us in several reads;
      // what the condition saw is only the whole state once the program
      // has gone quiet.
      while (std::chrono::steady_clock::now() < end && !pump(kQuiet).empty()) {
      }
      // Asked again because the output read meanwhile may have undone the condition; if so, the
      // wait goes on until the limit.
      if (ready()) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    pump(std::chrono::milliseconds(20));
  }
}

bool EmulatedTerminal::waitForText(int row, std::string_view text, std::chrono::milliseconds limit) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, limit);
}

// Unlike waitUntil(), returns as soon as the condition holds, without waiting for quiet, so it can
// catch a state that soon passes.
bool EmulatedTerminal::readUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pump(std::chrono::milliseconds(20));
  }
  return true;
}

// Reads for the full length even when the program falls silent early.
void EmulatedTerminal::settle(std::chrono::milliseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) pump(std::chrono::milliseconds(20));
}

// ============================================================================
// The screen
// ============================================================================

VTermScreenCell EmulatedTerminal::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  return c;
}

char32_t EmulatedTerminal::glyph(int row, int column) const {
  const VTermScreenCell c = cell(row, column);
  // vterm marks a cell that holds no character with 0; it reads as a blank, so rows keep their
  // full width.
  return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

// The text is UTF-8, so after a non-ASCII character a byte offset no longer equals a column.
std::string EmulatedTerminal::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) appendUtf8(text, glyph(row, column));
  return text;
}

std::string EmulatedTerminal::screenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += rowText(row) + "\n";
  return text;
}

// Trims each row, skips blank ones and joins the rest with one space, so a phrase wrapped over two
// rows can be found whole: "  Hit any" above "key  " gives "Hit any key". Characters outside ASCII
// become '?', one byte per cell.
std::string EmulatedTerminal::screenWords() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    std::string line;
    for (int column = 1; column <= columns_; ++column) {
      const char32_t ch = glyph(row, column);
      line += ch < 128 ? static_cast<char>(ch) : '?';
    }
    const std::size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) continue;
    const std::size_t start = line.find_first_not_of(' ');
    if (!text.empty()) text += ' ';
    text += line.substr(start, end - start + 1);
  }
  return text;
}

// Taken by value because vterm converts the colour in place.
Rgb EmulatedTerminal::rgb(VTermColor colour) const {
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

int EmulatedTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int EmulatedTerminal::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// ============================================================================
// The window and the line
// ============================================================================

void EmulatedTerminal::resize(int rows, int columns) {
  // Output already waiting was drawn for the old size, so vterm interprets it before its grid
  // changes.
  pump();
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size = sizeOf(rows, columns, cellWidth_, cellHeight_);
  // The kernel signals the new size to the program (SIGWINCH); vterm already has it, so the redraw
  // lands on the right grid.
  ioctl(master_, TIOCSWINSZ, &size);
}

void EmulatedTerminal::setCellPixels(int width, int height) {
  cellWidth_ = width;
  cellHeight_ = height;
  winsize size = sizeOf(rows_, columns_, cellWidth_, cellHeight_);
  ioctl(master_, TIOCSWINSZ, &size);
}

void EmulatedTerminal::hangUp() {
  if (master_ >= 0) ::close(master_);
  // From here on pump() only sleeps and send() gives up, while the last screen and output_ stay
  // readable.
  master_ = -1;
}

termios EmulatedTerminal::terminalSettings() const {
  termios t{};
  // Once closeSlave() has run, the master is asked instead; on Linux it reports the settings of
  // the slave's side.
  tcgetattr(slave_ >= 0 ? slave_ : master_, &t);
  return t;
}

int nearestPaletteIndex(Rgb rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = long(rgb.r) - kPalette[i].r, dg = long(rgb.g) - kPalette[i].g, db = long(rgb.b) - kPalette[i].b;
    const long distance = dr * dr + dg * dg + db * db;
    // A negative distance means no candidate yet. The strict comparison gives a tie to the lower
    // index. Differences of 10, 0 and 5 make a distance of 125.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace quarlent::testing
