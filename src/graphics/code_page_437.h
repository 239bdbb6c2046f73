#pragma once
// The character set of the screens: code page 437. Cells hold a code 0..255;
// the terminal, the font reader and the JSON panel need its Unicode glyph.
#include <cstdint>
#include <optional>
#include <string>

namespace quarlent {

// The Unicode character that shows the code page 437 glyph of `code`
// (0 shows as a blank, 1..31 and 127 as their graphic glyphs).
char32_t cp437ToUnicode(std::uint8_t code);

// The code whose glyph is `ch`, if code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// UTF-8 text of a string of code page 437 codes.
std::string cp437ToUtf8(const std::string& codes);

// Appends the UTF-8 encoding of `ch` to `out`.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace quarlent
