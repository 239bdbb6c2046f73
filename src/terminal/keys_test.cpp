#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <cstring>

#include "terminal/curses.h"

namespace quarlent {
namespace {

struct KeycodeCase {
  const char* name;
  int keycode;
  DecodedKey expected;
};

DecodedKey ext(std::uint8_t scan) { return DecodedKey::of(Key::extended(scan)); }
DecodedKey chr(std::uint8_t code) { return DecodedKey::of(Key::character(code)); }

TEST(TerminalKeys, KeyCodesBecomePcKeys) {
  const KeycodeCase cases[] = {
      {"Up", KEY_UP, ext(72)},           {"Down", KEY_DOWN, ext(80)},
      {"Left", KEY_LEFT, ext(75)},       {"Right", KEY_RIGHT, ext(77)},
      {"Home", KEY_HOME, ext(71)},       {"End", KEY_END, ext(79)},
      {"PgUp", KEY_PPAGE, ext(73)},      {"PgDn", KEY_NPAGE, ext(81)},
      {"Ins", KEY_IC, ext(82)},          {"Del", KEY_DC, ext(83)},
      {"F1", KEY_F(1), ext(59)},         {"F5", KEY_F(5), ext(63)},
      {"F10", KEY_F(10), ext(68)},       {"F11", KEY_F(11), ext(133)},
      {"F12", KEY_F(12), ext(134)},      {"Shift+F1", KEY_F(13), ext(84)},
      {"Shift+F12", KEY_F(24), ext(136)}, {"Ctrl+F1", KEY_F(25), ext(94)},
      {"Ctrl+F12", KEY_F(36), ext(138)}, {"Ctrl+Shift+F1", KEY_F(37), DecodedKey::ignored()},
      {"Alt+F1", KEY_F(49), ext(104)},   {"Alt+F12", KEY_F(60), ext(140)},
      {"Shift+Tab", KEY_BTAB, ext(15)},  {"Shift+Left", KEY_SLEFT, ext(75)},
      {"Shift+Del", KEY_SDC, ext(83)},   {"keypad Home", KEY_A1, ext(71)},
      {"keypad PgDn", KEY_C3, ext(81)},  {"keypad centre", KEY_B2, ext(76)},
      {"keypad Enter", KEY_ENTER, chr(13)}, {"Backspace", KEY_BACKSPACE, chr(8)},
      {"mouse", KEY_MOUSE, DecodedKey::ignored()}, {"unknown", KEY_MAX + 100, DecodedKey::ignored()},
  };
  const TerminalKeyDecoder decoder;
  for (const KeycodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoder.decodeKeycode(c.keycode), c.expected);
  }
}

TEST(TerminalKeys, CtrlKeysThroughLearnedExtendedNames) {
  // The codes ncurses would give the capabilities; kUP5 is missing here.
  TerminalKeyDecoder decoder;
  decoder.learnModifiedKeys([](const char* name) {
    const char* known[] = {"kLFT5", "kRIT5", "kEND5", "kHOM5", "kPRV5", "kNXT5"};
    for (int i = 0; i < 6; ++i) {
      if (std::strcmp(name, known[i]) == 0) return 600 + i;
    }
    return 0;
  });
  const KeycodeCase cases[] = {
      {"Ctrl+Left", 600, ext(115)},  {"Ctrl+Right", 601, ext(116)}, {"Ctrl+End", 602, ext(117)},
      {"Ctrl+Home", 603, ext(119)},  {"Ctrl+PgUp", 604, ext(132)},  {"Ctrl+PgDn", 605, ext(118)},
      {"not learned", 606, DecodedKey::ignored()}, {"plain Left still", KEY_LEFT, ext(75)},
  };
  for (const KeycodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoder.decodeKeycode(c.keycode), c.expected);
  }
  // Learning again forgets what the previous terminal had.
  decoder.learnModifiedKeys([](const char*) { return 0; });
  EXPECT_EQ(decoder.decodeKeycode(600), DecodedKey::ignored());
}

TEST(TerminalKeys, CharactersBecomeCodePage437) {
  struct Case {
    const char* name;
    char32_t ch;
    DecodedKey expected;
  };
  const Case cases[] = {
      {"CR is Enter", U'\r', chr(13)},        {"LF is Enter", U'\n', chr(13)},
      {"DEL is Backspace", 127, chr(8)},      {"BS is Backspace", 8, chr(8)},
      {"Tab", U'\t', chr(9)},                 {"Esc", 27, chr(27)},
      {"Ctrl+C", 3, chr(3)},                  {"Ctrl+S", 19, chr(19)},
      {"Ctrl+Space", 0, DecodedKey::ignored()}, {"C1 control", 0x85, DecodedKey::ignored()},
      {"letter", U'Y', chr('Y')},             {"digit", U'5', chr('5')},
      {"blank", U' ', chr(' ')},              {"tilde", U'~', chr('~')},
      {"e acute", U'é', chr(130)},            {"Greek Omega", U'Ω', chr(234)},
      {"ohm sign", U'\u2126', chr(234)},      {"micro sign", U'µ', chr(230)},
      {"box corner", U'╔', chr(201)},         {"full block", U'█', chr(219)},
      {"euro sign", U'€', DecodedKey::refused()}, {"CJK", U'字', DecodedKey::refused()},
  };
  const TerminalKeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoder.decodeCharacter(c.ch), c.expected);
  }
}

TEST(TerminalKeys, Utf8AsTyped) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::optional<char32_t> ch;
  };
  const Case cases[] = {
      {"ASCII", "A", U'A'},
      {"two bytes", "\xc3\xa9", U'\u00e9'},
      {"three bytes", "\xe2\x95\x94", U'\u2554'},
      {"four bytes", "\xf0\x9f\x98\x80", U'\U0001F600'},
      {"smallest two-byte", "\xc2\x80", U'\u0080'},
      {"largest", "\xf4\x8f\xbf\xbf", U'\U0010FFFF'},
      {"overlong slash", "\xc0\xaf", std::nullopt},
      {"overlong three-byte", "\xe0\x80\xaf", std::nullopt},
      {"surrogate", "\xed\xa0\x80", std::nullopt},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
      {"bad continuation", "\xc3\x41", std::nullopt},
      {"too short", "\xe2\x95", std::nullopt},
      {"too long", "\xc3\xa9\xa9", std::nullopt},
      {"continuation first", "\xa9", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeUtf8(c.bytes), c.ch);
  }
  struct Lead {
    std::uint8_t byte;
    int length;
  };
  const Lead leads[] = {{0x00, 1}, {0x7f, 1}, {0x80, 0}, {0xbf, 0}, {0xc0, 0}, {0xc1, 0}, {0xc2, 2},
                        {0xdf, 2}, {0xe0, 3}, {0xef, 3}, {0xf0, 4}, {0xf4, 4}, {0xf5, 0}, {0xff, 0}};
  for (const Lead& lead : leads) {
    SCOPED_TRACE(static_cast<int>(lead.byte));
    EXPECT_EQ(utf8SequenceLength(lead.byte), lead.length);
  }
}

TEST(TerminalKeys, AltWithLetterOrDigit) {
  struct Case {
    char32_t ch;
    std::optional<Key> expected;
  };
  const Case cases[] = {
      {U'q', Key::extended(16)}, {U'p', Key::extended(25)}, {U'a', Key::extended(30)},
      {U'L', Key::extended(38)}, {U'z', Key::extended(44)}, {U'X', Key::extended(45)},
      {U'm', Key::extended(50)}, {U'1', Key::extended(120)}, {U'9', Key::extended(128)},
      {U'0', Key::extended(129)}, {U'-', Key::extended(130)}, {U'=', Key::extended(131)},
      {U'!', std::nullopt},      {U'[', std::nullopt},      {U'é', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.ch));
    EXPECT_EQ(altKeyFor(c.ch), c.expected);
  }
}

TEST(TerminalKeys, ControlSequencesAreToldFromKeys) {
  const struct {
    const char* name;
    const char* bytes;
    SequenceMatch expected;
  } cases[] = {
      {"device attributes", "\x1b[?62;4c", SequenceMatch::kWhole},
      {"device attributes, begun", "\x1b[?62;4", SequenceMatch::kPartial},
      {"Esc [", "\x1b[", SequenceMatch::kPartial},
      {"Esc", "\x1b", SequenceMatch::kPartial},
      {"focus in", "\x1b[I", SequenceMatch::kWhole},
      {"focus out", "\x1b[O", SequenceMatch::kWhole},
      {"mouse, SGR form", "\x1b[<0;10;10M", SequenceMatch::kWhole},
      {"mouse release, SGR form", "\x1b[<0;10;10m", SequenceMatch::kWhole},
      {"mouse, X10 form", "\x1b[M !!", SequenceMatch::kWhole},
      {"mouse, X10 form, begun", "\x1b[M !", SequenceMatch::kPartial},
      {"mouse, X10 form, a byte more", "\x1b[M !!x", SequenceMatch::kNone},
      {"cursor report", "\x1b[12;40R", SequenceMatch::kWhole},
      {"kitty key", "\x1b[97;5u", SequenceMatch::kWhole},
      {"paste start", "\x1b[200~", SequenceMatch::kWhole},
      {"paste end", "\x1b[201~", SequenceMatch::kWhole},
      {"F20, vt220", "\x1b[34~", SequenceMatch::kWhole},
      {"with an intermediate", "\x1b[2 q", SequenceMatch::kWhole},
      {"SS3 key", "\x1bOx", SequenceMatch::kWhole},
      {"SS3 with a modifier", "\x1bO5P", SequenceMatch::kWhole},
      {"Esc O: Alt+O or SS3 begun", "\x1bO", SequenceMatch::kPartial},
      {"OSC with BEL", "\x1b]11;rgb:0000/0000/0000\a", SequenceMatch::kWhole},
      {"OSC with ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", SequenceMatch::kWhole},
      {"OSC, begun", "\x1b]11;rgb:00", SequenceMatch::kPartial},
      {"DCS reply", "\x1bP1$r0m\x1b\\", SequenceMatch::kWhole},
      {"kitty graphics reply", "\x1b_Gi=31;OK\x1b\\", SequenceMatch::kWhole},
      {"kitty graphics reply, Esc of the end", "\x1b_Gi=31;OK\x1b", SequenceMatch::kPartial},
      {"PM", "\x1b^x\x1b\\", SequenceMatch::kWhole},
      {"SOS", "\x1bXx\x1b\\", SequenceMatch::kWhole},
      {"Esc P: Alt+P or DCS begun", "\x1bP", SequenceMatch::kPartial},
      {"CSI and then a key", "\x1b[Ix", SequenceMatch::kNone},
      {"CSI with a byte no CSI has", "\x1b[1\xc3", SequenceMatch::kNone},
      {"CSI with a control", "\x1b[1\r", SequenceMatch::kNone},
      {"string with Esc not ending it", "\x1b_G\x1bx", SequenceMatch::kNone},
      {"string and then a key", "\x1b_G\x1b\\x", SequenceMatch::kNone},
      {"OSC and then a key", "\x1b]0;t\ax", SequenceMatch::kNone},
      {"Alt+x", "\x1bx", SequenceMatch::kNone},
      {"Esc !", "\x1b!", SequenceMatch::kNone},
      {"a letter", "a", SequenceMatch::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchControlSequence(c.bytes), c.expected);
  }
  // Sequences that run on and on are no answer and no report.
  EXPECT_EQ(matchControlSequence("\x1b[" + std::string(100, '1')), SequenceMatch::kNone);
  EXPECT_EQ(matchControlSequence("\x1b_G" + std::string(5000, 'A')), SequenceMatch::kNone);
}

}  // namespace
}  // namespace quarlent
