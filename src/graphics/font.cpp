#include "graphics/font.h"

namespace quarlent {

// Defined in the source that make_font generates at build time.
extern const std::array<std::uint8_t, Font8x16::kFileSize> kBuiltInGlyphs;

Font8x16 Font8x16::fromBytes(const std::array<std::uint8_t, kFileSize>& bytes) {
  Font8x16 font;
  font.bits_ = bytes;
  return font;
}

const Font8x16& Font8x16::builtIn() {
  static const Font8x16 font = fromBytes(kBuiltInGlyphs);
  return font;
}

}  // namespace quarlent
