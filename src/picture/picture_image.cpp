/*
 * Copies the drawing surface into an image of palette indexes, at a scale given as a fraction.
 * scalePicture settles the rows and the scale, then takes one of two paths: enlargement repeats
 * indexes, while reduction weighs the source pixels under each image pixel and may add blended
 * colours. Both paths start from the entries of kPalette, so an unblended index means the same
 * colour in either result. The table of blends lives for one picture only.
 */
#include "picture/picture_image.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "graphics/graphics_surface.h"

namespace quarlent {
namespace {

constexpr int kCellHeight = GraphicsSurface::kHeight / GraphicsSurface::kTextRows;  // 16
// Pixels are stored as std::uint8_t, so 255 is the highest index they can hold.
constexpr std::size_t kMostColours = 256;
// Must stay even: reduced() recognises a half-and-half blend by steps * 2 == kBlendSteps.
constexpr int kBlendSteps = 8;

// The source pixels one image pixel covers along one axis, and by how much:
// with the scale n / d an image pixel i spans [i d, (i + 1) d) and a source
// pixel j spans [j n, (j + 1) n), both in units of 1 / n source pixel.
struct Coverage {
  int first = 0;            // the first source pixel touched
  std::vector<int> weight;  // of source pixels first, first + 1, ...
};

// Uses whole numbers only, so no rounding error builds up along the axis. At 3/4 pixel 0 spans [0,
// 4) and gets source pixels 0 and 1 with weights 3 and 1; pixel 1 spans [4, 8) and gets 1 and 2
// with weights 2 and 2. The weights of one pixel add up to the denominator.
std::vector<Coverage> coverageAlong(int imageLength, PictureScale scale) {
  std::vector<Coverage> out(static_cast<std::size_t>(imageLength));
  const long long n = scale.numerator;
  const long long d = scale.denominator;
  for (int i = 0; i < imageLength; ++i) {
    const long long begin = i * d;
    const long long end = begin + d;
    Coverage& c = out[static_cast<std::size_t>(i)];
    c.first = static_cast<int>(begin / n);
    for (long long j = c.first; j * n < end; ++j) {
      const long long overlap = std::min(end, (j + 1) * n) - std::max(begin, j * n);
      c.weight.push_back(static_cast<int>(overlap));
    }
  }
  return out;
}

// Adding half of kBlendSteps rounds to the nearest value: one step of 255 into 0 gives (255 + 4) /
// 8 = 32, not 31.
Rgb blend(Rgb main, Rgb other, int otherSteps) {
  auto mix = [&](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(((kBlendSteps - otherSteps) * a + otherSteps * b + kBlendSteps / 2) / kBlendSteps);
  };
  return Rgb{mix(main.r, other.r), mix(main.g, other.g), mix(main.b, other.b)};
}

PictureImage enlarged(const GraphicsSurface& surface, int factor, int sourceHeight) {
  PictureImage image;
  image.width = GraphicsSurface::kWidth * factor;
  image.height = sourceHeight * factor;
  image.palette.assign(kPalette.begin(), kPalette.end());
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
    for (int x = 0; x < image.width; ++x) row[x] = surface.pixel(x / factor, y / factor) & 15;
  }
  return image;
}

PictureImage reduced(const GraphicsSurface& surface, PictureScale scale, int sourceHeight) {
  PictureImage image;
  image.width = scale.of(GraphicsSurface::kWidth);
  image.height = scale.of(sourceHeight);
  image.palette.assign(kPalette.begin(), kPalette.end());
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const std::vector<Coverage> columns = coverageAlong(image.width, scale);
  const std::vector<Coverage> rows = coverageAlong(image.height, scale);
  // (main colour, other colour, eighths of the other) -> palette index
  std::map<std::tuple<int, int, int>, std::uint8_t> blends;

  for (int y = 0; y < image.height; ++y) {
    const Coverage& cy = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < image.width; ++x) {
      const Coverage& cx = columns[static_cast<std::size_t>(x)];
      // The area each colour covers, as column weight times row weight. The areas add up to the
      // square of the denominator, 16 at 3/4.
      std::array<long long, 16> weight{};
      for (std::size_t j = 0; j < cy.weight.size(); ++j) {
        for (std::size_t i = 0; i < cx.weight.size(); ++i) {
          const int colour = surface.pixel(cx.first + static_cast<int>(i), cy.first + static_cast<int>(j)) & 15;
          weight[static_cast<std::size_t>(colour)] += static_cast<long long>(cx.weight[i]) * cy.weight[j];
        }
      }
      int main = 0;
      // The strict comparison gives a tie to the lower index.
      for (int k = 1; k < 16; ++k) {
        if (weight[static_cast<std::size_t>(k)] > weight[static_cast<std::size_t>(main)]) main = k;
      }
      int other = -1;
      for (int k = 0; k < 16; ++k) {
        if (k == main || weight[static_cast<std::size_t>(k)] == 0) continue;
        if (other < 0 || weight[static_cast<std::size_t>(k)] > weight[static_cast<std::size_t>(other)]) other = k;
      }
      std::uint8_t index = static_cast<std::uint8_t>(main);
      if (other >= 0) {
        const long long a = weight[static_cast<std::size_t>(main)];
        const long long b = weight[static_cast<std::size_t>(other)];
        // The other colour's share of the two, to the nearest eighth; a third colour does not
        // count. At 3/4 a one-pixel line with weight 1 of 4 covers 4 of 16, so steps is (32 + 8) /
        // 16 = 2. Since b is at most a, steps never exceeds 4, and a share below a sixteenth gives
        // 0, which leaves the main colour.
        int steps = static_cast<int>((kBlendSteps * b + (a + b) / 2) / (a + b));
        if (steps > 0) {
          // Half and half is one colour whichever covers more.
          const auto key = steps * 2 == kBlendSteps ? std::tuple{std::min(main, other), std::max(main, other), steps}
                                                    : std::tuple{main, other, steps};
          const auto found = blends.find(key);
          if (found != blends.end()) {
            index = found->second;
          } else if (image.palette.size() < kMostColours) {
            index = static_cast<std::uint8_t>(image.palette.size());
            image.palette.push_back(blend(kPalette[static_cast<std::size_t>(std::get<0>(key))],
                                          kPalette[static_cast<std::size_t>(std::get<1>(key))], steps));
            blends.emplace(key, index);
          }
        }
      }
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = index;
    }
  }
  return image;
}

}  // namespace

PictureImage scalePicture(const GraphicsSurface& surface, PictureScale scale, int textRows) {
  const int sourceHeight = std::clamp(textRows, 0, GraphicsSurface::kTextRows) * kCellHeight;
  // coverageAlong divides by the numerator, so a scale without two positive parts becomes 1/1
  // before either path is taken.
  if (scale.numerator <= 0 || scale.denominator <= 0) scale = PictureScale{1, 1};
  if (scale.enlarges()) return enlarged(surface, scale.numerator, sourceHeight);
  return reduced(surface, scale, sourceHeight);
}

PictureImage pictureAsDrawn(const GraphicsSurface& surface) {
  return scalePicture(surface, PictureScale{1, 1}, GraphicsSurface::kTextRows);
}

}  // namespace quarlent
