// The graphics screen as 80 x 30 terminal cells, for terminals that cannot
// show pixels.
//
// A printed cell is its character: that keeps every label and value
// readable and copyable. Every other cell stands for its 8 x 16 pixels in
// two colours, a background and one stroke colour:
//
//  - one colour only: a blank in that colour;
//  - strokes that are nothing but straight horizontal and vertical wires
//    (at most one of each) running out of the cell into the same colour
//    beyond its edges: the box-drawing symbol with those arms, so wires,
//    corners and junctions join up from cell to cell; two parallel wires
//    right through the cell and nothing else: the double line;
//  - anything else (rings, zigzags, diagonals, stacked bars, stray
//    pixels): braille, one dot for each 4 x 4 block that holds the stroke
//    colour.
//
// The stroke colour is told from the other colours of a cell by its thin
// pixels, not by its count: beside the white frame line lie a black margin
// and the blue field, each with more pixels than the line itself.
#include <array>
#include <cstdint>

#include "console/text_console.h"
#include "graphics/code_page_437.h"
#include "graphics/graphics_surface.h"
#include "picture/picture.h"

namespace quarlent {
namespace {

constexpr int kCellWidth = GraphicsSurface::kWidth / GraphicsSurface::kTextColumns;  // 8
constexpr int kCellHeight = GraphicsSurface::kHeight / GraphicsSurface::kTextRows;   // 16
static_assert(kCellWidth == 8 && kCellHeight == 16);

// Arms of a box-drawing symbol.
enum : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

// Indexed by the set of arms.
constexpr std::array<char32_t, 16> kBoxSymbols = {
    U' ',       U'\u2574', U'\u2576', U'\u2500',  // -, left, right, left+right
    U'\u2575', U'\u2518', U'\u2514', U'\u2534',  // up, +left, +right, +both
    U'\u2577', U'\u2510', U'\u250C', U'\u252C',  // down, +left, +right, +both
    U'\u2502', U'\u2524', U'\u251C', U'\u253C',  // up+down, +left, +right, +both
};

constexpr char32_t kBrailleBlank = U'\u2800';

// Braille dot bit of the 4 x 4 block in dot column `column` (0..1), dot
// row `row` (0..3).
constexpr std::uint8_t brailleDot(int column, int row) {
  constexpr std::array<std::uint8_t, 4> kLeftColumn = {0x01, 0x02, 0x04, 0x40};
  constexpr std::array<std::uint8_t, 4> kRightColumn = {0x08, 0x10, 0x20, 0x80};
  return column == 0 ? kLeftColumn[row] : kRightColumn[row];
}

class PixelCell {
 public:
  PixelCell(const GraphicsSurface& surface, int row, int column)
      : surface_(surface), x0_(column * kCellWidth), y0_(row * kCellHeight) {}

  PictureCell render() {
    if (!chooseColours()) return PictureCell{U' ', PictureCell{}.fg, bg_};
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) mask_[y][x] = pixelAt(x, y) == fg_;
    }
    const char32_t glyph = wireSymbol();
    return PictureCell{glyph != 0 ? glyph : brailleSymbol(), fg_, bg_};
  }

 private:
  std::uint8_t pixelAt(int x, int y) const { return surface_.pixel(x0_ + x, y0_ + y); }

  // True when the pixel at cell-relative (x, y), which may lie in a
  // neighbouring cell, is on the surface and has the stroke colour.
  bool strokeAt(int x, int y) const {
    const int sx = x0_ + x;
    const int sy = y0_ + y;
    return sx >= 0 && sx < GraphicsSurface::kWidth && sy >= 0 && sy < GraphicsSurface::kHeight &&
           surface_.pixel(sx, sy) == fg_;
  }

  // Background: the commonest colour (the lower index on a tie). Stroke:
  // of the others, the one with the most thin pixels, then the commonest.
  // False when the cell has one colour.
  bool chooseColours() {
    std::array<int, 16> count{};
    std::array<int, 16> thin{};
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        const std::uint8_t k = pixelAt(x, y) & 15;
        ++count[k];
        if (isThin(x, y, k)) ++thin[k];
      }
    }
    bg_ = 0;
    for (std::uint8_t k = 1; k < 16; ++k) {
      if (count[k] > count[bg_]) bg_ = k;
    }
    bool found = false;
    for (std::uint8_t k = 0; k < 16; ++k) {
      if (k == bg_ || count[k] == 0) continue;
      if (!found || thin[k] > thin[fg_] || (thin[k] == thin[fg_] && count[k] > count[fg_])) fg_ = k;
      found = true;
    }
    return found;
  }

  // A pixel of colour `k` is thin when the pixels on both sides of it, in
  // a row or in a column, have another colour: it belongs to a stroke, not
  // to an area. Beyond the surface the colour is taken to continue.
  bool isThin(int x, int y, std::uint8_t k) const {
    auto other = [&](int dx, int dy) {
      const int sx = x0_ + x + dx;
      const int sy = y0_ + y + dy;
      if (sx < 0 || sx >= GraphicsSurface::kWidth || sy < 0 || sy >= GraphicsSurface::kHeight) return false;
      return surface_.pixel(sx, sy) != k;
    };
    return (other(-1, 0) && other(1, 0)) || (other(0, -1) && other(0, 1));
  }

  // The box-drawing symbol when the stroke pixels are exactly straight
  // wires leaving the cell; 0 otherwise. A wire leaves through an edge
  // where a stroke pixel on the edge has a stroke pixel straight across
  // it in the next cell; a line that merely lies along an edge does not.
  char32_t wireSymbol() const {
    std::array<std::array<bool, kCellWidth>, kCellHeight> covered{};
    unsigned arms = 0;
    int wireRow = -1;
    int wireColumn = -1;
    bool straight = true;
    // Two parallel wires right through the cell (the frame's edge beside
    // the panel box's) make a double line.
    int rows = 0;
    int columns = 0;
    auto takeRow = [&](int y) {
      if (wireRow != y) ++rows;
      if (wireRow >= 0 && wireRow != y) straight = false;
      wireRow = y;
    };
    auto takeColumn = [&](int x) {
      if (wireColumn != x) ++columns;
      if (wireColumn >= 0 && wireColumn != x) straight = false;
      wireColumn = x;
    };
    for (int y = 0; y < kCellHeight; ++y) {
      if (mask_[y][0] && strokeAt(-1, y)) {
        arms |= kLeft;
        takeRow(y);
        for (int x = 0; x < kCellWidth && mask_[y][x]; ++x) covered[y][x] = true;
      }
      if (mask_[y][kCellWidth - 1] && strokeAt(kCellWidth, y)) {
        arms |= kRight;
        takeRow(y);
        for (int x = kCellWidth - 1; x >= 0 && mask_[y][x]; --x) covered[y][x] = true;
      }
    }
    for (int x = 0; x < kCellWidth; ++x) {
      if (mask_[0][x] && strokeAt(x, -1)) {
        arms |= kUp;
        takeColumn(x);
        for (int y = 0; y < kCellHeight && mask_[y][x]; ++y) covered[y][x] = true;
      }
      if (mask_[kCellHeight - 1][x] && strokeAt(x, kCellHeight)) {
        arms |= kDown;
        takeColumn(x);
        for (int y = kCellHeight - 1; y >= 0 && mask_[y][x]; --y) covered[y][x] = true;
      }
    }
    if (arms == 0) return 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (mask_[y][x] && !covered[y][x]) return 0;
      }
    }
    if (straight) return kBoxSymbols[arms];
    if (arms == (kLeft | kRight) && rows == 2 && columns == 0 && fullRows() == 2) return U'\u2550';
    if (arms == (kUp | kDown) && columns == 2 && rows == 0 && fullColumns() == 2) return U'\u2551';
    return 0;
  }

  // Rows (columns) whose every pixel has the stroke colour.
  int fullRows() const {
    int n = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      bool full = true;
      for (int x = 0; x < kCellWidth; ++x) full = full && mask_[y][x];
      n += full;
    }
    return n;
  }
  int fullColumns() const {
    int n = 0;
    for (int x = 0; x < kCellWidth; ++x) {
      bool full = true;
      for (int y = 0; y < kCellHeight; ++y) full = full && mask_[y][x];
      n += full;
    }
    return n;
  }

  char32_t brailleSymbol() const {
    unsigned dots = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (mask_[y][x]) dots |= brailleDot(x / 4, y / 4);
      }
    }
    return kBrailleBlank + dots;
  }

  const GraphicsSurface& surface_;
  int x0_;
  int y0_;
  std::uint8_t bg_ = 0;
  std::uint8_t fg_ = 15;
  std::array<std::array<bool, kCellWidth>, kCellHeight> mask_{};
};

}  // namespace

CellPicture renderCellPicture(const TextConsole& console) {
  CellPicture picture;
  for (int row = 1; row <= GraphicsSurface::kTextRows; ++row) {
    for (int column = 1; column <= GraphicsSurface::kTextColumns; ++column) {
      PictureCell& out = picture[(row - 1) * GraphicsSurface::kTextColumns + (column - 1)];
      // Rows past the text screen's 25 have no cell to ask about.
      if (row <= console.rows()) {
        const Cell& cell = console.cell(row, column);
        if (cell.printed) {
          out = PictureCell{cp437ToUnicode(cell.ch), cell.fg, 0};
          continue;
        }
      }
      out = PixelCell(console.surface(), row - 1, column - 1).render();
    }
  }
  return picture;
}

}  // namespace quarlent
