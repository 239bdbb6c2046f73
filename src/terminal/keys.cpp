#include "terminal/keys.h"

#include "terminal/curses.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "graphics/code_page_437.h"

namespace quarlent {
namespace {

// The keyboard rows of letters, and the scan code of each row's first key.
struct LetterRow {
  std::string_view letters;
  std::uint8_t firstScan;
};
constexpr std::array<LetterRow, 3> kLetterRows = {{
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
}};

constexpr std::uint8_t kAltDigitOne = 120;  // Alt+1..Alt+9, then Alt+0
constexpr std::uint8_t kAltMinus = 130;
constexpr std::uint8_t kAltEquals = 131;

// Function keys with modifiers. Terminfo numbers them on from F13: twelve
// with Shift, twelve with Ctrl, twelve with Ctrl+Shift, twelve with Alt.
constexpr std::uint8_t kShiftF1 = 84;   // ..93
constexpr std::uint8_t kCtrlF1 = 94;    // ..103
constexpr std::uint8_t kAltF1 = 104;    // ..113
constexpr std::uint8_t kShiftF11 = 135;
constexpr std::uint8_t kCtrlF11 = 137;
constexpr std::uint8_t kAltF11 = 139;
constexpr std::uint8_t kKeypadCentre = 76;

std::optional<std::uint8_t> functionKeyScan(int number) {
  if (number < 1 || number > 60) return std::nullopt;
  const int group = (number - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt
  const int key = (number - 1) % 12;    // 0 is F1
  if (group == 3) return std::nullopt;  // Ctrl+Shift has no code of its own
  static constexpr std::array<std::uint8_t, 5> kLow = {scancode::kF1, kShiftF1, kCtrlF1, 0, kAltF1};
  static constexpr std::array<std::uint8_t, 5> kHigh = {scancode::kF11, kShiftF11, kCtrlF11, 0, kAltF11};
  if (key < 10) return static_cast<std::uint8_t>(kLow[group] + key);
  return static_cast<std::uint8_t>(kHigh[group] + key - 10);
}

std::optional<std::uint8_t> standardKeyScan(int keycode) {
  switch (keycode) {
    case KEY_UP: case KEY_SR: return scancode::kUp;
    case KEY_DOWN: case KEY_SF: return scancode::kDown;
    case KEY_LEFT: case KEY_SLEFT: return scancode::kLeft;
    case KEY_RIGHT: case KEY_SRIGHT: return scancode::kRight;
    case KEY_HOME: case KEY_SHOME: case KEY_A1: case KEY_FIND: return scancode::kHome;
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_SELECT: return scancode::kEnd;
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return scancode::kPageUp;
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return scancode::kPageDown;
    case KEY_IC: case KEY_SIC: return scancode::kInsert;
    case KEY_DC: case KEY_SDC: return scancode::kDelete;
    case KEY_B2: return kKeypadCentre;
    case KEY_BTAB: return scancode::kShiftTab;
    default: break;
  }
  if (keycode >= KEY_F(1) && keycode <= KEY_F(60)) return functionKeyScan(keycode - KEY_F0);
  return std::nullopt;
}

}  // namespace

const std::vector<ModifiedKeyName>& modifiedKeyNames() {
  static const std::vector<ModifiedKeyName> names = {
      {"kLFT5", scancode::kCtrlLeft, "\x1b[1;5D"},    {"kRIT5", scancode::kCtrlRight, "\x1b[1;5C"},
      {"kEND5", scancode::kCtrlEnd, "\x1b[1;5F"},     {"kHOM5", scancode::kCtrlHome, "\x1b[1;5H"},
      {"kPRV5", scancode::kCtrlPageUp, "\x1b[5;5~"},  {"kNXT5", scancode::kCtrlPageDown, "\x1b[6;5~"},
      {"kUP5", 141, "\x1b[1;5A"},                     {"kDN5", 145, "\x1b[1;5B"},
      {"kIC5", 146, "\x1b[2;5~"},                     {"kDC5", 147, "\x1b[3;5~"},
  };
  return names;
}

const std::vector<KeySequence>& alternativeKeySequences() {
  static const std::vector<KeySequence> sequences = {
      {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
      {"\x1b[H", KEY_HOME},   {"\x1b[F", KEY_END},    {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},   {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},  {"\x1b[4~", KEY_END},   {"\x1b[7~", KEY_HOME}, {"\x1b[8~", KEY_END},
      {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},    {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
      {"\x1bOP", KEY_F(1)},   {"\x1bOQ", KEY_F(2)},   {"\x1bOR", KEY_F(3)},  {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)}, {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},
      {"\x1b[Z", KEY_BTAB},   {"\x1bOM", KEY_ENTER},
  };
  return sequences;
}

void TerminalKeyDecoder::learnModifiedKeys(const std::function<int(const char*)>& codeFor) {
  modified_.clear();
  for (const ModifiedKeyName& name : modifiedKeyNames()) {
    const int code = codeFor(name.capability);
    if (code > 0) modified_.emplace_back(code, name.scan);
  }
}

DecodedKey TerminalKeyDecoder::decodeCharacter(char32_t ch) const {
  switch (ch) {
    case U'\r':
    case U'\n':
      return DecodedKey::of(Key::character(keycode::kEnter));
    case 127:
    case U'\b':
      return DecodedKey::of(Key::character(keycode::kBackspace));
    case 0:
      return DecodedKey::ignored();
    default:
      break;
  }
  if (ch < 32) return DecodedKey::of(Key::character(static_cast<std::uint8_t>(ch)));
  if (ch >= 0x80 && ch < 0xA0) return DecodedKey::ignored();  // C1 controls
  if (auto code = unicodeToCp437(ch)) return DecodedKey::of(Key::character(*code));
  return DecodedKey::refused();
}

DecodedKey TerminalKeyDecoder::decodeKeycode(int keycode) const {
  if (keycode == KEY_ENTER) return DecodedKey::of(Key::character(keycode::kEnter));
  if (keycode == KEY_BACKSPACE) return DecodedKey::of(Key::character(keycode::kBackspace));
  for (const auto& [code, scan] : modified_) {
    if (code == keycode) return DecodedKey::of(Key::extended(scan));
  }
  if (auto scan = standardKeyScan(keycode)) return DecodedKey::of(Key::extended(*scan));
  return DecodedKey::ignored();
}

int utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> decodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const int length = utf8SequenceLength(lead);
  if (length == 0 || static_cast<std::size_t>(length) != bytes.size()) return std::nullopt;
  static constexpr std::array<std::uint8_t, 5> kLeadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  char32_t ch = lead & kLeadBits[length];
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return ch;
}

std::optional<Key> altKeyFor(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') ch = ch - U'A' + U'a';
  for (const LetterRow& row : kLetterRows) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      if (static_cast<char32_t>(row.letters[i]) == ch) {
        return Key::extended(static_cast<std::uint8_t>(row.firstScan + i));
      }
    }
  }
  if (ch >= U'1' && ch <= U'9') return Key::extended(static_cast<std::uint8_t>(kAltDigitOne + (ch - U'1')));
  if (ch == U'0') return Key::extended(kAltDigitOne + 9);
  if (ch == U'-') return Key::extended(kAltMinus);
  if (ch == U'=') return Key::extended(kAltEquals);
  return std::nullopt;
}

SequenceMatch matchControlSequence(std::string_view bytes) {
  // Longer than these, a sequence is not one that a terminal sends.
  constexpr std::size_t kLongestControl = 64;
  constexpr std::size_t kLongestString = 4096;
  constexpr std::size_t kMouseReport = 6;  // Esc [ M and three bytes
  const auto in = [](char ch, int low, int high) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= low && byte <= high;
  };

  if (bytes.empty() || bytes[0] != '\x1b') return SequenceMatch::kNone;
  if (bytes.size() == 1) return SequenceMatch::kPartial;
  const char kind = bytes[1];
  const std::string_view body = bytes.substr(2);
  switch (kind) {
    case '[':
    case 'O': {
      if (kind == '[' && !body.empty() && body[0] == 'M') {
        if (bytes.size() > kMouseReport) return SequenceMatch::kNone;
        return bytes.size() == kMouseReport ? SequenceMatch::kWhole : SequenceMatch::kPartial;
      }
      if (bytes.size() > kLongestControl) return SequenceMatch::kNone;
      std::size_t i = 0;
      while (i < body.size() && in(body[i], 0x30, 0x3F)) ++i;
      if (kind == '[') {
        while (i < body.size() && in(body[i], 0x20, 0x2F)) ++i;
      }
      if (i == body.size()) return SequenceMatch::kPartial;
      if (!in(body[i], 0x40, 0x7E)) return SequenceMatch::kNone;
      return i + 1 == body.size() ? SequenceMatch::kWhole : SequenceMatch::kNone;
    }
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X': {
      if (bytes.size() > kLongestString) return SequenceMatch::kNone;
      for (std::size_t i = 0; i < body.size(); ++i) {
        const bool last = i + 1 == body.size();
        if (kind == ']' && body[i] == '\a') return last ? SequenceMatch::kWhole : SequenceMatch::kNone;
        if (body[i] != '\x1b') continue;
        // An Esc inside the string is allowed only as the terminator's start.
        if (last) return SequenceMatch::kPartial;
        if (body[i + 1] != '\\') return SequenceMatch::kNone;
        return i + 2 == body.size() ? SequenceMatch::kWhole : SequenceMatch::kNone;
      }
      return SequenceMatch::kPartial;
    }
    default:
      return SequenceMatch::kNone;
  }
}

}  // namespace quarlent
