#pragma once
// What the terminal's keys are in the keyboard model of the screens (Key):
// characters in code page 437, and PC scan codes for the keys that have no
// character. ncurses turns the terminal's byte sequences into characters
// and key codes; this turns those into Keys.
//
//   typed                         Key
//   printable text (UTF-8)        its code page 437 code, e.g. "Ω" -> 234;
//                                 a byte that is no UTF-8 is taken as Latin-1
//   Enter (CR, LF, KEY_ENTER)     character 13
//   Backspace (DEL, BS)           character 8
//   Tab, Esc, Ctrl+C              characters 9, 27, 3 (other controls: their code)
//   arrows, Home, End, PgUp/PgDn  scan 72/80/75/77, 71, 79, 73/81
//   Ins, Del                      scan 82, 83
//   F1..F10, F11, F12             scan 59..68, 133, 134
//   Shift+Tab                     scan 15
//   Ctrl+Left/Right/End/Home      scan 115, 116, 117, 119
//   Ctrl+PgUp/PgDn                scan 132, 118
//   Alt+letter, Alt+digit         the PC's Alt scan codes (Alt+A 30, Alt+1 120)
//
// Keys with a Shift only (Shift+Left, ...) are the plain keys, as on the PC.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"

namespace quarlent {

struct DecodedKey {
  enum class Kind {
    kKey,      // `key` holds the key
    kIgnored,  // nothing the keyboard model knows (a mouse report, Ctrl+Space)
    kRefused,  // a character that code page 437 lacks: answered by the bell
  };
  Kind kind = Kind::kIgnored;
  Key key;
  constexpr bool operator==(const DecodedKey&) const = default;

  static constexpr DecodedKey of(Key k) { return DecodedKey{Kind::kKey, k}; }
  static constexpr DecodedKey ignored() { return DecodedKey{Kind::kIgnored, Key{}}; }
  static constexpr DecodedKey refused() { return DecodedKey{Kind::kRefused, Key{}}; }
};

// The keys with Ctrl that terminfo names only in its extended capabilities
// (kLFT5 is Ctrl+Left, and so on), with their scan codes and the sequence
// that xterm-like terminals send for them, for a terminfo entry without
// the capability.
struct ModifiedKeyName {
  const char* capability;
  std::uint8_t scan;
  const char* usualSequence;
};
const std::vector<ModifiedKeyName>& modifiedKeyNames();

// Sequences that terminals send for the plain keys besides those of their
// terminfo entry: the cursor keys in either keypad mode (CSI A as well as
// SS3 A for Up), and the vt220 and rxvt forms of Home, End and F1..F4.
struct KeySequence {
  const char* bytes;
  int keycode;  // ncurses key code
};
const std::vector<KeySequence>& alternativeKeySequences();

class TerminalKeyDecoder {
 public:
  // Learns the key codes that ncurses gave the extended capabilities of
  // modifiedKeyNames() for this terminal. `codeFor` gives the code of a
  // capability, or 0 or less when the terminal has none.
  void learnModifiedKeys(const std::function<int(const char*)>& codeFor);

  // A character as ncurses' wide-character input gives it.
  DecodedKey decodeCharacter(char32_t ch) const;

  // A key code (KEY_UP, KEY_F(1), a learned code, ...).
  DecodedKey decodeKeycode(int keycode) const;

 private:
  std::vector<std::pair<int, std::uint8_t>> modified_;  // key code, scan code
};

// UTF-8 as it is typed, byte by byte. The length of the sequence that
// `lead` begins (1 for ASCII); 0 for a byte that begins none (a
// continuation byte, 0xC0, 0xC1, 0xF5..0xFF).
int utf8SequenceLength(std::uint8_t lead);

// The character of a whole sequence; std::nullopt for a malformed one (a
// bad continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
//   "\x41" -> U+0041   "\xc3\xa9" -> U+00E9   "\xe2\x95\x94" -> U+2554
//   "\xc0\xaf" (overlong "/") -> nullopt   "\xed\xa0\x80" (surrogate) -> nullopt
std::optional<char32_t> decodeUtf8(std::string_view bytes);

// The key of Alt with `ch`, which terminals send as Esc followed at once by
// `ch`; std::nullopt for a character that has no Alt scan code.
std::optional<Key> altKeyFor(char32_t ch);

// Control sequences that reach the program as input without being a key it
// knows: answers of the terminal (device attributes, the kitty graphics
// reply, colour and status reports), reports that another program left
// switched on (focus, mouse, bracketed paste), and keys of other keyboard
// protocols. Each is dropped whole, not typed. The forms, after Esc:
//   [ params intermediates final     CSI; "[M" and three bytes: a mouse report
//   O params final                   SS3
//   ] ... BEL or Esc \               OSC
//   P, _, ^ or X ... Esc \           DCS, APC, PM, SOS
// with params 0x30..0x3F, intermediates 0x20..0x2F, final 0x40..0x7E.
enum class SequenceMatch {
  kNone,     // these bytes are no control sequence
  kPartial,  // the start of one
  kWhole,    // exactly one whole sequence
};
//   "\x1b[?62;4c" -> kWhole   "\x1b[?62" -> kPartial   "\x1b[<0;10;10M" -> kWhole
//   "\x1b_Gi=31;OK\x1b\\" -> kWhole   "\x1b_Gi=31" -> kPartial   "\x1b[1\xc3" -> kNone
//   "\x1bO" -> kPartial (Alt+O when nothing follows)   "\x1bx" -> kNone
SequenceMatch matchControlSequence(std::string_view bytes);

}  // namespace quarlent
