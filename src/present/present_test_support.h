#pragma once
// What the presentation tests share: a headless console with the real
// 8 x 16 font, and a design state.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/headless_device.h"
#include "console/text_console.h"
#include "design/design_state.h"
#include "graphics/font.h"
#include "support/console_checks.h"

namespace quarlent::testing {

inline const Font8x16& realFont() { return Font8x16::builtIn(); }

struct Screen {
  HeadlessDevice device;
  DesignState state;
  TextConsole console{device, realFont()};
};

// A complete NPN design at 1 kHz into 10 kilohms.
inline DesignState typicalDesign() {
  DesignState state;
  state.inputs = {1000, 10000, 0, "2N5089"};
  ComponentValues& v = state.values;
  v.r1 = 100000;
  v.r2 = 22100;
  v.rPhase = 15400;
  v.re = 1000;
  v.res = 100;
  v.c1 = 4.7e-6f;
  v.c2 = 1e-6f;
  v.cPhase = 1e-8f;
  return state;
}

}  // namespace quarlent::testing
