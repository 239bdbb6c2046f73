// The whole interactive program, headless, on any stream of keys, with the
// real tables and font: start-up, the title screen and design passes for
// as long as the keys last. It may end only as the user can end it:
// status 0 by a "Q" answer, an "N" on the results panel or Ctrl+C during a
// line input, and status 1 once the keys have run out (input closed). The
// fatal report (status 255) never comes with valid tables, and nothing but
// ProgramExit leaves the program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "console/key.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "design/standard_value_table.h"
#include "graphics/font.h"
#include "key_script.h"
#include "screens/design_loop.h"

namespace {

using namespace quarlent;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "program: %s %s\n", what, detail.c_str());
  std::abort();
}

const Font8x16& font() { return Font8x16::builtIn(); }

void checkScreen(const TextConsole& console) {
  if (console.cursorRow() < 1 || console.cursorRow() > console.rows() || console.cursorColumn() < 1 ||
      console.cursorColumn() > TextConsole::kColumns + 1) {
    fail("cursor off the grid");
  }
}

bool isKey(Key key, char c) { return key == Key::character(static_cast<std::uint8_t>(c)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::RecordingDevice device;
  fuzzing::queueKeys(device, data, size);
  device.onPresent = checkScreen;
  TextConsole console(device, font());
  const TableLocation tables{QUARLENT_FUZZ_DATA_DIR};
  try {
    runInteractive(console, tables);
  } catch (const ProgramExit& exit) {
    const Key last = device.last();
    switch (exit.status) {
      case kExitNormal:
        // Enter after a "Q" answer, "N" on the results panel, Ctrl+C.
        if (!(isKey(last, '\r') || isKey(last, 'N') || isKey(last, 'n') || isKey(last, '\x03'))) {
          fail("status 0 after a key that cannot end the program:", last.text());
        }
        if (console.mode() != ScreenMode::kText) fail("ended with the graphics screen showing");
        break;
      case 1:
        if (device.pendingKeys() != 0) fail("input closed with keys left");
        if (exit.message != "quarlent: input closed") fail("closed input with the message", exit.message);
        break;
      default:
        fail("ended with status", std::to_string(exit.status) + ": " + exit.message);
    }
    return 0;
  } catch (const std::exception& fault) {
    fail("an exception left the program:", fault.what());
  }
  fail("runInteractive returned");
}
