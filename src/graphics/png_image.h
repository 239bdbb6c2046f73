#pragma once
// The graphics surface as a PNG picture file.
#include <filesystem>
#include <string>

namespace quarlent {

class GraphicsSurface;

// Writes the whole 640 x 480 surface as a palette image whose palette is
// the screens' 16 colours, so that each pixel's index in the file is its
// colour index on the surface. Gives false and the reason in `error` when
// the file cannot be written; no partial file is left behind then.
bool writePng(const GraphicsSurface& surface, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace quarlent
