#pragma once
// The 8 x 16 code page 437 character font of the graphics screen, read from
// the data file that the build makes from the system's console fonts.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quarlent {

class Font8x16 {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;
  static constexpr std::size_t kFileSize = 256 * kHeight;  // one byte per glyph row

  // Row `y` (0..15) of the glyph of `code`; bit 7 is the leftmost pixel.
  std::uint8_t row(std::uint8_t code, int y) const { return bits_[code * kHeight + y]; }
  bool pixel(std::uint8_t code, int x, int y) const { return (row(code, y) >> (7 - x)) & 1; }

  // Reads the font file: 256 glyphs of 16 bytes each, in code order.
  // Gives std::nullopt and the reason in `error` when it cannot.
  static std::optional<Font8x16> load(const std::filesystem::path& file, std::string* error = nullptr);

  static Font8x16 fromBytes(const std::array<std::uint8_t, kFileSize>& bytes);

 private:
  std::array<std::uint8_t, kFileSize> bits_{};
};

// Name of the font file in the data directory.
inline constexpr const char* kFontFileName = "CP437-8X16.FNT";

}  // namespace quarlent
