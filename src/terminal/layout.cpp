#include "terminal/layout.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "graphics/graphics_surface.h"

namespace quarlent {
namespace {

std::vector<std::string> wrapWords(const std::vector<std::string>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& whole : words) {
    std::string_view word = whole;
    while (!word.empty()) {
      const std::size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string size(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

}  // namespace

GridPlacement placeGrid(int gridColumns, int gridRows, int terminalColumns, int terminalRows) {
  return GridPlacement{terminalColumns >= gridColumns && terminalRows >= gridRows, 0, 0};
}

PicturePlacement placePicture(GraphicsProtocol protocol, CellPixels cell, int terminalRows, PixelSize sixelLimit) {
  constexpr int kColumns = GraphicsSurface::kTextColumns;
  constexpr int kRows = GraphicsSurface::kTextRows;
  PicturePlacement placement;
  placement.protocol = protocol;
  if (protocol != GraphicsProtocol::kSixel && protocol != GraphicsProtocol::kKitty) return placement;
  if (cell.known()) {
    const PixelSize limit = protocol == GraphicsProtocol::kSixel ? sixelLimit : PixelSize{};
    const std::optional<PictureScale> scale = scaleToGrid(cell, kColumns, kRows, limit);
    if (!scale) {
      placement.pixelRows = 0;  // too small to read: symbols
      return placement;
    }
    placement.scale = *scale;
    placement.fillGrid = false;
  }
  if (protocol == GraphicsProtocol::kSixel && terminalRows <= kRows) {
    // Unknown cells are taken to be the picture's own 8 x 16.
    const int cellHeight = cell.known() ? cell.height : GraphicsSurface::kHeight / kRows;
    if (placement.scale.of(GraphicsSurface::kHeight) > (kRows - 1) * cellHeight) placement.pixelRows = kRows - 1;
  }
  return placement;
}

std::vector<std::string> sizeNoticeWords(int needColumns, int needRows, int haveColumns, int haveRows) {
  return {"QUARLENT", "needs", "a", "terminal", "of", "at", "least", size(needColumns, needRows),
          "characters;", "this", "one", "is", size(haveColumns, haveRows) + ".", "Enlarge", "it", "to",
          "continue."};
}

std::string joinWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

std::vector<NoticeLine> layoutNotice(const std::vector<std::string>& words, int terminalColumns,
                                     int terminalRows) {
  if (terminalColumns <= 0 || terminalRows <= 0) return {};
  std::vector<std::string> lines = wrapWords(words, static_cast<std::size_t>(terminalColumns));
  if (lines.size() > static_cast<std::size_t>(terminalRows)) lines.resize(terminalRows);
  const int top = (terminalRows - static_cast<int>(lines.size())) / 2;
  std::vector<NoticeLine> placed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = (terminalColumns - static_cast<int>(lines[i].size())) / 2;
    placed.push_back(NoticeLine{top + static_cast<int>(i), column, std::move(lines[i])});
  }
  return placed;
}

}  // namespace quarlent
