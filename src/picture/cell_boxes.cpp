#include "picture/cell_boxes.h"

#include <optional>

#include "graphics/graphics_surface.h"
#include "picture/cell_grid.h"

namespace quarlent {
namespace {

using namespace cell_grid;

// A rectangle of one-pixel lines in one colour.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t colour = 0;
  bool contains(const Box& inner) const {
    return left < inner.left && inner.right < right && top < inner.top && inner.bottom < bottom;
  }
};

class Pixels {
 public:
  explicit Pixels(std::vector<std::uint8_t>& pixels) : pixels_(pixels) {}
  std::uint8_t at(int x, int y) const { return pixels_[pixelIndex(x, y)]; }
  bool is(int x, int y, std::uint8_t colour) const { return onSurface(x, y) && at(x, y) == colour; }
  void set(int x, int y, std::uint8_t colour) {
    if (onSurface(x, y)) pixels_[pixelIndex(x, y)] = colour;
  }

 private:
  std::vector<std::uint8_t>& pixels_;
};

// Boxes of one-pixel lines at least three cells each way: a top-left
// corner, the top line to its end, the left line to its end, and the other
// two lines whole but where printed text covers them.
std::vector<Box> findBoxes(const Pixels& p, const std::vector<bool>& printed) {
  const auto line = [&](int x, int y, std::uint8_t c) {
    return p.is(x, y, c) || printed[static_cast<std::size_t>(cellOf(x, y))];
  };
  std::vector<Box> boxes;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t c = p.at(x, y);
      // A corner of one-pixel lines, not of an area.
      if (!p.is(x + 1, y, c) || !p.is(x, y + 1, c) || p.is(x - 1, y, c) || p.is(x, y - 1, c) || p.is(x + 1, y + 1, c)) {
        continue;
      }
      Box box{x, y, x, y, c};
      while (p.is(box.right + 1, y, c)) ++box.right;
      while (p.is(x, box.bottom + 1, c)) ++box.bottom;
      if (box.right - box.left < 3 * kCellWidth || box.bottom - box.top < 3 * kCellHeight) continue;
      bool closed = true;
      for (int yy = box.top; yy <= box.bottom && closed; ++yy) closed = line(box.right, yy, c);
      for (int xx = box.left; xx <= box.right && closed; ++xx) closed = line(xx, box.bottom, c);
      if (closed) boxes.push_back(box);
    }
  }
  return boxes;
}

class Fitter {
 public:
  Fitter(std::vector<std::uint8_t>& pixels, const std::vector<bool>& printed, const std::vector<bool>& blank)
      : p_(pixels), printed_(printed), blank_(blank) {}

  std::vector<MarkSymbol> fit() {
    const std::vector<Box> boxes = findBoxes(p_, printed_);
    for (const Box& outer : boxes) {
      for (const Box& inner : boxes) {
        if (!outer.contains(inner) || inner.colour != outer.colour) continue;
        if (outer.top / kCellHeight == inner.top / kCellHeight && !raiseTop(outer)) joinTop(outer, inner);
        if (outer.right / kCellWidth - inner.right / kCellWidth <= 1) joinRight(outer, inner);
      }
    }
    return symbols_;
  }

 private:
  std::size_t cell(int row, int column) const { return static_cast<std::size_t>(row * kColumns + column); }
  bool textAt(int row, int column) const {
    return column >= 0 && column < kColumns && printed_[cell(row, column)] && !blank_[cell(row, column)];
  }

  // The outer box's top line one cell row up, through the blanks there (a
  // blank stays beside text, which the line passes by); false when the
  // row above has no blank at both corners.
  bool raiseTop(const Box& box) {
    const int row = box.top / kCellHeight - 1;
    const int first = box.left / kCellWidth;
    const int last = box.right / kCellWidth;
    if (row < 0 || !free(row, first) || !free(row, last)) return false;
    for (int column = first; column <= last; ++column) {
      if (!free(row, column) || textAt(row, column - 1) || textAt(row, column + 1)) continue;
      const char32_t glyph = column == first ? U'\u250C' : column == last ? U'\u2510' : U'\u2500';
      symbols_.push_back(MarkSymbol{row + 1, column + 1, glyph, box.colour});
    }
    // Off the pixels: the line, and the outside above it in its row; the
    // sides go on up out of the row, so that their cells show them
    // leaving it.
    const int rowTop = (row + 1) * kCellHeight;
    for (int x = box.left + 1; x < box.right; ++x) {
      const std::uint8_t inside = p_.at(x, box.top + 1);
      for (int y = rowTop; y <= box.top; ++y) p_.set(x, y, inside);
    }
    for (int y = rowTop - 1; y <= box.top; ++y) {
      p_.set(box.left, y, box.colour);
      p_.set(box.right, y, box.colour);
    }
    return true;
  }

  // A printed blank, or a cell of one colour.
  bool free(int row, int column) const {
    if (printed_[cell(row, column)]) return blank_[cell(row, column)];
    const std::uint8_t first = p_.at(column * kCellWidth, row * kCellHeight);
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (p_.at(column * kCellWidth + x, row * kCellHeight + y) != first) return false;
      }
    }
    return true;
  }

  // The inner box's top edge becomes the outer's top line between its
  // corners, its sides meeting that line.
  void joinTop(const Box& outer, const Box& inner) {
    for (int x = inner.left + 1; x < inner.right; ++x) {
      const std::uint8_t inside = p_.at(x, inner.top + 1);
      for (int y = outer.top + 1; y <= inner.top; ++y) p_.set(x, y, inside);
    }
    for (int y = outer.top + 1; y <= inner.top; ++y) {
      p_.set(inner.left, y, inner.colour);
      p_.set(inner.right, y, inner.colour);
    }
  }

  // The inner box's right side becomes the outer's right line: its inside
  // reaches that line, its top and bottom edges run on to it.
  void joinRight(const Box& outer, const Box& inner) {
    const std::uint8_t inside = p_.at(inner.left + 1, inner.top + 1);
    for (int y = inner.top + 1; y < inner.bottom; ++y) {
      for (int x = inner.right; x < outer.right; ++x) p_.set(x, y, inside);
    }
    for (int x = inner.right; x < outer.right; ++x) {
      p_.set(x, inner.top, inner.colour);
      p_.set(x, inner.bottom, inner.colour);
    }
  }

  Pixels p_;
  const std::vector<bool>& printed_;
  const std::vector<bool>& blank_;
  std::vector<MarkSymbol> symbols_;
};

}  // namespace

std::vector<MarkSymbol> fitNestedBoxes(std::vector<std::uint8_t>& pixels, const std::vector<bool>& printed,
                                       const std::vector<bool>& blank) {
  return Fitter(pixels, printed, blank).fit();
}

}  // namespace quarlent
