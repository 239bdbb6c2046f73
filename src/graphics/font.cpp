#include "graphics/font.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quarlent {

Font8x16 Font8x16::fromBytes(const std::array<std::uint8_t, kFileSize>& bytes) {
  Font8x16 font;
  font.bits_ = bytes;
  return font;
}

// The file is the bare glyph rows and nothing else, so its size is the only
// check there is: anything but exactly 4096 bytes is not a font file.
std::optional<Font8x16> Font8x16::load(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Font8x16> {
    if (error) *error = "font file " + file.string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(std::strerror(errno));
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("read error");
  if (data.size() != kFileSize) {
    return fail("holds " + std::to_string(data.size()) + " bytes, a font file has exactly " +
                std::to_string(kFileSize));
  }
  std::array<std::uint8_t, kFileSize> bytes;
  std::memcpy(bytes.data(), data.data(), kFileSize);
  return fromBytes(bytes);
}

}  // namespace quarlent
