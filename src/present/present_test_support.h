#pragma once
// What the presentation tests share: a headless console with the real
// 8 x 16 font, a design state and the session that joins them.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "design/design_session.h"
#include "design/design_state.h"
#include "services/font.h"
#include "services/headless_device.h"
#include "services/program_exit.h"
#include "services/text_console.h"

namespace quarlent::testing {

inline const Font8x16& realFont() {
  static const Font8x16 font = [] {
    std::string error;
    std::optional<Font8x16> loaded =
        Font8x16::load(std::filesystem::path(QUARLENT_TEST_DATA_DIR) / kFontFileName, &error);
    if (!loaded) throw std::runtime_error("the font of the graphics screen is missing: " + error);
    return *loaded;
  }();
  return font;
}

struct Screen {
  HeadlessDevice device;
  DesignState state;
  TextConsole console{device, realFont()};
  DesignSession session{console, state, TableLocation{}};
};

// The character codes of `length` cells from (row, column) on.
inline std::string cellText(const TextConsole& console, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(console.cell(row, c).ch);
  return text;
}

template <class F>
std::optional<ProgramExit> exitOf(F&& f) {
  try {
    f();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace quarlent::testing
