// readLine on any stream of keys, from any place on the screen and after
// any prompt, in both display modes: it never crashes, every item it gives
// holds at most 255 characters, the cursor stays on the grid and stands in
// column 1 after each line, and the only ways out are Ctrl+C (status 0)
// and the end of the keys (input closed, status 1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/headless_device.h"
#include "console/key.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "graphics/font.h"
#include "key_script.h"

namespace {

using namespace quarlent;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "readLine: %s %s\n", what, detail.c_str());
  std::abort();
}

const Font8x16& font() { return Font8x16::builtIn(); }

void checkCursor(const TextConsole& console) {
  if (console.cursorRow() < 1 || console.cursorRow() > console.rows() || console.cursorColumn() < 1 ||
      console.cursorColumn() > TextConsole::kColumns + 1) {
    fail("cursor off the grid", std::to_string(console.cursorRow()) + "," + std::to_string(console.cursorColumn()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Four bytes of set-up: the mode, the cursor's place, the prompt's length.
  const bool graphics = data[0] & 1;
  fuzzing::RecordingDevice device(/*interactive=*/(data[0] & 2) != 0);
  TextConsole console(device, font());
  if (graphics) {
    console.setScreenMode(ScreenMode::kGraphics);
    console.setForeground(1 + data[0] % 15);
  } else {
    console.setColors(data[0] % 32, data[1] % 16);
  }
  console.moveCursor(1 + data[1] % console.rows(), 1 + data[2] % TextConsole::kColumns);
  // The prompt: printable characters, up to 300 of them, so that it can
  // wrap and scroll before the first key.
  const std::string prompt(data[3] % 4 == 0 ? 0 : data[3] * 300 / 255, static_cast<char>('!' + data[3] % 90));
  fuzzing::queueKeys(device, data + 4, size - 4);

  device.onPresent = [](const TextConsole& shown) { checkCursor(shown); };
  try {
    for (;;) {
      const std::string item = console.readLine(prompt);
      if (item.size() > static_cast<std::size_t>(TextConsole::kMaxLineLength)) {
        fail("item longer than 255 characters:", std::to_string(item.size()));
      }
      checkCursor(console);
      if (console.cursorColumn() != 1) fail("cursor not at column 1 after a line");
      if (console.cursorVisible()) fail("cursor left showing after a line");
    }
  } catch (const ProgramExit& exit) {
    if (exit.status == kExitNormal) {
      // Only Ctrl+C ends a reading normally; on the user's own terminal the
      // report after it waits for one more key.
      const Key ctrlC = Key::character(keycode::kCtrlC);
      if (!(device.last() == ctrlC || (device.isInteractive() && device.previous() == ctrlC))) {
        fail("status 0 without Ctrl+C");
      }
    } else if (exit.status == 1) {
      if (device.pendingKeys() != 0) fail("input closed with keys left");
    } else {
      fail("ended with status", std::to_string(exit.status) + " " + exit.message);
    }
  }
  return 0;
}
