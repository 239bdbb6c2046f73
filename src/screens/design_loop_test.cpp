#include "screens/design_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "console/headless_device.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "design/design_state.h"
#include "graphics/font.h"
#include "screens/design_session.h"
#include "screens/expected_screen_test.h"
#include "support/console_checks.h"

namespace quarlent {
namespace {

using testing::exitOf;
using testing_screen::ExpectedScreen;
using testing_screen::ScreenRecorder;
using testing_screen::screenMatches;

const TableLocation kTables{QUARLENT_TEST_DATA_DIR};

bool tablesInstalled() {
  return std::filesystem::exists(kTables.capacitorTable()) && std::filesystem::exists(kTables.resistorTable());
}

// Every number zero, every text empty: what the reset leaves.
void expectReset(const DesignState& state) {
  EXPECT_EQ(state.inputs.frequencyHz, 0.0f);
  EXPECT_EQ(state.inputs.loadOhms, 0.0f);
  EXPECT_EQ(state.inputs.polarity, 0.0f);
  EXPECT_EQ(state.inputs.transistorPart, "");
  for (const auto& [name, field] : kComponentFields) EXPECT_EQ(state.values.*field, 0.0f) << name;
}

struct DesignLoopTest : ::testing::Test {
  HeadlessDevice device;
  TextConsole console{device, Font8x16::fromBytes({})};
  ScreenRecorder recorder{device};
  DesignState state;
  DesignSession session{console, state, kTables};
};

TEST_F(DesignLoopTest, StartOverSkipsTheRestOfThePass) {
  device.type("s\r");
  runDesignPass(session);

  EXPECT_TRUE(state.aborted());
  EXPECT_EQ(device.pendingKeys(), 0u);
  // Nothing after the entry screen ran: no progress screen, no schematic.
  EXPECT_EQ(console.mode(), ScreenMode::kText);
  auto asked = recorder.waitingAt(8, 42);
  ASSERT_TRUE(asked);
  ExpectedScreen screen = ExpectedScreen::copyOf(*asked);
  screen.put(8, 42, "s", 15, 1);
  EXPECT_TRUE(screenMatches(testing_screen::LiveScreen{console}, screen));
  expectReset(state);
}

TEST_F(DesignLoopTest, ValuesNeverLeakIntoTheNextPass) {
  ASSERT_TRUE(tablesInstalled()) << "the standard-value tables are not built in " << kTables.directory();
  // A complete PNP design, "Y" for another one, then a start-over.
  device.type("1000\r\rp\r");
  device.type("y");
  runDesignPass(session);
  EXPECT_EQ(console.mode(), ScreenMode::kGraphics) << "the pass ended without the results panel";
  EXPECT_EQ(state.inputs.polarity, 1.0f);
  EXPECT_EQ(state.inputs.transistorPart, "2N5087");
  EXPECT_NE(state.values.cPhase, 0.0f);
  EXPECT_NE(state.values.re, 0.0f);

  device.type("s\r");
  runDesignPass(session);
  EXPECT_EQ(device.pendingKeys(), 0u);
  EXPECT_EQ(state.abortFlag, "TRUE");
  expectReset(state);
  // The second entry screen is as empty as the first.
  auto first = recorder.waitingAt(8, 42, 0);
  auto second = recorder.waitingAt(8, 42, 1);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(screenMatches(*second, ExpectedScreen::copyOf(*first)));
}

TEST_F(DesignLoopTest, RunsPassAfterPassUntilTheConsoleEndsTheProgram) {
  device.type("s\rstart\rS\rq\r");
  const std::optional<ProgramExit> exit = exitOf([&] { runDesignLoop(console, kTables); });
  ASSERT_TRUE(exit) << "the program did not end";

  EXPECT_EQ(exit->status, kExitNormal);
  EXPECT_EQ(device.pendingKeys(), 0u);
  EXPECT_EQ(recorder.countWaitingAt(8, 42), 4);
}

TEST_F(DesignLoopTest, ATableFaultEndsTheProgramThroughTheFatalReport) {
  const TableLocation missing{std::filesystem::path(QUARLENT_TEST_DATA_DIR) / "no-such-directory"};
  device.type("1000\r\r\r");
  const std::optional<ProgramExit> exit = exitOf([&] { runDesignLoop(console, missing); });
  ASSERT_TRUE(exit) << "the program did not end";

  EXPECT_EQ(exit->status, kExitFatal);
  // The screen gives the fixed message; the line for stderr names the file.
  EXPECT_EQ(exit->message, missing.capacitorTable().string() + ": Path not found");
  std::string screen;
  for (int row = 1; row <= console.rows(); ++row) {
    for (int column = 1; column <= TextConsole::kColumns; ++column) {
      screen += static_cast<char>(console.cell(row, column).ch);
    }
  }
  EXPECT_NE(screen.find("Path not found in module QUARLENT at address "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("no-such-directory"), std::string::npos) << screen;
  EXPECT_EQ(device.pendingKeys(), 0u);
}

TEST_F(DesignLoopTest, InteractiveRunShowsTheTitleThenTheEntryScreen) {
  device.type("\r");
  device.type("q\r");
  const std::optional<ProgramExit> exit = exitOf([&] { runInteractive(console, kTables); });
  ASSERT_TRUE(exit) << "the program did not end";

  EXPECT_EQ(exit->status, kExitNormal);
  EXPECT_EQ(device.pendingKeys(), 0u);
  ASSERT_TRUE(recorder.waitingAt(25, 55));
  auto asked = recorder.waitingAt(8, 42);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->at(8, 19).ch, 'F');
}

}  // namespace
}  // namespace quarlent
