// The graphics screen as one sixel image.
//
// The picture already holds palette indexes, so the encoder is handed them
// as 8-bit paletted pixels with the picture's palette as its fixed one:
// nothing is quantised, dithered, reordered or dropped, and colour register
// n of the image is palette index n. Sixel colour registers are given in
// percent, so a channel of 170 travels as 67 %; that rounding is the
// protocol's, not ours.
#include <sixel.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_image.h"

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

std::string encodeSixel(const PictureImage& image) {
  std::string out = "\x1bP0;1;0";
  // Roughly what a schematic screen needs; avoids regrowing the buffer.
  out.reserve(32 * 1024);

  SixelRef<sixel_output_t, sixel_output_unref> output;
  check(sixel_output_new(&output.object, appendToString, &out, nullptr), "output");
  // The envelope is ours (above), for its second parameter: 1 leaves what
  // the image's last band holds beyond its height untouched, where 0 would
  // paint it, so that the picture ends at exactly its height.
  sixel_output_set_skip_dcs_envelope(output.object, 1);
  // Repeat counts as long as a whole row: one "!640~" instead of three
  // introducers capped at 255.
  sixel_output_set_gri_arg_limit(output.object, 0);
  sixel_output_set_encode_policy(output.object, SIXEL_ENCODEPOLICY_SIZE);
  sixel_output_set_palette_type(output.object, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_8bit_availability(output.object, 0);

  SixelRef<sixel_dither_t, sixel_dither_unref> dither;
  check(sixel_dither_new(&dither.object, static_cast<int>(image.palette.size()), nullptr), "dither");
  std::vector<unsigned char> palette(image.palette.size() * 3);
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    palette[3 * i] = image.palette[i].r;
    palette[3 * i + 1] = image.palette[i].g;
    palette[3 * i + 2] = image.palette[i].b;
  }
  sixel_dither_set_palette(dither.object, palette.data());
  sixel_dither_set_diffusion_type(dither.object, SIXEL_DIFFUSE_NONE);
  // Paletted input is taken index for index; the palette is written as set.
  sixel_dither_set_pixelformat(dither.object, SIXEL_PIXELFORMAT_PAL8);

  // libsixel takes a mutable buffer but does not write to paletted input;
  // a copy keeps the image untouched whatever it does.
  std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
  check(sixel_encode(pixels.data(), image.width, image.height, 8, dither.object, output.object), "encode");
  // Without its envelope the encoder begins with the final byte of the
  // introducer.
  if (out.size() < 8 || out[7] != 'q') throw std::runtime_error("sixel: unexpected encoder output");
  out += "\x1b\\";
  return out;
}

}  // namespace quarlent
