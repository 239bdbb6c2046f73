// The terminal device on a pseudo-terminal, its output read back through a
// terminal emulator (libvterm): what the user would see, the keys the
// device makes of the terminal's byte sequences, and the terminal as the
// device leaves it.
#include "terminal/device.h"

#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "console/text_console.h"
#include "graphics/palette.h"
#include "support/emulated_terminal.h"
#include "support/temp_path.h"
#include "terminal/frame.h"
#include "terminal/layout.h"

namespace quarlent {
namespace {

using std::chrono::milliseconds;

// ============================================================================
// A terminal: a pseudo-terminal whose far end is an emulated screen
// ============================================================================

// The emulated terminal with the device under test on its far end.
struct EmulatedTerminal : testing::EmulatedTerminal {
  using testing::EmulatedTerminal::EmulatedTerminal;

  // The terminal's answers are awaited only for `answerWait`: this one
  // answers nothing unless the answers are typed ahead.
  TerminalOptions options(const char* type = "xterm-256color", const char* graphics = "cells",
                          milliseconds answerWait = milliseconds(0)) const {
    TerminalOptions options{graphics, slave(), slave(), type};
    options.detectionTimeout = answerWait;
    return options;
  }

  // The window changes size as the user drags it; the signal comes to
  // this process, which is not in the terminal's session.
  void resize(int rows, int columns) {
    testing::EmulatedTerminal::resize(rows, columns);
    std::raise(SIGWINCH);
  }

  // The font changes: the same rows and columns, cells of another size.
  void changeFont(int width, int height) {
    pump();
    setCellPixels(width, height);
    std::raise(SIGWINCH);
  }
};

using testing::nearestPaletteIndex;

// Every cell of the frame at the emulated screen's top left, as the user
// sees it: glyph, colours and blink. On a 256-colour terminal a colour is
// judged by its look (the nearest screen colour); with fewer colours by the
// ANSI colour number and bold, whose look the terminal's theme decides.
void expectShows(const EmulatedTerminal& terminal, const TerminalFrame& frame,
                 ColorDepth depth = ColorDepth::k256) {
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column <= frame.columns; ++column) {
      const FrameCell& want = frame.at(row, column);
      const VTermScreenCell got = terminal.cell(row, column);
      SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(column));
      const TerminalColor colour = terminalColorFor(want.fg, want.bg, depth);
      // A glyph in the colour of its background shows as nothing at all.
      const bool visible = colour.fg != colour.bg || colour.bold;
      if (depth == ColorDepth::k256) {
        ASSERT_EQ(nearestPaletteIndex(terminal.rgb(got.bg)), want.bg);
        if (visible) {
          ASSERT_EQ(nearestPaletteIndex(terminal.rgb(got.fg)), want.fg);
        }
      } else {
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.bg));
        ASSERT_EQ(got.bg.indexed.idx, colour.bg);
        if (visible) {
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg));
          ASSERT_EQ(got.fg.indexed.idx, colour.fg);
          ASSERT_EQ(got.attrs.bold != 0, colour.bold);
        }
      }
      if (visible) {
        ASSERT_EQ(terminal.glyph(row, column), want.glyph);
      }
      ASSERT_EQ(got.attrs.blink != 0, want.blink && visible);
    }
  }
}

// A console in the colours of an entry screen, with box characters, the
// ohm sign and a blinking word.
void drawSampleScreen(TextConsole& console) {
  console.setColors(1, 3);
  console.clearScreen();
  console.moveCursor(2, 5);
  console.printText(TextConsole::repeatChar(1, 201) + TextConsole::repeatChar(30, 205) + TextConsole::repeatChar(1, 187));
  console.setColors(14, 1);
  console.moveCursor(3, 5);
  console.printText("Load " + TextConsole::repeatChar(1, 234) + " ", false);
  console.setColors(28, 4);
  console.printText("Redo from start");
  console.setColors(15, 1);
  console.moveCursor(25, 1);
  console.printText("Frequency (Hz) ? ", false);
}

Font8x16 blankFont() { return Font8x16::fromBytes({}); }

// ============================================================================
// Keys
// ============================================================================

TEST(TerminalDeviceKeys, TerminalSequencesBecomePcKeys) {
  struct Case {
    const char* name;
    const char* bytes;  // as xterm sends them with the keypad in application mode
    Key key;
  };
  const Case cases[] = {
      {"Up", "\x1bOA", Key::extended(72)},          {"Down", "\x1bOB", Key::extended(80)},
      {"Right", "\x1bOC", Key::extended(77)},       {"Left", "\x1bOD", Key::extended(75)},
      {"Home", "\x1bOH", Key::extended(71)},        {"End", "\x1bOF", Key::extended(79)},
      {"PgUp", "\x1b[5~", Key::extended(73)},       {"PgDn", "\x1b[6~", Key::extended(81)},
      {"Ins", "\x1b[2~", Key::extended(82)},        {"Del", "\x1b[3~", Key::extended(83)},
      {"F1", "\x1bOP", Key::extended(59)},          {"F4", "\x1bOS", Key::extended(62)},
      {"F5", "\x1b[15~", Key::extended(63)},        {"F10", "\x1b[21~", Key::extended(68)},
      {"F11", "\x1b[23~", Key::extended(133)},      {"F12", "\x1b[24~", Key::extended(134)},
      {"Shift+Tab", "\x1b[Z", Key::extended(15)},   {"Ctrl+Left", "\x1b[1;5D", Key::extended(115)},
      {"Ctrl+Right", "\x1b[1;5C", Key::extended(116)}, {"Ctrl+End", "\x1b[1;5F", Key::extended(117)},
      {"Ctrl+Home", "\x1b[1;5H", Key::extended(119)}, {"Ctrl+PgUp", "\x1b[5;5~", Key::extended(132)},
      {"Ctrl+PgDn", "\x1b[6;5~", Key::extended(118)}, {"Enter", "\r", Key::character(13)},
      {"Enter as LF", "\n", Key::character(13)},    {"Backspace", "\x7f", Key::character(8)},
      {"Ctrl+H", "\x08", Key::character(8)},        {"Tab", "\t", Key::character(9)},
      {"Ctrl+C", "\x03", Key::character(3)},        {"Ctrl+S", "\x13", Key::character(19)},
      {"Ctrl+Z", "\x1a", Key::character(26)},       {"Esc alone", "\x1b", Key::character(27)},
      {"Alt+X", "\x1bx", Key::extended(45)},        {"letter", "q", Key::character('q')},
      {"e acute", "\xc3\xa9", Key::character(130)}, {"Omega", "\xce\xa9", Key::character(234)},
      {"box corner", "\xe2\x95\x94", Key::character(201)},
  };
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.send(c.bytes);
    const KeyRead read = device.readKey(milliseconds(5000));
    ASSERT_EQ(read.status, KeyRead::Status::kKey);
    EXPECT_EQ(read.key, c.key);
    EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout) << "nothing left over";
  }
}

TEST(TerminalDeviceKeys, SequencesBesidesThoseOfTheTerminfoEntry) {
  // "screen" knows Up only as SS3 A, Home as CSI 1 ~, and no Ctrl keys.
  struct Case {
    const char* name;
    const char* bytes;
    Key key;
  };
  const Case cases[] = {
      {"Up, keypad in normal mode", "\x1b[A", Key::extended(72)},
      {"Up, keypad in application mode", "\x1bOA", Key::extended(72)},
      {"Home, xterm", "\x1b[H", Key::extended(71)},
      {"Home, vt220", "\x1b[1~", Key::extended(71)},
      {"End, rxvt", "\x1b[8~", Key::extended(79)},
      {"F1, vt220", "\x1b[11~", Key::extended(59)},
      {"Ctrl+Left", "\x1b[1;5D", Key::extended(115)},
      {"Ctrl+End", "\x1b[1;5F", Key::extended(117)},
      {"Ctrl+PgDn", "\x1b[6;5~", Key::extended(118)},
  };
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options("screen"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.send(c.bytes);
    const KeyRead read = device.readKey(milliseconds(5000));
    ASSERT_EQ(read.status, KeyRead::Status::kKey);
    EXPECT_EQ(read.key, c.key);
    EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout) << "nothing left over";
  }
}

TEST(TerminalDeviceKeys, KeysTypedAheadComeOneByOne) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.send("a\x1b[Ab\x1b" "c\r");
  const Key expected[] = {Key::character('a'), Key::extended(72), Key::character('b'),
                          Key::extended(46) /* Alt+C */, Key::character(13)};
  for (const Key& key : expected) {
    const KeyRead read = device.readKey(std::nullopt);
    ASSERT_EQ(read.status, KeyRead::Status::kKey);
    EXPECT_EQ(read.key, key);
  }
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
}

TEST(TerminalDeviceKeys, EscFollowedByAKeyWithoutAltCodeGivesBoth) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.send("\x1b!");
  EXPECT_EQ(device.readKey(std::nullopt).key, Key::character(27));
  EXPECT_EQ(device.readKey(std::nullopt).key, Key::character('!'));
}

// Control sequences that are no key (late answers of the terminal, reports
// another program left switched on, keys of other keyboard protocols) are
// no typing; bytes that only begin like one are the keys they always were.
TEST(TerminalDeviceKeys, ControlSequencesThatAreNoKeyAreDroppedWhole) {
  const struct {
    const char* name;
    std::string bytes;  // followed by "a"
    std::vector<Key> before;
  } cases[] = {
      {"device attributes", "\x1b[?62;4c", {}},
      {"kitty graphics", "\x1b_Gi=31;OK\x1b\\", {}},
      {"both, one after the other", "\x1b_Gi=31;OK\x1b\\\x1b[?1;2c", {}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"mouse press and release, SGR form", "\x1b[<0;10;10M\x1b[<0;10;10m", {}},
      {"mouse press, X10 form", "\x1b[M *+", {}},
      {"cursor report", "\x1b[12;40R", {}},
      {"kitty key", "\x1b[97;5u", {}},
      {"bracketed paste around text", "\x1b[200~7\x1b[201~", {Key::character('7')}},
      {"F20, vt220", "\x1b[34~", {}},
      {"unknown SS3", "\x1bOx", {}},
      {"OSC colour reply, BEL", "\x1b]11;rgb:0000/0000/0000\a", {}},
      {"OSC colour reply, ST", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", {}},
      {"DCS status reply", "\x1bP1$r0m\x1b\\", {}},
      {"Esc, then a report", "\x1b\x1b[I", {Key::character(27)}},
      {"a key, then a report", "\x1b[A\x1b[I", {Key::extended(72)}},
      {"Esc [ then no sequence", std::string("\x1b[1\xc3\xa9"),
       {Key::character(27), Key::character('['), Key::character('1'), Key::character(130)}},
      {"Esc _ then text", "\x1b_G", {Key::character(27), Key::character('_'), Key::character('G')}},
  };
  // xterm's entry names "Esc [ <" as the mouse key, screen's "Esc [ M".
  for (const char* type : {"xterm-256color", "screen"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(type) + ": " + c.name);
      EmulatedTerminal terminal(25, 80);
      TerminalDevice device(terminal.options(type));
      terminal.send(c.bytes + "a");
      for (const Key& key : c.before) {
        const KeyRead read = device.readKey(milliseconds(5000));
        ASSERT_EQ(read.status, KeyRead::Status::kKey);
        EXPECT_EQ(read.key, key);
      }
      const KeyRead read = device.readKey(milliseconds(5000));
      ASSERT_EQ(read.status, KeyRead::Status::kKey);
      EXPECT_EQ(read.key, Key::character('a'));
      EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
    }
  }
}

// Keys typed fast after Esc and a letter that begins a string sequence are
// held only until it is clear that no sequence comes, then every one of
// them arrives, however many there are.
TEST(TerminalDeviceKeys, TypingThatOnlyBeganLikeASequenceLosesNoKey) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  const std::string typed(300, 'x');
  terminal.send("\x1b_" + typed + "\r");
  std::vector<Key> expected{Key::character(27), Key::character('_')};
  expected.insert(expected.end(), typed.size(), Key::character('x'));
  expected.push_back(Key::character(13));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const KeyRead read = device.readKey(milliseconds(5000));
    ASSERT_EQ(read.status, KeyRead::Status::kKey);
    ASSERT_EQ(read.key, expected[i]);
  }
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
}

// Esc with a letter that may begin a sequence is Alt with the letter when
// nothing follows it.
TEST(TerminalDeviceKeys, AltWithALetterThatMayBeginASequence) {
  for (const auto& [bytes, key] : {std::pair{"\x1bO", Key::extended(24)}, std::pair{"\x1bP", Key::extended(25)},
                                   std::pair{"\x1bX", Key::extended(45)}}) {
    SCOPED_TRACE(bytes);
    EmulatedTerminal terminal(25, 80);
    TerminalDevice device(terminal.options());
    terminal.send(bytes);
    const KeyRead read = device.readKey(milliseconds(5000));
    ASSERT_EQ(read.status, KeyRead::Status::kKey);
    EXPECT_EQ(read.key, key);
    EXPECT_EQ(device.readKey(milliseconds(100)).status, KeyRead::Status::kTimeout);
  }
}

TEST(TerminalDeviceKeys, CharacterOutsideCodePage437RingsTheBellAndIsDropped) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.pump();
  terminal.send("\xe2\x82\xac" "x");  // the euro sign, then x
  const KeyRead read = device.readKey(std::nullopt);
  EXPECT_EQ(read.key, Key::character('x'));
  EXPECT_NE(terminal.pump().find('\a'), std::string::npos);
}

TEST(TerminalDeviceKeys, BytesThatAreNoUtf8CostOnlyThemselves) {
  struct Case {
    const char* name;
    const char* bytes;  // followed by "a"
    std::vector<Key> before;  // keys that come before the "a"
    bool bell;
  };
  const Case cases[] = {
      {"8-bit text is taken as Latin-1", "\xff", {Key::character(152)}, false},  // y diaeresis
      {"lead byte without its continuation", "\xc3", {}, true},
      {"C1 control alone", "\xc2\x85", {}, false},
      {"continuation byte alone", "\xa9", {}, true},  // Latin-1 copyright sign: not in code page 437
      {"overlong encoding", "\xc0\xaf", {}, true},
      {"surrogate", "\xed\xa0\x80", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedTerminal terminal(25, 80);
    TerminalDevice device(terminal.options());
    terminal.pump();
    terminal.send(c.bytes);
    terminal.send("a");
    std::vector<Key> expected = c.before;
    expected.push_back(Key::character('a'));
    for (const Key& key : expected) {
      const KeyRead read = device.readKey(milliseconds(5000));
      ASSERT_EQ(read.status, KeyRead::Status::kKey);
      EXPECT_EQ(read.key, key);
    }
    EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
    EXPECT_EQ(terminal.pump().find('\a') != std::string::npos, c.bell);
  }
}

TEST(TerminalDeviceKeys, DiscardDropsTypeAhead) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.send("abc");
  ASSERT_EQ(device.readKey(std::nullopt).key, Key::character('a'));
  device.discardTypeAhead();
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
}

TEST(TerminalDeviceKeys, TimeoutWhenNothingIsTyped) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
  EXPECT_EQ(device.readKey(milliseconds(20)).status, KeyRead::Status::kTimeout);
}

// ============================================================================
// The screen
// ============================================================================

TEST(TerminalDeviceScreen, ShowsEveryCellWithItsGlyphAndColours) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device);
  drawSampleScreen(console);
  device.present(console);
  terminal.pump();
  expectShows(terminal, frameOf(console, GraphicsProtocol::kCells));
  EXPECT_EQ(terminal.glyph(2, 5), U'╔');
  EXPECT_EQ(terminal.glyph(3, 10), U'Ω');
  EXPECT_TRUE(terminal.cell(3, 12).attrs.blink);
}

TEST(TerminalDeviceScreen, UsesTheFixedColoursOfA256ColourPalette) {
  // Colours 0..15 follow the user's theme; the screens must not.
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  ASSERT_EQ(device.colorDepth(), ColorDepth::k256);
  TextConsole console(device);
  drawSampleScreen(console);
  device.present(console);
  terminal.pump();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const VTermScreenCell cell = terminal.cell(row, column);
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
      ASSERT_GE(cell.fg.indexed.idx, 16);
      ASSERT_GE(cell.bg.indexed.idx, 16);
    }
  }
  EXPECT_EQ(terminal.cell(1, 1).bg.indexed.idx, 37) << "screen cyan";
  EXPECT_EQ(terminal.cell(1, 1).fg.indexed.idx, 19) << "screen blue";
}

// How many colours the screens use: the terminfo entry's, or more where
// the terminal says it shows them; the palette exactly with direct colour.
TEST(TerminalDeviceScreen, ColoursTheTerminalSaysItShows) {
  struct Case {
    const char* name;
    const char* type;
    std::string answers;     // typed ahead, before the device attributes
    const char* colourTerm;  // COLORTERM; null: unset
    ColorDepth depth;
  };
  const Case cases[] = {
      {"8-colour entry, no answers", "xterm", "", nullptr, ColorDepth::k8},
      {"256-colour entry, no answers", "xterm-256color", "", nullptr, ColorDepth::k256},
      {"8-colour entry, palette colour 255 answered", "xterm", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", nullptr,
       ColorDepth::k256},
      {"8-colour entry, a colour in red, green, blue kept", "xterm", "\x1bP1$r0;48:2::1:2:3m\x1b\\", nullptr,
       ColorDepth::kDirect},
      {"256-colour entry, COLORTERM=truecolor", "xterm-256color", "", "truecolor", ColorDepth::k256},
      {"8-colour entry, COLORTERM=24bit", "xterm", "", "24bit", ColorDepth::k256},
      {"multiplexer: COLORTERM is the outer terminal's", "screen", "", "truecolor", ColorDepth::k8},
      {"COLORTERM without red, green, blue", "xterm", "", "yes", ColorDepth::k8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.colourTerm != nullptr) setenv("COLORTERM", c.colourTerm, 1);
    EmulatedTerminal terminal(25, 80);
    terminal.send(c.answers + "\x1b[?62;22c");
    TerminalDevice device(terminal.options(c.type, "cells", milliseconds(2000)));
    unsetenv("COLORTERM");
    ASSERT_EQ(device.colorDepth(), c.depth);
    TextConsole console(device);
    drawSampleScreen(console);
    device.present(console);
    const std::string sent = terminal.pump();
    if (c.depth != ColorDepth::kDirect) {
      expectShows(terminal, frameOf(console, GraphicsProtocol::kCells), c.depth);
      continue;
    }
    // The emulator here reads no colour space in the colour, as the
    // terminal that kept it did: the colours are checked as sent.
    for (const char* colour : {"48:2::0:170:170m", "38:2::0:0:170m", "38:2::255:255:85m", "48:2::0:0:170m",
                               "48:2::170:0:0m"}) {
      EXPECT_NE(sent.find(colour), std::string::npos) << colour;
    }
    EXPECT_EQ(sent.find("38;5;"), std::string::npos) << "no fixed colours";
  }
}

// The Linux console prints what it does not know of a string sequence: it
// is asked nothing beyond what the graphics need.
TEST(TerminalDeviceScreen, TheLinuxConsoleIsNotAskedWhatItWouldPrint) {
  EmulatedTerminal terminal(25, 80);
  terminal.send("\x1b[?6c");
  TerminalDevice device(terminal.options("linux", "cells", milliseconds(2000)));
  const std::string sent = terminal.pump();
  for (const char* question : {"\x1b]4;", "\x1bP$q", "$p"}) EXPECT_EQ(sent.find(question), std::string::npos);
  terminal.send("k");
  EXPECT_EQ(device.readKey(milliseconds(5000)).key, Key::character('k'));
}

// Where the terminal knows synchronised output, each frame is held back
// until it is whole: begun before ncurses' update, ended after all of it.
TEST(TerminalDeviceScreen, FramesHeldBackWhereTheTerminalCanHoldThem) {
  const std::string begin = "\x1b[?2026h";
  const std::string end = "\x1b[?2026l";
  for (const char* report : {"\x1b[?2026;2$y", "\x1b[?2026;0$y", ""}) {
    const bool known = std::string(report) == "\x1b[?2026;2$y";
    SCOPED_TRACE(known ? "mode known" : "mode not known");
    EmulatedTerminal terminal(25, 80);
    terminal.send(std::string(report) + "\x1b[?62;22c");
    TerminalDevice device(terminal.options("xterm-256color", "cells", milliseconds(2000)));
    TextConsole console(device);
    terminal.pump();
    drawSampleScreen(console);
    device.present(console);
    const std::string first = terminal.pump();
    console.setColors(14, 1);
    console.printText("5", false);
    device.present(console);
    const std::string typed = terminal.pump();
    for (const std::string& sent : {first, typed}) {
      if (known) {
        EXPECT_EQ(sent.substr(0, begin.size()), begin);
        EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
        EXPECT_EQ(sent.find(begin, 1), std::string::npos) << "one frame";
      } else {
        EXPECT_EQ(sent.find(begin), std::string::npos);
        EXPECT_EQ(sent.find(end), std::string::npos);
      }
    }
    expectShows(terminal, frameOf(console, GraphicsProtocol::kCells));
  }
}

// A Latin-1 locale, compiled into a directory of its own (LOCPATH names it
// while it is in use). Empty when it cannot be made.
std::string latin1LocaleDirectory() {
  static const testing::ScratchDirectory made("quarlent-locale");
  static const std::string directory = [] {
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 " + (made.path() / "en_US.ISO-8859-1").string() + " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? made.path().string() : std::string();
  }();
  return directory;
}

// In a locale whose set is not UTF-8 the screens are written in that set:
// what it has as itself, the boxes in the terminal's line-drawing
// characters, the rest as "?"; keys are read in it too.
TEST(TerminalDeviceScreen, WritesAndReadsInTheLocalesCharacterSet) {
  const std::string directory = latin1LocaleDirectory();
  ASSERT_FALSE(directory.empty()) << "no Latin-1 locale could be made (localedef and the locales package)";
  EmulatedTerminal terminal(25, 80);
  setenv("LOCPATH", directory.c_str(), 1);
  setenv("LC_ALL", "en_US.ISO-8859-1", 1);
  std::optional<TerminalDevice> device;
  device.emplace(terminal.options());
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  TextConsole console(*device);
  drawSampleScreen(console);
  console.moveCursor(5, 5);
  console.printText(TextConsole::repeatChar(1, 130) + TextConsole::repeatChar(1, 241), false);  // e acute, plus-minus
  device->present(console);
  const std::string sent = terminal.pump();
  EXPECT_EQ(sent.find('\xe2'), std::string::npos) << "no UTF-8 box characters";
  EXPECT_NE(sent.find("\xe9\xb1"), std::string::npos) << "e acute and plus-minus in Latin-1";
  EXPECT_EQ(terminal.glyph(2, 5), U'┌');
  EXPECT_EQ(terminal.glyph(2, 6), U'─');
  EXPECT_EQ(terminal.glyph(2, 36), U'┐');
  EXPECT_EQ(terminal.glyph(3, 10), U'?') << "the ohm sign, which Latin-1 lacks";
  EXPECT_EQ(terminal.rowText(3).substr(10, 16), " Redo from start");
  terminal.send("\xe9\xb1");
  EXPECT_EQ(device->readKey(milliseconds(5000)).key, Key::character(130));
  EXPECT_EQ(device->readKey(milliseconds(5000)).key, Key::character(241));
  device.reset();
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo entry for a 16-colour terminal (none comes with the base
// terminfo set), compiled into a directory of its own, which TERMINFO then
// names. Empty when it cannot be made.
std::string sixteenColourTerminal() {
  static const testing::ScratchDirectory made("quarlent-terminfo");
  static const std::string name = [] {
    const std::string source = (made.path() / "16color.src").string();
    FILE* file = std::fopen(source.c_str(), "w");
    if (file == nullptr) return std::string();
    std::fputs("quarlent-16color|xterm with the 16 ANSI colours,\n"
               "\tcolors#16, pairs#256,\n"
               "\tsetab=\\E[%?%p1%{8}%<%t%p1%{40}%+%e%p1%{92}%+%;%dm,\n"
               "\tsetaf=\\E[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm,\n"
               "\tuse=xterm,\n",
               file);
    std::fclose(file);
    const std::string command = "tic -o " + made.path().string() + " " + source + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::string();
    setenv("TERMINFO", made.path().c_str(), 1);
    return std::string("quarlent-16color");
  }();
  return name;
}

TEST(TerminalDeviceScreen, EveryColourPairOnEightAndSixteenColourTerminals) {
  struct Case {
    std::string type;
    ColorDepth depth;
  };
  // "xterm" has 8 colours and 64 pairs: bright foregrounds through bold.
  const Case cases[] = {{"xterm", ColorDepth::k8}, {sixteenColourTerminal(), ColorDepth::k16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.type.empty()) {
      ADD_FAILURE() << "no 16-colour terminfo entry could be made";
      continue;
    }
    EmulatedTerminal terminal(25, 80);
    TerminalDevice device(terminal.options(c.type.c_str()));
    ASSERT_EQ(device.colorDepth(), c.depth);
    TextConsole console(device);
    // All 16 x 8 colour pairs of the text mode, one cell each.
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        console.setColors(fg, bg);
        console.moveCursor(1 + bg, 1 + fg);
        console.printText("#", false);
      }
    }
    device.present(console);
    terminal.pump();
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg));
        const VTermScreenCell cell = terminal.cell(1 + bg, 1 + fg);
        const bool eight = c.depth == ColorDepth::k8;
        const int fgAnsi = eight ? ansiColorFor(fg) & 7 : ansiColorFor(fg);
        const int bgAnsi = ansiColorFor(bg);
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
        EXPECT_EQ(cell.bg.indexed.idx, bgAnsi);
        if (fgAnsi == bgAnsi && !(eight && fg >= 8)) {
          EXPECT_EQ(terminal.glyph(1 + bg, 1 + fg), U' ') << "unseen either way";
          continue;
        }
        EXPECT_EQ(terminal.glyph(1 + bg, 1 + fg), U'#');
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
        EXPECT_EQ(cell.fg.indexed.idx, fgAnsi);
        EXPECT_EQ(cell.attrs.bold != 0, eight && fg >= 8);
      }
    }
  }
}

TEST(TerminalDeviceScreen, ColoursStayRightWhileTheScreenChanges) {
  // Random writes in random colours, presented one by one: every frame
  // shows exactly, on a terminal with pairs to spare and on one whose 64
  // pairs are just enough.
  for (const char* type : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(type);
    EmulatedTerminal terminal(25, 80);
    TerminalDevice device(terminal.options(type));
    const ColorDepth depth = device.colorDepth();
    TextConsole console(device);
    // The same character in the old and then the new current colours.
    console.setColors(14, 1);
    console.moveCursor(1, 1);
    console.printText("A", false);
    device.present(console);
    console.setColors(12, 4);
    console.moveCursor(1, 1);
    console.printText("A", false);
    device.present(console);
    terminal.pump();
    expectShows(terminal, frameOf(console, GraphicsProtocol::kCells), depth);

    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % range;
    };
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      console.setColors(static_cast<int>(next(32)), static_cast<int>(next(8)));
      console.moveCursor(1 + static_cast<int>(next(24)), 1 + static_cast<int>(next(70)));
      console.printText("Q" + TextConsole::repeatChar(1, 234), false);
      console.setColors(static_cast<int>(next(16)), static_cast<int>(next(8)));
      device.present(console);
      terminal.pump();
      expectShows(terminal, frameOf(console, GraphicsProtocol::kCells), depth);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(TerminalDeviceScreen, ATypedCharacterCostsOnlyAFewBytes) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device);
  drawSampleScreen(console);
  device.present(console);
  terminal.pump();
  console.printText("5", false);
  device.present(console);
  const std::string sent = terminal.pump();
  EXPECT_LE(sent.size(), 32u) << sent;
  EXPECT_EQ(terminal.glyph(25, 18), U'5');
  expectShows(terminal, frameOf(console, GraphicsProtocol::kCells));
}

// The write calls this process has made so far (the kernel's count).
long writeCalls() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A frame goes out in as few writes as the terminal library's buffer
// allows, the first one after taking the terminal over as any later one.
TEST(TerminalDeviceScreen, EachFrameGoesOutInFewWrites) {
  ASSERT_GE(writeCalls(), 0) << "no write count in /proc/self/io";
  EmulatedTerminal terminal(30, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device, blankFont());
  terminal.pump();
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the first screen", [&] { drawSampleScreen(console); }},
      {"a typed character", [&] { console.printText("5", false); }},
      {"a screen cleared in other colours", [&] {
         console.setColors(0, 7);
         console.clearScreen();
         console.printText("Do another Y/N ", false);
       }},
      {"the graphics screen in cells", [&] {
         console.setScreenMode(ScreenMode::kGraphics);
         console.drawCircle(320, 240, 200);
         console.drawBox(8, 8, 600, 460);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const long before = writeCalls();
    device.present(console);
    const long writes = writeCalls() - before;
    const std::string sent = terminal.pump();
    // The terminal library sends its buffer when it is full: about one
    // screen of plain text.
    EXPECT_LE(writes, 1 + static_cast<long>(sent.size() / 2000)) << sent.size() << " bytes";
  }
}

TEST(TerminalDeviceScreen, CursorOnlyWhileALineIsReadUnderlineOrBlock) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.pump();
  const std::size_t before = terminal.properties().size();
  TextConsole console(device);
  console.moveCursor(5, 1);
  terminal.send("1\x1b[2~" "2\r");  // 1, Ins, 2, Enter
  EXPECT_EQ(console.readLine("? "), "12");
  device.present(console);  // as the console does before it next waits
  terminal.pump();

  std::vector<int> shapes;
  bool shownWhileReading = false;
  for (std::size_t i = before; i < terminal.properties().size(); ++i) {
    const auto& p = terminal.properties()[i];
    if (p.prop == VTERM_PROP_CURSORSHAPE) shapes.push_back(p.value);
    if (p.prop == VTERM_PROP_CURSORVISIBLE && p.value) shownWhileReading = true;
  }
  EXPECT_TRUE(shownWhileReading);
  EXPECT_EQ(shapes, (std::vector<int>{VTERM_PROP_CURSORSHAPE_UNDERLINE, VTERM_PROP_CURSORSHAPE_BLOCK}));
  EXPECT_FALSE(terminal.cursorVisible()) << "hidden again after Enter";
  EXPECT_EQ(terminal.rowText(5).substr(0, 4), "? 12");
}

TEST(TerminalDeviceScreen, SmallTerminalShowsTheNoticeUntilEnlarged) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device);
  drawSampleScreen(console);
  device.present(console);
  terminal.pump();

  terminal.resize(20, 60);
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
  terminal.pump();
  EXPECT_EQ(terminal.screenWords(),
            "QUARLENT needs a terminal of at least 80 x 25 characters; this one is 60 x 20. "
            "Enlarge it to continue.");

  terminal.resize(30, 100);
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
  terminal.pump();
  const TerminalFrame frame = frameOf(console, GraphicsProtocol::kCells);
  expectShows(terminal, frame);
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 100; ++column) {
      if (row <= 25 && column <= 80) continue;
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
      const VTermScreenCell cell = terminal.cell(row, column);
      ASSERT_EQ(terminal.glyph(row, column), U' ');
      ASSERT_EQ(nearestPaletteIndex(terminal.rgb(cell.bg)), 0) << "black outside the grid";
    }
  }

  terminal.resize(25, 80);
  terminal.send("k");
  EXPECT_EQ(device.readKey(std::nullopt).key, Key::character('k')) << "the wait goes on after a resize";
  terminal.pump();
  expectShows(terminal, frame);
}

TEST(TerminalDeviceScreen, GraphicsScreenInCellsNeedsThirtyRows) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device, blankFont());
  console.setScreenMode(ScreenMode::kGraphics);
  console.drawBox(8, 16, 200, 100);
  console.moveCursor(4, 3);
  console.printText("R1", false);
  device.present(console);
  terminal.pump();
  EXPECT_NE(terminal.screenWords().find("at least 80 x 30 characters; this one is 80 x 25."), std::string::npos);

  terminal.resize(30, 80);
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
  terminal.pump();
  expectShows(terminal, frameOf(console, GraphicsProtocol::kCells));
  EXPECT_EQ(terminal.glyph(4, 3), U'R');
}

// The raster attributes of the sixel image in `bytes`: its width and
// height; 0 x 0 when there is none.
std::pair<int, int> sixelSize(const std::string& bytes) {
  const std::size_t at = bytes.find("q\"1;1;");
  if (at == std::string::npos) return {0, 0};
  int width = 0;
  int height = 0;
  if (std::sscanf(bytes.c_str() + at, "q\"1;1;%d;%d", &width, &height) != 2) return {0, 0};
  return {width, height};
}

TEST(TerminalDeviceScreen, PixelPictureSentOnceAtTheGridOriginThenRepaintedOver) {
  struct Case {
    const char* graphics;
    GraphicsProtocol protocol;
  };
  const Case cases[] = {{"sixel", GraphicsProtocol::kSixel}, {"kitty", GraphicsProtocol::kKitty}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphics);
    EmulatedTerminal terminal(30, 80);
    terminal.setCellPixels(8, 16);
    TerminalDevice device(terminal.options("xterm-256color", c.graphics));
    ASSERT_EQ(device.graphicsProtocol(), c.protocol);
    EXPECT_EQ(device.cellPixels(), (CellPixels{8, 16}));
    TextConsole console(device, blankFont());
    console.setScreenMode(ScreenMode::kGraphics);
    console.drawCircle(320, 240, 100);
    device.present(console);
    const std::string sent = terminal.pump();
    const std::string picture = frameOf(console, placePicture(c.protocol, {8, 16}, 30)).picture;
    // On the picture's black, so that no other colour fills the rest of
    // its last row of cells.
    const std::string framed = "\x1b" "7\x1b[1;1H\x1b[48;5;16m" + picture + "\x1b" "8";
    const std::size_t at = sent.find(framed);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sent.find(picture, at + framed.size()), std::string::npos) << "one picture per present";
    if (c.protocol == GraphicsProtocol::kKitty) {
      EXPECT_EQ(picture.find("c=80"), std::string::npos) << "shown one pixel for one, not stretched";
    }

    // Back in the text mode every cell is painted afresh over the picture.
    console.setScreenMode(ScreenMode::kText);
    drawSampleScreen(console);
    device.present(console);
    const std::string after = terminal.pump();
    EXPECT_EQ(after.find(picture), std::string::npos);
    if (c.protocol == GraphicsProtocol::kKitty) {
      EXPECT_NE(after.find("\x1b_Ga=d"), std::string::npos) << "the kitty picture is deleted";
    }
    expectShows(terminal, frameOf(console, GraphicsProtocol::kCells));
  }
}

// A sixel picture at the size the grid's cells have, clear of the last row
// (an image that reaches it scrolls the screen up); after a change of the
// window or its font, again at the new size. The row it leaves shows as
// symbols.
TEST(TerminalDeviceScreen, SixelPictureFollowsTheCellSize) {
  EmulatedTerminal terminal(30, 80);
  terminal.setCellPixels(6, 13);
  TerminalDevice device(terminal.options("xterm-256color", "sixel"));
  TextConsole console(device, blankFont());
  console.setScreenMode(ScreenMode::kGraphics);
  console.drawBox(1, 18, 638, 463);
  console.moveCursor(30, 3);
  console.printText("Y", false);
  device.present(console);
  EXPECT_EQ(sixelSize(terminal.pump()), (std::pair{480, 360})) << "6 x 13: three quarters";

  const struct {
    const char* name;
    int rows;
    CellPixels cell;
    std::pair<int, int> size;
  } changes[] = {
      {"font of 8 x 16: the grid's last row is the terminal's", 30, {8, 16}, {640, 464}},
      {"ten rows more: room below", 40, {8, 16}, {640, 480}},
      {"font of 16 x 32", 40, {16, 32}, {1280, 960}},
      {"font of 5 x 8: too small to read", 40, {5, 8}, {0, 0}},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    if (change.rows != terminal.rows()) terminal.resize(change.rows, 80);
    terminal.changeFont(change.cell.width, change.cell.height);
    EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
    const std::string sent = terminal.pump();
    EXPECT_EQ(sixelSize(sent), change.size);
    if (change.size.second == 464 || change.size.first == 0) {
      EXPECT_EQ(terminal.glyph(30, 3), U'Y') << "the row left to symbols";
    }
  }
}
// ============================================================================
// Ways out
// ============================================================================

TEST(TerminalDeviceExit, TerminatingSignalClosesTheInputWithTheSignal) {
  std::vector<int> signals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,  SIGUSR1,   SIGUSR2, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS,  SIGIO,    SIGPWR,    SIGSTKFLT};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    EmulatedTerminal terminal(25, 80);
    TerminalDevice device(terminal.options());
    terminal.send("x");
    std::raise(sig);
    const KeyRead read = device.readKey(std::nullopt);
    EXPECT_EQ(read.status, KeyRead::Status::kClosed);
    EXPECT_EQ(read.signal, sig);
    EXPECT_EQ(device.readKey(std::nullopt).status, KeyRead::Status::kClosed) << "and stays closed";
  }
}

TEST(TerminalDeviceExit, SignalEndsTheConsolesLineInput) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device);
  terminal.send("12");
  std::raise(SIGTERM);
  try {
    console.readLine("? ");
    FAIL() << "readLine returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 128 + SIGTERM);
  }
}

TEST(TerminalDeviceExit, HangUpClosesTheInputWithoutSpinning) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  terminal.hangUp();
  const KeyRead read = device.readKey(std::nullopt);
  EXPECT_EQ(read.status, KeyRead::Status::kClosed);
  EXPECT_EQ(read.signal, 0);
  EXPECT_EQ(device.readKey(std::nullopt).status, KeyRead::Status::kClosed);
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(TerminalDeviceExit, LeavesTheTerminalAsItFoundIt) {
  EmulatedTerminal terminal(25, 80);
  const std::string before = "user@host:~$ quarlent";
  ASSERT_EQ(write(terminal.slave(), before.data(), before.size()), static_cast<ssize_t>(before.size()));
  terminal.pump();
  const termios settings = terminal.terminalSettings();
  {
    TerminalDevice device(terminal.options());
    TextConsole console(device);
    terminal.send("1\x1b[2~\r");
    console.readLine("? ");
    drawSampleScreen(console);
    device.present(console);
    terminal.pump();
    EXPECT_TRUE(terminal.altScreen());
    EXPECT_FALSE(sameSettings(terminal.terminalSettings(), settings)) << "keys are raw while the device holds the terminal";
    device.restore();
    device.restore();
  }
  terminal.pump();
  EXPECT_TRUE(sameSettings(terminal.terminalSettings(), settings));
  EXPECT_FALSE(terminal.altScreen());
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.screenWords(), before);
  const VTermScreenCell cell = terminal.cell(1, 1);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

// The terminal's palette is the user's: nothing the device sends sets a
// palette colour or resets the palette (which would undo a theme set by
// escape sequences), from taking over to giving back.
TEST(TerminalDeviceExit, NeverChangesTheTerminalsPalette) {
  struct Case {
    const char* type;
    std::string answers;
  };
  const Case cases[] = {
      {"xterm-256color", ""},
      {"xterm", ""},
      {"xterm", "\x1bP1$r0;48:2::1:2:3m\x1b\\"},  // direct colour
      {"linux", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + (c.answers.empty() ? std::string() : ", direct colour"));
    EmulatedTerminal terminal(25, 80);
    terminal.send(c.answers + "\x1b[?62;22c");
    {
      TerminalDevice device(terminal.options(c.type, "cells", milliseconds(2000)));
      TextConsole console(device);
      drawSampleScreen(console);
      device.present(console);
      terminal.resize(30, 100);
      EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
    }
    terminal.pump();
    const std::string& sent = terminal.output();
    EXPECT_EQ(sent.find("\x1b]104"), std::string::npos) << "palette reset";
    EXPECT_EQ(sent.find("\x1b]R"), std::string::npos) << "palette reset (Linux console)";
    EXPECT_EQ(sent.find("\x1b]P"), std::string::npos) << "palette colour set (Linux console)";
    for (std::size_t at = sent.find("\x1b]4;"); at != std::string::npos; at = sent.find("\x1b]4;", at + 1)) {
      EXPECT_EQ(sent.substr(at, 9), "\x1b]4;255;?") << "only the question of colour 255";
    }
  }
}

// Without an alternate screen the program's screen cannot give way to the
// user's: a blank screen in the terminal's own colours is left instead.
TEST(TerminalDeviceExit, LeavesABlankScreenWhereThereIsNoAlternateScreen) {
  EmulatedTerminal terminal(25, 80, false);
  const std::string before = "user@host:~$ quarlent";
  ASSERT_EQ(write(terminal.slave(), before.data(), before.size()), static_cast<ssize_t>(before.size()));
  terminal.pump();
  {
    TerminalDevice device(terminal.options());
    TextConsole console(device);
    drawSampleScreen(console);
    device.present(console);
    terminal.pump();
    ASSERT_NE(terminal.screenWords().find("Redo from start"), std::string::npos);
  }
  terminal.pump();
  EXPECT_EQ(terminal.screenWords(), "");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const VTermScreenCell cell = terminal.cell(row, column);
      ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << column;
    }
  }
  EXPECT_TRUE(terminal.cursorVisible());
}

TEST(TerminalDeviceExit, AfterRestoreNothingIsShownAndInputIsClosed) {
  EmulatedTerminal terminal(25, 80);
  TerminalDevice device(terminal.options());
  TextConsole console(device);
  device.restore();
  terminal.pump();
  drawSampleScreen(console);
  device.present(console);
  EXPECT_EQ(terminal.pump(), "");
  EXPECT_EQ(device.readKey(std::nullopt).status, KeyRead::Status::kClosed);
}

TEST(TerminalDeviceExit, RefusesWhatItCannotUseAndChangesNothing) {
  EmulatedTerminal terminal(25, 80);
  const termios settings = terminal.terminalSettings();
  EXPECT_THROW(TerminalDevice(terminal.options("xterm-256color", "pixels")), std::invalid_argument);
  EXPECT_THROW(TerminalDevice(terminal.options("no-such-terminal-type")), UnusableTerminalType);
  EXPECT_THROW(TerminalDevice(terminal.options("dumb")), UnusableTerminalType);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_THROW(TerminalDevice(TerminalOptions{"cells", pipeFds[0], pipeFds[1], "xterm-256color"}),
               std::runtime_error);
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(terminal.pump(), "");
  EXPECT_TRUE(sameSettings(terminal.terminalSettings(), settings));
  // And the terminal can still be taken over afterwards.
  TerminalDevice device(terminal.options());
  EXPECT_EQ(device.readKey(milliseconds(0)).status, KeyRead::Status::kTimeout);
}

TEST(TerminalDeviceOptions, AutoAsksTheTerminalBeforeTakingItOver) {
  struct Case {
    const char* name;
    const char* answer;  // what the terminal replies to the queries, typed ahead
    GraphicsProtocol protocol;
    CellPixels cell{};
  };
  const Case cases[] = {
      {"attributes with sixel", "\x1b[?62;4;22c", GraphicsProtocol::kSixel},
      {"kitty graphics", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", GraphicsProtocol::kKitty},
      {"attributes only", "\x1b[?62;22c", GraphicsProtocol::kCells},
      {"cell size", "\x1b[6;13;6t\x1b[?62;4;22c", GraphicsProtocol::kSixel, {6, 13}},
      {"text area only", "\x1b[4;390;480t\x1b[?62;4;22c", GraphicsProtocol::kSixel, {6, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedTerminal terminal(26, 80);
    termios raw = terminal.terminalSettings();
    cfmakeraw(&raw);
    tcsetattr(terminal.slave(), TCSANOW, &raw);
    terminal.send(c.answer);
    terminal.send("\x1b[?62;22c");  // the answer to the queries after the graphics query
    terminal.send("q");  // a key typed after the answers stays for the program
    TerminalDevice device(terminal.options("xterm-256color", "auto", milliseconds(2000)));
    EXPECT_EQ(device.graphicsProtocol(), c.protocol);
    const std::string sent = terminal.pump();
    EXPECT_LT(sent.find("\x1b[c"), sent.find("\x1b[?1049h")) << "asked before the alternate screen";
    EXPECT_EQ(device.cellPixels(), c.cell);
    EXPECT_EQ(device.readKey(std::nullopt).key, Key::character('q'));
  }
}

// Inside tmux or GNU screen the kitty query would stay as the pane title or
// show on the status line: it is not sent there.
TEST(TerminalDeviceOptions, NoKittyQueryInsideAMultiplexer) {
  for (const char* variable : {"TMUX", "STY"}) {
    SCOPED_TRACE(variable);
    EmulatedTerminal terminal(25, 80);
    terminal.send("\x1b[?1;2c");
    setenv(variable, "/tmp/quarlent-test,1,0", 1);
    TerminalDevice device(terminal.options("xterm-256color", "auto"));
    unsetenv(variable);
    EXPECT_EQ(device.graphicsProtocol(), GraphicsProtocol::kCells);
    const std::string sent = terminal.pump();
    EXPECT_NE(sent.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b_"), std::string::npos);
  }
}

TEST(TerminalDeviceOptions, GraphicsChoices) {
  EXPECT_EQ(parseGraphicsChoice("auto"), GraphicsChoice::kAuto);
  EXPECT_EQ(parseGraphicsChoice("sixel"), GraphicsChoice::kSixel);
  EXPECT_EQ(parseGraphicsChoice("kitty"), GraphicsChoice::kKitty);
  EXPECT_EQ(parseGraphicsChoice("cells"), GraphicsChoice::kCells);
  EXPECT_EQ(parseGraphicsChoice("blocks"), GraphicsChoice::kBlocks);
  EXPECT_EQ(parseGraphicsChoice("Sixel"), std::nullopt);
  EXPECT_EQ(parseGraphicsChoice(""), std::nullopt);
}

}  // namespace
}  // namespace quarlent
