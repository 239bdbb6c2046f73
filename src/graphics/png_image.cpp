#include "graphics/png_image.h"

#include <png.h>

#include <array>
#include <cstring>

#include "graphics/graphics_surface.h"
#include "graphics/palette.h"

namespace quarlent {

// libpng's simplified interface writes a colour-mapped image straight from
// the index buffer and the colour map, and keeps its own error recovery
// inside the library: no jump crosses this code.
bool writePng(const GraphicsSurface& surface, const std::filesystem::path& file, std::string* error) {
  std::array<png_byte, 3 * kPalette.size()> colourMap;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colourMap[3 * i] = kPalette[i].r;
    colourMap[3 * i + 1] = kPalette[i].g;
    colourMap[3 * i + 2] = kPalette[i].b;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = GraphicsSurface::kWidth;
  image.height = GraphicsSurface::kHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  const int ok = png_image_write_to_file(&image, file.c_str(), 0, surface.pixels().data(),
                                         GraphicsSurface::kWidth, colourMap.data());
  if (!ok && error) *error = "cannot write " + file.string() + ": " + image.message;
  png_image_free(&image);
  return ok != 0;
}

}  // namespace quarlent
