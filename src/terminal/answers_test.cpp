#include "terminal/answers.h"

#include <gtest/gtest.h>

#include <string>

namespace quarlent {
namespace {

TEST(TerminalAnswers, WhatTheRepliesTell) {
  struct Case {
    const char* name;
    std::string received;
    TerminalAnswers expected;  // complete, synchronised output, 256 palette, direct colour, typed
  };
  const std::string attributes = "\x1b[?62;22c";
  const Case cases[] = {
      {"nothing yet", "", {false, false, false, false, ""}},
      {"only the attributes", attributes, {true, false, false, false, ""}},
      {"every answer, colons", "\x1b[?2026;2$y\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\" + attributes,
       {true, true, true, true, ""}},
      {"OSC ended by BEL, colour without the colour space", "\x1b]4;255;rgb:ee/ee/ee\a\x1bP1$r48:2:1:2:3m\x1b\\" + attributes,
       {true, false, true, true, ""}},
      {"colour with semicolons", "\x1bP1$r0;48;2;1;2;3m\x1b\\" + attributes, {true, false, false, true, ""}},
      {"mode set", "\x1b[?2026;1$y" + attributes, {true, true, false, false, ""}},
      {"mode not known", "\x1b[?2026;0$y" + attributes, {true, false, false, false, ""}},
      {"mode permanently reset", "\x1b[?2026;4$y" + attributes, {true, false, false, false, ""}},
      {"colour brought down to the palette", "\x1bP1$r0;48;5;16m\x1b\\" + attributes, {true, false, false, false, ""}},
      {"request refused", "\x1bP0$r\x1b\\" + attributes, {true, false, false, false, ""}},
      {"another palette colour", "\x1b]4;25;rgb:00/5f/af\x1b\\" + attributes, {true, false, false, false, ""}},
      {"keys typed ahead around them", "ab\x1b[?2026;2$yc\x1b[A" + attributes, {true, true, false, false, "abc\x1b[A"}},
      {"answers without the end", "\x1b[?2026;2$y\x1b[?62;2", {false, true, false, false, ""}},
      {"a lone Esc typed ahead", "\x1b", {false, false, false, false, "\x1b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readTerminalAnswers(c.received), c.expected);
  }
}

}  // namespace
}  // namespace quarlent
