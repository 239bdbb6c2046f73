#pragma once
// The picture of a sweep: target against simulated frequency, the
// frequency error and the output amplitude over the range, drawn on the
// 640 x 480 16-colour surface with the 8 x 16 font and written as PNG.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarlent {

class Font8x16;
class GraphicsSurface;

struct SweepPlotPoint {
  double targetHz = 0;
  // What the design's own relation f = 0.065 / (rPhase x cPhase) gives with
  // the standard phase capacitor: the error that the capacitor series
  // alone makes.
  double networkHz = 0;
  bool simulated = false;
  bool oscillates = false;
  std::optional<double> simulatedHz;    // with `oscillates`
  std::optional<double> amplitudeVrms;  // with `oscillates`
};

// Paints the whole surface (white background) with the three panels, the
// frequency axis and a legend; `title` goes on the top line.
void drawSweepPlot(GraphicsSurface& surface, const Font8x16& font, const std::vector<SweepPlotPoint>& points,
                   const std::string& title);

// Draws and writes the picture; false and the reason in `error` when the
// font or the file fails.
bool writeSweepPlot(const std::vector<SweepPlotPoint>& points, const std::string& title,
                    const std::filesystem::path& file, std::string* error);

}  // namespace quarlent
