#include "services/terminal_keys.h"

#include "services/terminal_curses.h"

#include <array>
#include <string_view>

#include "services/code_page_437.h"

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
      {"kLFT5", scancode::kCtrlLeft},     {"kRIT5", scancode::kCtrlRight},
      {"kEND5", scancode::kCtrlEnd},      {"kHOM5", scancode::kCtrlHome},
      {"kPRV5", scancode::kCtrlPageUp},   {"kNXT5", scancode::kCtrlPageDown},
      {"kUP5", 141},                      {"kDN5", 145},
      {"kIC5", 146},                      {"kDC5", 147},
  };
  return names;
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

}  // namespace quarlent
