// The graphics screen as one sixel image.
//
// The surface already holds palette indexes, so the encoder is handed them
// as 8-bit paletted pixels with the 16 screen colours as its fixed palette:
// nothing is quantised, dithered, reordered or dropped, and colour register
// n of the image is palette index n. Sixel colour registers are given in
// percent, so a channel of 170 travels as 67 %; that rounding is the
// protocol's, not ours.
#include <sixel.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/graphics_surface.h"
#include "graphics/palette.h"
#include "picture/picture.h"

namespace quarlent {
namespace {

int appendToString(char* data, int size, void* target) {
  static_cast<std::string*>(target)->append(data, static_cast<std::size_t>(size));
  return 0;
}

// Owns one reference to a libsixel object.
template <typename T, void (*Unref)(T*)>
struct SixelRef {
  T* object = nullptr;
  SixelRef() = default;
  SixelRef(const SixelRef&) = delete;
  SixelRef& operator=(const SixelRef&) = delete;
  ~SixelRef() {
    if (object != nullptr) Unref(object);
  }
};

void check(SIXELSTATUS status, const char* what) {
  if (SIXEL_FAILED(status)) throw std::runtime_error(std::string("sixel: ") + what);
}

}  // namespace

std::string encodeSixel(const GraphicsSurface& surface) {
  std::string out;
  // Roughly what a schematic screen needs; avoids regrowing the buffer.
  out.reserve(32 * 1024);

  SixelRef<sixel_output_t, sixel_output_unref> output;
  check(sixel_output_new(&output.object, appendToString, &out, nullptr), "output");
  // Repeat counts as long as a whole row: one "!640~" instead of three
  // introducers capped at 255.
  sixel_output_set_gri_arg_limit(output.object, 0);
  sixel_output_set_encode_policy(output.object, SIXEL_ENCODEPOLICY_SIZE);
  sixel_output_set_palette_type(output.object, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_8bit_availability(output.object, 0);

  SixelRef<sixel_dither_t, sixel_dither_unref> dither;
  check(sixel_dither_new(&dither.object, static_cast<int>(kPalette.size()), nullptr), "dither");
  std::array<unsigned char, kPalette.size() * 3> palette{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[3 * i] = kPalette[i].r;
    palette[3 * i + 1] = kPalette[i].g;
    palette[3 * i + 2] = kPalette[i].b;
  }
  sixel_dither_set_palette(dither.object, palette.data());
  sixel_dither_set_diffusion_type(dither.object, SIXEL_DIFFUSE_NONE);
  // Paletted input is taken index for index; the palette is written as set.
  sixel_dither_set_pixelformat(dither.object, SIXEL_PIXELFORMAT_PAL8);

  // libsixel takes a mutable buffer but does not write to paletted input;
  // a copy keeps the surface untouched whatever it does.
  std::vector<unsigned char> pixels(surface.pixels().begin(), surface.pixels().end());
  check(sixel_encode(pixels.data(), GraphicsSurface::kWidth, GraphicsSurface::kHeight, 8,
                     dither.object, output.object),
        "encode");
  return out;
}

}  // namespace quarlent
