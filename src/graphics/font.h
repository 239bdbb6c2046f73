#pragma once
// The 8 x 16 code page 437 character font of the graphics screen. The
// program carries its glyphs: the build takes them from the system's
// console fonts (tools/make_font) and compiles them in, so the program
// needs no font file at run time.
#include <array>
#include <cstdint>

namespace quarlent {

class Font8x16 {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;
  static constexpr std::size_t kFileSize = 256 * kHeight;  // one byte per glyph row, as make_font writes them

  // Row `y` (0..15) of the glyph of `code`; bit 7 is the leftmost pixel.
  std::uint8_t row(std::uint8_t code, int y) const { return bits_[code * kHeight + y]; }
  bool pixel(std::uint8_t code, int x, int y) const { return (row(code, y) >> (7 - x)) & 1; }

  // The font of the screens, built into the program.
  static const Font8x16& builtIn();

  // A font of 256 glyphs of 16 bytes each, in code order.
  static Font8x16 fromBytes(const std::array<std::uint8_t, kFileSize>& bytes);

 private:
  std::array<std::uint8_t, kFileSize> bits_{};
};

}  // namespace quarlent
