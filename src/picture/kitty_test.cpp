// The kitty transmission taken apart as the terminal takes it: escape
// codes, control keys, chunk sizes and the m flags, then the joined base64
// payload decoded and the PNG read back to pixels.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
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

// One escape sequence of the transmission. A key that comes twice keeps its last value, and a key
// without an equals sign maps to an empty string.
struct Chunk {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// APC G key=value,... ; payload ST, one after another and nothing else.
std::vector<Chunk> splitChunks(std::string_view data, std::string* error) {
  std::vector<Chunk> chunks;
  while (!data.empty()) {
    // Each turn takes one sequence off the front, so stray bytes between two sequences or after
    // the last one fail here on the next turn.
    if (!data.starts_with("\x1b_G")) {
      *error = "chunk does not start with APC G";
      return chunks;
    }
    const std::size_t end = data.find("\x1b\\");
    const std::size_t semicolon = data.find(';');
    // npos is the largest std::size_t, so a missing semicolon also counts as lying behind the ST.
    if (end == std::string_view::npos || semicolon > end) {
      *error = "chunk without payload or ST";
      return chunks;
    }
    Chunk chunk;
    // The introducer ESC _ G is three bytes long, so the keys begin at offset 3.
    std::string_view keys = data.substr(3, semicolon - 3);
    while (!keys.empty()) {
      const std::size_t comma = keys.find(',');
      // For the last pair comma is npos, and substr then takes all that is left.
      const std::string_view pair = keys.substr(0, comma);
      const std::size_t eq = pair.find('=');
      chunk.keys[std::string(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
      keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 1);
    }
    chunk.payload = std::string(data.substr(semicolon + 1, end - semicolon - 1));
    chunks.push_back(chunk);
    data.remove_prefix(end + 2);
  }
  return chunks;
}

// Strict decoder: a length that is no multiple of 4, or a character outside the alphabet, clears
// *ok and ends the loop. Whatever was decoded up to then is still returned, so callers must look
// at *ok first. Empty text counts as valid.
std::vector<std::uint8_t> decodeBase64(std::string_view text, bool* ok) {
  auto value = [](char ch) -> int {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> out;
  *ok = text.size() % 4 == 0;
  for (std::size_t i = 0; *ok && i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is accepted only at the end of the last group. An equals sign anywhere else goes
    // through value(), gives -1 and fails the decoding.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits. "TQ==" has the values 19 and 16, which make the group
      // 0x4D0000; with pad at 2 only the byte 0x4D is kept.
      const int v = k >= 4 - pad ? 0 : value(text[i + k]);
      if (v < 0) *ok = false;
      group = group << 6 | static_cast<std::uint32_t>(v & 63);
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

// What takeApart found. The other members are complete only while error is empty.
struct Decoded {
  std::string error;
  std::string joined;  // the whole base64 payload
  std::vector<std::uint8_t> png;
};

// Checks the escape-code framing of `data` as the protocol demands it and
// gives the PNG it carries. With `fillGrid` the first chunk asks for the
// 80 x 30 cells, without it for no size at all.
Decoded takeApart(const std::string& data, bool fillGrid = false) {
  Decoded d;
  const std::vector<Chunk> chunks = splitChunks(data, &d.error);
  if (!d.error.empty()) return d;
  if (chunks.empty()) {
    d.error = "no chunk";
    return d;
  }
  const Chunk& first = chunks.front();
  // The value of m depends on whether more chunks follow, so here it only has to be present; the
  // loop over the chunks below compares it.
  std::map<std::string, std::string> wanted = {{"a", "T"}, {"f", "100"}, {"q", "2"}, {"C", "1"}, {"m", ""}};
  if (fillGrid) {
    wanted["c"] = "80";
    wanted["r"] = "30";
  }
  for (const auto& [key, want] : wanted) {
    auto it = first.keys.find(key);
    if (it == first.keys.end() || (key != "m" && it->second != want)) {
      d.error = "first chunk lacks " + key + "=" + want;
      return d;
    }
  }
  // Every wanted key has been found by now, so an equal count proves there is no other. Without
  // fillGrid a stray c or r would make six keys instead of five.
  if (first.keys.size() != wanted.size()) {
    d.error = "first chunk has keys beyond " + std::to_string(wanted.size());
    return d;
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& chunk = chunks[i];
    const bool last = i + 1 == chunks.size();
    const std::string where = "chunk " + std::to_string(i) + ": ";
    // These checks overwrite each other's message, so the last one that fails is reported, for the
    // first chunk that has a fault.
    if (chunk.payload.size() > 4096) d.error = where + "more than 4096 bytes";
    if (!last && chunk.payload.size() % 4 != 0) d.error = where + "not whole base64 groups";
    if (chunk.payload.empty()) d.error = where + "empty";
    auto m = chunk.keys.find("m");
    if (m == chunk.keys.end() || m->second != (last ? "0" : "1")) d.error = where + "wrong m flag";
    for (const auto& entry : chunk.keys) {
      if (i > 0 && entry.first != "m" && entry.first != "q") d.error = where + "key " + entry.first + " after the first";
    }
    if (!d.error.empty()) return d;
    d.joined += chunk.payload;
  }
  bool ok = false;
  d.png = decodeBase64(d.joined, &ok);
  if (!ok) d.error = "payload is not base64";
  return d;
}

// The PNG read back: paletted and colours describe the file as it was encoded, while rgb holds the
// expanded pixels, three bytes each, row by row.
struct PngPicture {
  std::string error;
  bool paletted = false;
  unsigned colours = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

PngPicture readPng(const std::vector<std::uint8_t>& png) {
  PngPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    picture.error = image.message;
    return picture;
  }
  // The file's own format has to be read before image.format is set to RGB below, which asks
  // libpng to convert and also determines PNG_IMAGE_SIZE.
  picture.paletted = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  picture.colours = image.colormap_entries;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) picture.error = image.message;
  return picture;
}

GraphicsSurface resultsSurface() { return test::resultsSurface(); }
GraphicsSurface noiseSurface() { return test::noiseSurface(47); }

TEST(EncodeKitty, ChunksCarryAPngOfTheSamePixels) {
  const struct {
    const char* name;
    std::function<PictureImage()> make;
    bool fillGrid;
    // A lower bound on the chunks, so that a case meant to test splitting cannot pass with a
    // single one.
    std::size_t minChunks;
  } cases[] = {
      {"cleared screen", [] { return pictureAsDrawn(GraphicsSurface{}); }, true, 1},
      {"results screen", [] { return pictureAsDrawn(resultsSurface()); }, true, 1},
      // Incompressible: dozens of chunks, so every m=1 and the final m=0.
      {"random pixels of all 16 colours", [] { return pictureAsDrawn(noiseSurface()); }, true, 30},
      {"results screen twice as large, one pixel for one", [] { return scalePicture(resultsSurface(), {2, 1}, 30); },
       false, 1},
      // More than 16 colours: eight bits a pixel.
      {"results screen at three quarters", [] { return scalePicture(resultsSurface(), {3, 4}, 30); }, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureImage image = c.make();
    const std::string data = encodeKitty(image, c.fillGrid);
    const Decoded d = takeApart(data, c.fillGrid);
    ASSERT_EQ(d.error, "");
    // Rounds up to whole chunks. The noise has 640 * 480 / 2 = 153600 bytes of pixels; if deflate
    // saves nothing, that is 204800 base64 characters or 50 chunks, well above the 30 asked for.
    EXPECT_GE((d.joined.size() + 4095) / 4096, c.minChunks);
    const PngPicture picture = readPng(d.png);
    ASSERT_EQ(picture.error, "");
    EXPECT_TRUE(picture.paletted);
    EXPECT_EQ(picture.colours, image.palette.size());
    // The sizes must match before the loop, which computes offsets into picture.rgb from the
    // image's width and height.
    ASSERT_EQ(picture.width, image.width);
    ASSERT_EQ(picture.height, image.height);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
        const Rgb want = image.palette[image.at(x, y)];
        // Colours are compared, not indexes, since the PNG was expanded to RGB. The counter goes
        // up for each differing pixel, but only the first five are reported one by one.
        if ((p[0] != want.r || p[1] != want.g || p[2] != want.b) && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from palette entry " << int{image.at(x, y)};
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The last base64 group comes with no, one or two padding characters
// depending on the PNG's length; a few pictures of different sizes give
// every case.
TEST(EncodeKitty, PayloadOfEveryLengthDecodes) {
  // The PNG lengths modulo 3 seen so far: 0 gives no padding, 1 gives two characters and 2 gives
  // one. The loop stops once all three have turned up, or after 24 pictures.
  std::set<std::size_t> remainders;
  GraphicsSurface surface;
  for (int n = 0; n < 24 && remainders.size() < 3; ++n) {
    SCOPED_TRACE("pixels set: " + std::to_string(n));
    // The surface outlives the turn, so each picture has the earlier points as well as the new
    // one. The remainders keep points on the surface: n = 18 gives x = 666 % 640 = 26 and y = 954
    // % 480 = 474.
    surface.plotPoint(37 * n % GraphicsSurface::kWidth, 53 * n % GraphicsSurface::kHeight);
    const Decoded d = takeApart(encodeKitty(pictureAsDrawn(surface), true), true);
    ASSERT_EQ(d.error, "");
    remainders.insert(d.png.size() % 3);
    const PngPicture picture = readPng(d.png);
    ASSERT_EQ(picture.error, "");
    // Looks up each point plotted so far by the same formula and checks its red byte.
    for (int k = 0; k <= n; ++k) {
      const std::size_t at = (static_cast<std::size_t>(53 * k % GraphicsSurface::kHeight) * GraphicsSurface::kWidth +
                              static_cast<std::size_t>(37 * k % GraphicsSurface::kWidth)) * 3;
      EXPECT_EQ(picture.rgb[at], 255);
    }
  }
  EXPECT_EQ(remainders.size(), 3u);
}

// The limit is on the whole transmission, escape codes included. Base64 turns 3 bytes into 4
// characters, so 16384 characters leave room for a PNG of at most 12288 bytes.
TEST(EncodeKitty, ResultsScreenIsSmall) {
  // Four bits a pixel would be 150 KB before deflate; the screen's long
  // runs must bring it well below a tenth of that.
  EXPECT_LT(encodeKitty(pictureAsDrawn(resultsSurface()), true).size(), 16u * 1024u);
}

}  // namespace
}  // namespace quarlent
