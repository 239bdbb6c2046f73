#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "console/headless_device.h"
#include "console/text_console.h"
#include "screens/expected_screen_test.h"

namespace quarlent {
namespace {

using testing_screen::ExpectedScreen;
using testing_screen::LiveScreen;
using testing_screen::ScreenRecorder;
using testing_screen::screenMatches;

constexpr int kBlue = 1, kCyan = 3, kWhite = 15, kYellow = 14, kBlack = 0;

// The title screen while it waits for its line, from the table of what the
// user sees: everything drawn one row above where it was drawn, because the
// prompt's line end on row 25 scrolled rows 1 to 24.
ExpectedScreen finishedTitleScreen() {
  ExpectedScreen screen(kBlue, kCyan);
  screen.blanks(1, 1, 80, kWhite, kBlue).put(1, 26, "TALMERIC", kWhite, kBlue);

  auto box = [&](int top, int bottom) {
    screen.fill(top, 20, 1, 201, kYellow, kBlue).fill(top, 21, 41, 205, kYellow, kBlue).fill(top, 62, 1, 187, kYellow, kBlue);
    for (int row = top + 1; row < bottom; ++row) {
      screen.fill(row, 20, 1, 186, kYellow, kBlue).fill(row, 62, 1, 186, kYellow, kBlue);
    }
    screen.fill(bottom, 20, 1, 200, kYellow, kBlue).fill(bottom, 21, 41, 205, kYellow, kBlue).fill(bottom, 62, 1, 188, kYellow, kBlue);
    // Shadow: one row down, two columns right.
    for (int row = top + 1; row <= bottom; ++row) screen.blanks(row, 63, 2, kBlack, kBlack);
    screen.blanks(bottom + 1, 22, 43, kBlack, kBlack);
  };
  box(4, 7);
  box(10, 21);

  screen.put(5, 21, "    TRANSISTOR PHASE SHIFT OSCILLATOR    ", kWhite, kBlue);
  screen.put(6, 21, "   DESIGN CALCULATOR  0.1 Hz TO 10 MHz   ", kWhite, kBlue);
  const char* description[] = {
      "       This program computes the values  ", " of the components required to build a   ",
      " phase shift oscillator with a transistor", " as the active device.  This design      ",
      " produces a circuit with a fixed output  ", " of 1 volt(rms), uses a single 12 volt   ",
      " supply rail, and can be designed for up ", " to 10 mhz. Due to the sensitivity of    ",
      " the phase shift network all resistors   ", " are 1% tolorence.                       ",
  };
  for (int i = 0; i < 10; ++i) screen.put(11 + i, 21, description[i], kWhite, kBlue);

  screen.blanks(24, 1, 80, kWhite, kBlue);
  screen.blanks(25, 1, 80, kWhite, kBlue).put(25, 29, "Press <ENTER> to continue.", kWhite, kBlue);
  return screen;
}

// Rows 1 to 24 moved up `times` rows, the freed rows white on blue; row 25
// stays.
ExpectedScreen scrolledUp(ExpectedScreen screen, int times) {
  for (int n = 0; n < times; ++n) {
    for (int row = 1; row < 24; ++row)
      for (int column = 1; column <= 80; ++column) screen.at(row, column) = screen.at(row + 1, column);
    screen.blanks(24, 1, 80, kWhite, kBlue);
  }
  return screen;
}

struct TitleScreenTest : ::testing::Test {
  HeadlessDevice device;
  TextConsole console{device};
  ScreenRecorder recorder{device};
};

TEST_F(TitleScreenTest, WaitsOnTheFinishedScreenWithTheCursorBehindThePrompt) {
  device.type("\r");
  startUp(console);

  auto waiting = recorder.waitingAt(25, 55);
  ASSERT_TRUE(waiting) << "the title screen never waited for a line at (25, 55)";
  EXPECT_TRUE(screenMatches(*waiting, finishedTitleScreen()));
  EXPECT_EQ(recorder.countWaitingAt(25, 55), 1);
}

TEST_F(TitleScreenTest, EnterAloneEndsTheTitleScreenInWhiteOnBlue) {
  device.type("\r");
  startUp(console);

  EXPECT_EQ(device.pendingKeys(), 0u);
  EXPECT_EQ(console.foreground(), kWhite);
  EXPECT_EQ(console.background(), kBlue);
  // Enter's line end on the last row scrolls rows 1 to 24 once more; the
  // prompt line stays.
  EXPECT_TRUE(screenMatches(LiveScreen{console}, scrolledUp(finishedTitleScreen(), 1)));
}

TEST_F(TitleScreenTest, AcceptsAnyLineAndEchoesItBehindThePrompt) {
  device.type("go on\r");
  startUp(console);

  EXPECT_EQ(device.pendingKeys(), 0u);
  auto typed = recorder.waitingAt(25, 60);
  ASSERT_TRUE(typed);
  ExpectedScreen screen = finishedTitleScreen();
  screen.put(25, 55, "go on", kWhite, kBlue);
  EXPECT_TRUE(screenMatches(*typed, screen));
}

TEST_F(TitleScreenTest, ARefusedLineIsReadAgainBelowRedoFromStart) {
  device.type("1,000\r");
  device.type("\r");
  startUp(console);

  EXPECT_EQ(device.pendingKeys(), 0u);
  // Enter's line end scrolls rows 1 to 24, the message goes on row 24 and
  // its own line end scrolls once more; the second reading starts at
  // (24, 1).
  auto again = recorder.waitingAt(24, 1);
  ASSERT_TRUE(again);
  ExpectedScreen screen = finishedTitleScreen();
  screen.put(25, 55, "1,000", kWhite, kBlue);
  screen = scrolledUp(screen, 1);
  screen.put(24, 1, "Redo from start", kWhite, kBlue);
  EXPECT_TRUE(screenMatches(*again, scrolledUp(screen, 1)));
}

}  // namespace
}  // namespace quarlent
