// The sixel picture, read back by a small decoder of the sixel grammar as a
// terminal reads it: colour registers, raster attributes, repeats, carriage
// returns and band feeds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics_surface.h"
#include "graphics/palette.h"
#include "picture/picture.h"
#include "picture/picture_image.h"
#include "picture/test_scene.h"

namespace quarlent {
namespace {

constexpr std::uint8_t kUnpainted = 0xFF;

struct Register {
  int r = -1, g = -1, b = -1;  // percent
};

struct SixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // kUnpainted where no sixel reached
  std::array<Register, 256> registers{};
  std::string error;  // empty when the data followed the grammar

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// DCS P1;P2;P3 q <body> ST, with "Pan;Pad;Ph;Pv raster attributes that
// must come first (the picture's size is taken from them).
SixelImage decodeSixel(std::string_view data) {
  SixelImage image;
  auto fail = [&](const std::string& why) {
    image.error = why;
    return image;
  };
  if (!data.starts_with("\x1bP")) return fail("no DCS");
  if (!data.ends_with("\x1b\\")) return fail("no ST");
  const std::size_t q = data.find('q');
  if (q == std::string_view::npos) return fail("no q");
  std::string_view body = data.substr(q + 1, data.size() - q - 3);
  std::size_t at = 0;
  auto number = [&]() -> std::optional<int> {
    if (at >= body.size() || body[at] < '0' || body[at] > '9') return std::nullopt;
    int value = 0;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9') value = value * 10 + (body[at++] - '0');
    return value;
  };
  auto numbers = [&]() {
    std::vector<int> values;
    do {
      std::optional<int> v = number();
      values.push_back(v.value_or(0));
    } while (at < body.size() && body[at] == ';' && ++at);
    return values;
  };

  if (at >= body.size() || body[at] != '"') return fail("no raster attributes");
  ++at;
  const std::vector<int> raster = numbers();
  if (raster.size() != 4) return fail("raster attributes need four numbers");
  image.width = raster[2];
  image.height = raster[3];
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kUnpainted);

  int colour = 0;
  int x = 0;
  int band = 0;
  while (at < body.size()) {
    const char ch = body[at];
    if (ch == '#') {
      ++at;
      const std::vector<int> values = numbers();
      if (values[0] < 0 || values[0] > 255) return fail("register out of range");
      colour = values[0];
      if (values.size() == 5) {
        if (values[1] != 2) return fail("colour not given as RGB");
        image.registers[colour] = {values[2], values[3], values[4]};
      } else if (values.size() != 1) {
        return fail("bad colour introducer");
      }
    } else if (ch == '!') {
      ++at;
      const std::optional<int> count = number();
      if (!count || at >= body.size() || body[at] < '?' || body[at] > '~') return fail("bad repeat");
      for (int i = 0; i < *count; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          if (((body[at] - '?') >> bit & 1) && x < image.width && y < image.height) {
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(colour);
          }
        }
      }
      ++at;
    } else if (ch >= '?' && ch <= '~') {
      for (int bit = 0; bit < 6; ++bit) {
        const int y = band * 6 + bit;
        if (((ch - '?') >> bit & 1) && x < image.width && y < image.height) {
          image.pixels[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(colour);
        }
      }
      ++x;
      ++at;
    } else if (ch == '$') {
      x = 0;
      ++at;
    } else if (ch == '-') {
      x = 0;
      ++band;
      ++at;
    } else {
      return fail(std::string("unexpected byte ") + std::to_string(static_cast<unsigned char>(ch)));
    }
  }
  return image;
}

int percent(std::uint8_t channel) { return static_cast<int>(std::lround(channel * 100.0 / 255.0)); }

// The image decodes to the picture's indexes, every register to its
// palette entry.
void expectSamePicture(const PictureImage& picture, const std::string& sixel) {
  const SixelImage image = decodeSixel(sixel);
  ASSERT_EQ(image.error, "");
  ASSERT_EQ(image.width, picture.width);
  ASSERT_EQ(image.height, picture.height);
  for (std::size_t i = 0; i < picture.palette.size(); ++i) {
    SCOPED_TRACE("register " + std::to_string(i));
    EXPECT_EQ(image.registers[i].r, percent(picture.palette[i].r));
    EXPECT_EQ(image.registers[i].g, percent(picture.palette[i].g));
    EXPECT_EQ(image.registers[i].b, percent(picture.palette[i].b));
  }
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (image.at(x, y) != picture.at(x, y) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << int{image.at(x, y)} << " instead of "
                      << int{picture.at(x, y)};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

GraphicsSurface resultsSurface() { return test::resultsSurface(); }
GraphicsSurface noiseSurface() { return test::noiseSurface(31); }

TEST(EncodeSixel, DecodesToTheSameIndexesAndPalette) {
  const struct {
    const char* name;
    std::function<PictureImage()> make;
  } cases[] = {
      {"cleared screen", [] { return pictureAsDrawn(GraphicsSurface{}); }},
      {"results screen", [] { return pictureAsDrawn(resultsSurface()); }},
      {"random pixels of all 16 colours", [] { return pictureAsDrawn(noiseSurface()); }},
      {"results screen twice as large", [] { return scalePicture(resultsSurface(), {2, 1}, 30); }},
      // Blends beyond the 16 colours: registers 16 and up.
      {"results screen at three quarters", [] { return scalePicture(resultsSurface(), {3, 4}, 30); }},
      {"random pixels at five eighths", [] { return scalePicture(noiseSurface(), {5, 8}, 30); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureImage picture = c.make();
    expectSamePicture(picture, encodeSixel(picture));
  }
}

// A picture whose height is no multiple of six ends its last band early.
// The envelope says so (its second parameter 1: what lies beyond is left
// alone), so that a terminal does not paint the band's rest and the picture
// does not reach a text row it was kept from.
TEST(EncodeSixel, EndsAtExactlyItsHeight) {
  const PictureImage picture = scalePicture(resultsSurface(), {1, 1}, 29);
  ASSERT_EQ(picture.height, 464);
  const std::string sixel = encodeSixel(picture);
  EXPECT_TRUE(sixel.starts_with("\x1bP0;1;0q\"1;1;640;464#")) << sixel.substr(0, 20);
  const SixelImage image = decodeSixel(sixel);
  ASSERT_EQ(image.error, "");
  EXPECT_EQ(image.height, 464);
}

TEST(EncodeSixel, IsSevenBitAndCompact) {
  const std::string blank = encodeSixel(pictureAsDrawn(GraphicsSurface{}));
  const std::string results = encodeSixel(pictureAsDrawn(resultsSurface()));
  for (unsigned char ch : results) ASSERT_LT(ch, 0x80) << "C1 controls are not safe on every line";
  // One colour over the whole screen: the palette, then a repeat per band.
  EXPECT_LT(blank.size(), 1200u);
  // Run-length coded: a small fraction of one byte a pixel column per band.
  EXPECT_LT(results.size(), 24u * 1024u);
}

}  // namespace
}  // namespace quarlent
