#include "batch/sweep_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "graphics/font.h"
#include "graphics/graphics_surface.h"
#include "graphics/png_image.h"
#include "platform/data_directory.h"

namespace quarlent {

namespace {

// Palette indexes of the picture.
constexpr int kPaper = 15;
constexpr int kInk = 0;
constexpr int kGrid = 7;
constexpr int kReference = 8;
constexpr int kSimulated = 1;
constexpr int kNetwork = 2;
constexpr int kFailure = 4;

// Frame of every panel on the x axis.
constexpr int kLeft = 64;
constexpr int kRight = 628;

// Drawing on the surface pixel by pixel, in any colour, with text whose
// cells are transparent (the surface's own text cells paint their
// background black).
class Canvas {
 public:
  Canvas(GraphicsSurface& surface, const Font8x16& font) : surface_(surface), font_(font) {}

  void fill(int colour) {
    for (int y = 0; y < GraphicsSurface::kHeight; ++y) {
      for (int x = 0; x < GraphicsSurface::kWidth; ++x) dot(x, y, colour);
    }
  }

  void dot(int x, int y, int colour) {
    surface_.setForeground(colour);
    surface_.plotPoint(x, y);
  }

  // Bresenham; `dash` > 0 leaves gaps of that many pixels between dashes.
  void line(int x0, int y0, int x1, int y1, int colour, int dash = 0) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy, n = 0;
    for (;;) {
      if (dash == 0 || (n++ / dash) % 2 == 0) dot(x0, y0, colour);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  void text(int x, int y, std::string_view text, int colour) {
    for (char ch : text) {
      const auto code = static_cast<std::uint8_t>(ch);
      for (int row = 0; row < Font8x16::kHeight; ++row) {
        for (int column = 0; column < Font8x16::kWidth; ++column) {
          if (font_.pixel(code, column, row)) dot(x + column, y + row, colour);
        }
      }
      x += Font8x16::kWidth;
    }
  }

  void textRightAligned(int right, int y, std::string_view t, int colour) {
    text(right - static_cast<int>(t.size()) * Font8x16::kWidth, y, t, colour);
  }

  void square(int x, int y, int colour) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) dot(x + dx, y + dy, colour);
    }
  }

  void cross(int x, int y, int colour) {
    for (int d = -3; d <= 3; ++d) {
      dot(x + d, y + d, colour);
      dot(x + d, y - d, colour);
      dot(x + d + 1, y + d, colour);
      dot(x + d + 1, y - d, colour);
    }
  }

 private:
  GraphicsSurface& surface_;
  const Font8x16& font_;
};

// "0.1", "1", "10", "1k", "100k", "10M": the label of 10^exponent hertz.
std::string decadeLabel(int exponent) {
  static constexpr const char* kSuffix[] = {"", "k", "M", "G"};
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + "1";
  const int group = std::min(exponent / 3, 3);
  return "1" + std::string(exponent - 3 * group, '0') + kSuffix[group];
}

// The frequency axis: whole decades around the swept range.
struct LogAxis {
  int firstDecade = -1, lastDecade = 7;
  double fraction(double hz) const {
    return (std::log10(hz) - firstDecade) / static_cast<double>(lastDecade - firstDecade);
  }
  int x(double hz) const { return kLeft + static_cast<int>(std::lround(fraction(hz) * (kRight - kLeft))); }
};

// A panel: the frame from `top` to `bottom` and a value-to-row mapping.
struct Panel {
  int top, bottom;
  std::function<double(double)> position;  // value -> 0 (bottom) .. 1 (top), unclamped
  int y(double value) const {
    const double p = std::clamp(position(value), 0.0, 1.0);
    return bottom - static_cast<int>(std::lround(p * (bottom - top)));
  }
};

void frame(Canvas& canvas, const Panel& panel, const LogAxis& axis, const std::string& caption) {
  canvas.text(kLeft, panel.top - 18, caption, kInk);
  for (int d = axis.firstDecade; d <= axis.lastDecade; ++d) {
    const int x = axis.x(std::pow(10.0, d));
    canvas.line(x, panel.top, x, panel.bottom, kGrid);
  }
  canvas.line(kLeft, panel.top, kRight, panel.top, kInk);
  canvas.line(kLeft, panel.bottom, kRight, panel.bottom, kInk);
  canvas.line(kLeft, panel.top, kLeft, panel.bottom, kInk);
  canvas.line(kRight, panel.top, kRight, panel.bottom, kInk);
}

void gridRow(Canvas& canvas, const Panel& panel, double value, const std::string& label) {
  const int y = panel.y(value);
  if (y != panel.top && y != panel.bottom) canvas.line(kLeft + 1, y, kRight - 1, y, kGrid);
  canvas.textRightAligned(kLeft - 4, y - 8, label, kInk);
}

// A series of (x, value) points joined where consecutive ones both exist.
void series(Canvas& canvas, const Panel& panel, const std::vector<std::optional<std::pair<int, double>>>& points,
            int colour, bool markers) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i]) continue;
    const int x = points[i]->first, y = panel.y(points[i]->second);
    if (i + 1 < points.size() && points[i + 1]) {
      canvas.line(x, y, points[i + 1]->first, panel.y(points[i + 1]->second), colour);
    }
    if (markers) canvas.square(x, y, colour);
  }
}

}  // namespace

void drawSweepPlot(GraphicsSurface& surface, const Font8x16& font, const std::vector<SweepPlotPoint>& points,
                   const std::string& title) {
  surface.reset();
  Canvas canvas(surface, font);
  canvas.fill(kPaper);
  canvas.text(8, 2, title, kInk);

  LogAxis axis;
  if (!points.empty()) {
    double low = points.front().targetHz, high = low;
    for (const SweepPlotPoint& p : points) {
      low = std::min(low, p.targetHz);
      high = std::max(high, p.targetHz);
    }
    axis.firstDecade = static_cast<int>(std::floor(std::log10(low) + 1e-9));
    axis.lastDecade = std::max(axis.firstDecade + 1, static_cast<int>(std::ceil(std::log10(high) - 1e-9)));
  }
  const int decades = axis.lastDecade - axis.firstDecade;
  const int labelEvery = decades * 18 > 116 ? 2 : 1;

  // Panel 1: the frequency against the target, both on the log axis.
  Panel frequency{40, 156, [&](double hz) { return hz > 0 ? axis.fraction(hz) : -1.0; }};
  frame(canvas, frequency, axis, "Simulated frequency against the target (Hz)");
  for (int d = axis.firstDecade; d <= axis.lastDecade; ++d) {
    if ((d - axis.firstDecade) % labelEvery == 0) gridRow(canvas, frequency, std::pow(10.0, d), decadeLabel(d));
  }
  canvas.line(kLeft, frequency.bottom, kRight, frequency.top, kReference, 3);

  // Panel 2: the error, in percent of the target.
  constexpr double kErrorRange = 50;
  Panel error{182, 282, [&](double percent) { return (percent + kErrorRange) / (2 * kErrorRange); }};
  frame(canvas, error, axis, "Frequency error (% of the target)");
  for (double percent : {-50.0, -25.0, 0.0, 25.0, 50.0}) {
    const long whole = std::lround(percent);
    gridRow(canvas, error, percent, (whole > 0 ? "+" : "") + std::to_string(whole));
  }
  canvas.line(kLeft + 1, error.y(0), kRight - 1, error.y(0), kReference);

  // Panel 3: the output amplitude; the design aims at 1 V rms.
  double highest = 2;
  for (const SweepPlotPoint& p : points) {
    if (p.amplitudeVrms) highest = std::max(highest, *p.amplitudeVrms);
  }
  const double top = std::ceil(highest);
  Panel amplitude{308, 408, [&](double volts) { return volts / top; }};
  frame(canvas, amplitude, axis, "Output amplitude (V rms)");
  const int voltStep = top > 5 ? 2 : 1;
  for (int v = 0; v <= top; v += voltStep) gridRow(canvas, amplitude, v, std::to_string(v));
  canvas.line(kLeft + 1, amplitude.y(1), kRight - 1, amplitude.y(1), kReference, 3);

  // The frequency axis under the last panel.
  for (int d = axis.firstDecade; d <= axis.lastDecade; ++d) {
    const std::string label = decadeLabel(d);
    canvas.text(axis.x(std::pow(10.0, d)) - static_cast<int>(label.size()) * 4, amplitude.bottom + 4, label, kInk);
  }
  canvas.text(kLeft + (kRight - kLeft) / 2 - 84, amplitude.bottom + 22, "Design frequency (Hz)", kInk);

  // The data.
  std::vector<std::optional<std::pair<int, double>>> network, simulatedHz, networkError, simulatedError, volts;
  for (const SweepPlotPoint& p : points) {
    const int x = axis.x(p.targetHz);
    network.emplace_back(std::pair{x, p.networkHz});
    networkError.emplace_back(std::pair{x, (p.networkHz / p.targetHz - 1) * 100});
    if (p.oscillates && p.simulatedHz) {
      simulatedHz.emplace_back(std::pair{x, *p.simulatedHz});
      simulatedError.emplace_back(std::pair{x, (*p.simulatedHz / p.targetHz - 1) * 100});
      volts.emplace_back(std::pair{x, p.amplitudeVrms.value_or(0)});
    } else {
      simulatedHz.emplace_back();
      simulatedError.emplace_back();
      volts.emplace_back();
    }
  }
  series(canvas, frequency, network, kNetwork, false);
  series(canvas, error, networkError, kNetwork, false);
  series(canvas, frequency, simulatedHz, kSimulated, true);
  series(canvas, error, simulatedError, kSimulated, true);
  series(canvas, amplitude, volts, kSimulated, true);
  for (const SweepPlotPoint& p : points) {
    if (!p.simulated || p.oscillates) continue;
    const int x = axis.x(p.targetHz);
    for (const Panel* panel : {&frequency, &error, &amplitude}) canvas.cross(x, panel->bottom - 5, kFailure);
  }

  // Legend.
  const int y = 452;
  canvas.square(kLeft + 4, y + 8, kSimulated);
  canvas.text(kLeft + 14, y, "simulated", kInk);
  canvas.line(kLeft + 104, y + 8, kLeft + 124, y + 8, kNetwork);
  canvas.text(kLeft + 130, y, "0.065/(R3 C3), standard C3", kInk);
  canvas.cross(kLeft + 354, y + 8, kFailure);
  canvas.text(kLeft + 364, y, "does not oscillate", kInk);
}

bool writeSweepPlot(const std::vector<SweepPlotPoint>& points, const std::string& title,
                    const std::filesystem::path& file, std::string* error) {
  auto font = Font8x16::load(defaultDataDirectory() / kFontFileName, error);
  if (!font) return false;
  GraphicsSurface surface;
  drawSweepPlot(surface, *font, points, title);
  return writePng(surface, file, error);
}

}  // namespace quarlent
