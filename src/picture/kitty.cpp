// The graphics screen as one kitty graphics transmission.
//
// Payload: a 4-bit paletted PNG of the 16 screen colours, which the
// terminal decodes itself (f=100). A schematic is mostly long runs of one
// index, so this is far smaller than raw RGB even when that is deflated.
// Keys of the first chunk: a=T transmit and show at the cursor, q=2 no
// replies (they would arrive as stray input), C=1 the cursor stays where it
// was; and, when the picture is to fill the grid, c=80,r=30: the terminal
// stretches it over exactly the 80 x 30 text grid whatever its cell size.
// Without them it shows the image one pixel for one. Later chunks carry
// only m (and q).
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_image.h"

namespace quarlent {
namespace {

// ---------------------------------------------------------------- PNG ---

void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Bits a pixel: four for the 16 screen colours, eight for a palette with
// blends.
int bitDepth(const PictureImage& image) { return image.palette.size() <= 16 ? 4 : 8; }

std::size_t rowBytes(const PictureImage& image) {
  return bitDepth(image) == 4 ? (static_cast<std::size_t>(image.width) + 1) / 2 : static_cast<std::size_t>(image.width);
}

// At four bits two pixels to a byte, the left one in the high nibble.
std::vector<std::uint8_t> packRows(const PictureImage& image) {
  if (bitDepth(image) == 8) return image.pixels;
  const std::size_t stride = rowBytes(image);
  std::vector<std::uint8_t> packed(stride * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto nibble = static_cast<std::uint8_t>(image.at(x, y) & 15);
      packed[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 2)] |=
          static_cast<std::uint8_t>(x % 2 == 0 ? nibble << 4 : nibble);
    }
  }
  return packed;
}

// Kept free of objects with destructors: libpng reports errors by longjmp.
bool writePng(png_structp png, png_infop info, const PictureImage& image, const std::uint8_t* packed,
              const png_color* colours, std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendPngBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               bitDepth(image), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, static_cast<int>(image.palette.size()));
  // Paletted rows gain nothing from filters; the runs deflate best as they are.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Level 6 against 9 measured 3.6 against 18.9 ms for the results
  // screen, for 8.1 against 6.7 KB: sent to a terminal the smaller image
  // arrives sooner only over a link slower than about 0.75 Mbit/s.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, packed + static_cast<std::size_t>(y) * rowBytes(image));
  png_write_end(png, nullptr);
  return true;
}

std::vector<std::uint8_t> encodePng(const PictureImage& image) {
  const std::vector<std::uint8_t> packed = packRows(image);
  std::vector<png_color> colours;
  for (const Rgb& c : image.palette) colours.push_back(png_color{c.r, c.g, c.b});
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("png: cannot start the encoder");
  png_infop info = png_create_info_struct(png);
  const bool ok = info != nullptr && writePng(png, info, image, packed.data(), colours.data(), &out);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("png: encoding failed");
  return out;
}

// ------------------------------------------------------------- base64 ---

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The protocol's limit for one chunk; a multiple of 4, so every chunk but
// the last holds whole base64 groups.
constexpr std::size_t kChunkBytes = 4096;

}  // namespace

std::string encodeKitty(const PictureImage& image, bool fillGrid) {
  const std::string payload = base64(encodePng(image));
  std::string out;
  out.reserve(payload.size() + (payload.size() / kChunkBytes + 1) * 16 + 32);
  for (std::size_t at = 0; at < payload.size(); at += kChunkBytes) {
    if (at > 0) {
      out += "\x1b_Gq=2,";
    } else {
      out += fillGrid ? "\x1b_Ga=T,f=100,q=2,C=1,c=80,r=30," : "\x1b_Ga=T,f=100,q=2,C=1,";
    }
    out += at + kChunkBytes < payload.size() ? "m=1;" : "m=0;";
    out.append(payload, at, kChunkBytes);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace quarlent
