#include "picture/cell_marks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "picture/cell_grid.h"

namespace quarlent {
namespace {

using namespace cell_grid;

struct Offset {
  int dx = 0;
  int dy = 0;
};

struct Spot {
  int x = 0;
  int y = 0;
};

// The pixels a drawing makes, relative to where it starts: drawn once with
// the surface's own operations, so that the marks are exactly those the
// screens draw.
template <typename Draw>
std::vector<Offset> offsetsOf(Draw draw) {
  constexpr int kX = kWidth / 2;
  constexpr int kY = kHeight / 2;
  GraphicsSurface scratch;
  scratch.setForeground(15);
  draw(scratch, kX, kY);
  std::vector<Offset> offsets;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (scratch.pixel(x, y) == 15) offsets.push_back(Offset{x - kX, y - kY});
    }
  }
  return offsets;
}

const std::vector<Offset>& ringOffsets(int radius) {
  static const std::vector<Offset> kDot =
      offsetsOf([](GraphicsSurface& s, int x, int y) { s.drawCircle(x, y, 2); });
  static const std::vector<Offset> kRing =
      offsetsOf([](GraphicsSurface& s, int x, int y) { s.drawCircle(x, y, 3); });
  return radius == 2 ? kDot : kRing;
}

// A resistor's zigzag, 60 pixels along its lead, from its lower end
// (rising) or its upper end (falling).
const std::vector<Offset>& zigzagOffsets(bool rising) {
  auto zigzag = [](std::initializer_list<const char*> moves) {
    return offsetsOf([moves](GraphicsSurface& s, int x, int y) {
      s.plotPoint(x, y);
      for (const char* move : moves) s.drawTurtle(move);
    });
  };
  static const std::vector<Offset> kRising = zigzag({"E5", "H10", "E10", "H10", "E10", "H10", "E5"});
  static const std::vector<Offset> kFalling = zigzag({"F5", "G10", "F10", "G10", "F10", "G10", "F5"});
  return rising ? kRising : kFalling;
}

constexpr int kZigzagLength = 60;

class MarkFinder {
 public:
  MarkFinder(std::vector<std::uint8_t>& pixels, const std::vector<bool>& printed, CellSymbols symbols)
      : pixels_(pixels),
        printed_(printed),
        blocks_(symbols == CellSymbols::kBlocks),
        taken_(printed.size()),
        majority_(printed.size()) {}

  std::vector<MarkSymbol> find() {
    findStrokes();
    // Each mark is looked for where one of its pixels, at a place fixed
    // to the point it is looked for at, is a stroke.
    if (blocks_) scan(&MarkFinder::takeZigzag, 0, 0);
    scan(&MarkFinder::takeGround, 0, 0);
    scan(&MarkFinder::takeCapacitor, 0, 0);
    scan(&MarkFinder::takeRing, 0, 3);
    scan(&MarkFinder::takeDot, 1, 2);
    scan(&MarkFinder::takeArrow, 0, 0);
    return std::move(symbols_);
  }

 private:
  using Taker = bool (MarkFinder::*)(int x, int y, std::uint8_t colour);

  // Every point outside printed cells whose pixel at (dx, dy) from it was
  // a stroke at first, in rows from the top.
  void scan(Taker take, int dx, int dy) {
    for (const Spot& p : strokes_) {
      const int x = p.x - dx;
      const int y = p.y - dy;
      if (onSurface(x, y) && !inPrintedCell(x, y)) (this->*take)(x, y, at(x, y));
    }
  }

  // The points of strokes, as far as their colour tells: not their cell's
  // commonest colour, in a cell of more than one.
  void findStrokes() {
    for (std::size_t cell = 0; cell < printed_.size(); ++cell) {
      const int x0 = static_cast<int>(cell % kColumns) * kCellWidth;
      const int y0 = static_cast<int>(cell / kColumns) * kCellHeight;
      std::array<int, 16> count{};
      for (int y = y0; y < y0 + kCellHeight; ++y) {
        for (int x = x0; x < x0 + kCellWidth; ++x) ++count[at(x, y) & 15];
      }
      std::uint8_t most = 0;
      for (std::uint8_t k = 1; k < 16; ++k) {
        if (count[k] > count[most]) most = k;
      }
      majority_[cell] = most;
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (stroke(x, y)) strokes_.push_back(Spot{x, y});
      }
    }
  }

  // A stroke's colour at (x, y): not the commonest of its cell at first.
  bool stroke(int x, int y) const {
    return onSurface(x, y) && at(x, y) != majority_[static_cast<std::size_t>(cellOf(x, y))];
  }

  // The colour at a point on the surface.
  std::uint8_t at(int x, int y) const { return pixels_[pixelIndex(x, y)]; }
  bool is(int x, int y, std::uint8_t colour) const { return onSurface(x, y) && at(x, y) == colour; }
  bool inPrintedCell(int x, int y) const { return printed_[static_cast<std::size_t>(cellOf(x, y))]; }

  bool all(int x, int y, const std::vector<Offset>& offsets, std::uint8_t colour) const {
    for (const Offset& o : offsets) {
      if (!is(x + o.dx, y + o.dy, colour)) return false;
    }
    return true;
  }

  // The commonest colour other than `colour` in the box around (x, y), if
  // `colour` is less common there: a mark is strokes on a background, not
  // the background between strokes. std::nullopt otherwise.
  std::optional<std::uint8_t> backgroundNear(int x, int y, int reach, std::uint8_t colour) const {
    std::array<int, 16> count{};
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        if (onSurface(x + dx, y + dy)) ++count[at(x + dx, y + dy) & 15];
      }
    }
    std::uint8_t best = colour == 0 ? 1 : 0;
    for (std::uint8_t k = 0; k < 16; ++k) {
      if (k != colour && count[k] > count[best]) best = k;
    }
    if (count[best] <= count[colour]) return std::nullopt;
    return best;
  }

  void paint(int x, int y, std::uint8_t colour) {
    if (onSurface(x, y)) pixels_[pixelIndex(x, y)] = colour;
  }

  // The symbol of the cell holding (x, y); a cell already given one keeps
  // it.
  void give(int x, int y, char32_t glyph, std::uint8_t colour) {
    if (!onSurface(x, y)) return;
    const int cell = cellOf(x, y);
    if (taken_[static_cast<std::size_t>(cell)] || printed_[static_cast<std::size_t>(cell)]) return;
    taken_[static_cast<std::size_t>(cell)] = true;
    symbols_.push_back(MarkSymbol{cell / kColumns + 1, cell % kColumns + 1, glyph, colour});
  }

  char32_t pick(char32_t braille, char32_t blocks) const { return blocks_ ? blocks : braille; }

  // Junction dot: the 12 pixels of a circle of radius 2, with at least two
  // of the four pixels diagonally next to its centre not in its colour (so
  // it is no part of a filled area). The wires through its centre stay.
  bool takeDot(int x, int y, std::uint8_t) {
    // Its colour is the ring's: the centre may be a wire or not.
    const std::uint8_t colour = at(x, y + 2);
    int open = 0;
    for (const Offset o : {Offset{1, 1}, Offset{1, -1}, Offset{-1, 1}, Offset{-1, -1}}) {
      open += !is(x + o.dx, y + o.dy, colour);
    }
    const std::vector<Offset>& ring = ringOffsets(2);
    if (open < 2 || !all(x, y, ring, colour)) return false;
    const std::optional<std::uint8_t> background = backgroundNear(x, y, 3, colour);
    if (!background) return false;
    for (const Offset& o : ring) {
      // A ring pixel on the centre's row or column stays where a wire
      // goes on beyond it.
      const int beyondX = x + o.dx + (o.dx > 0) - (o.dx < 0);
      const int beyondY = y + o.dy + (o.dy > 0) - (o.dy < 0);
      const bool wire = (o.dx == 0 || o.dy == 0) && is(beyondX, beyondY, colour);
      if (!wire) paint(x + o.dx, y + o.dy, *background);
    }
    give(x, y, pick(U'\u25CF', U'\u25C6'), colour);
    return true;
  }

  // Terminal ring: the 16 pixels of a circle of radius 3 around an empty
  // centre.
  bool takeRing(int x, int y, std::uint8_t) {
    const std::uint8_t colour = at(x, y + 3);
    const std::vector<Offset>& ring = ringOffsets(3);
    if (is(x, y, colour) || !all(x, y, ring, colour)) return false;
    for (const Offset o : {Offset{1, 0}, Offset{-1, 0}, Offset{0, 1}, Offset{0, -1}}) {
      if (is(x + o.dx, y + o.dy, colour)) return false;
    }
    const std::optional<std::uint8_t> background = backgroundNear(x, y, 4, colour);
    if (!background) return false;
    for (const Offset& o : ring) paint(x + o.dx, y + o.dy, *background);
    give(x, y, pick(U'\u25CB', U'o'), colour);
    return true;
  }

  // A bar of `half` pixels each side of `x` on row `y`, and nothing of its
  // colour just beyond its ends.
  bool bar(int x, int y, int half, std::uint8_t colour) const {
    if (is(x - half - 1, y, colour) || is(x + half + 1, y, colour)) return false;
    for (int dx = -half; dx <= half; ++dx) {
      if (!is(x + dx, y, colour)) return false;
    }
    return true;
  }

  // Ground: bars of 21, 15 and 9 pixels centred under each other, 5 rows
  // apart, the wire (if any) arriving from above at the top one's middle.
  bool takeGround(int x, int y, std::uint8_t colour) {
    if (!bar(x, y, 10, colour) || !bar(x, y + 5, 7, colour) || !bar(x, y + 10, 4, colour)) return false;
    if (is(x, y + 2, colour) || is(x, y + 7, colour)) return false;
    const std::optional<std::uint8_t> background = backgroundNear(x, y + 5, 11, colour);
    if (!background) return false;
    const int row = y / kCellHeight;
    const bool wire = is(x, y - 1, colour);
    // The top bar's row: the junction with the wire, and the bar's ends.
    const bool twoBars = (y + 5) / kCellHeight == row;
    const char32_t junction = wire ? pick(twoBars ? U'\u2567' : U'\u2534', U'\u2534')
                                   : pick(twoBars ? U'\u2550' : U'\u2500', U'\u2500');
    give(x, y, junction, colour);
    for (int dx = -10; dx <= 10; ++dx) {
      const bool leftEnd = (x + dx) / kCellWidth == (x - 10) / kCellWidth;
      const bool rightEnd = (x + dx) / kCellWidth == (x + 10) / kCellWidth;
      give(x + dx, y, pick(leftEnd ? U'\u2576' : rightEnd ? U'\u2574' : U'\u2500', U'\u2500'), colour);
    }
    // The bars below it in the next row of cells, under the junction.
    int below = 0;
    int lowest = 0;
    for (int k : {5, 10}) {
      if ((y + k) / kCellHeight != row) {
        ++below;
        lowest = (y + k) % kCellHeight;
      }
    }
    if (below == 2) give(x, y + 10, pick(U'\u2550', U'='), colour);
    if (below == 1) {
      give(x, y + 10, lowest < kCellHeight / 2 ? pick(U'\u2594', U'\u00AF') : pick(U'\u2581', U'_'), colour);
    }
    for (const auto& [k, half] : {std::pair{0, 10}, std::pair{5, 7}, std::pair{10, 4}}) {
      for (int dx = -half; dx <= half; ++dx) {
        if (!(k == 0 && dx == 0 && wire)) paint(x + dx, y + k, *background);
      }
    }
    return true;
  }

  // A plate of a capacitor: `length` pixels of `colour` from (x, y) along
  // (dx, dy), nothing of it just beyond either end.
  bool plate(int x, int y, Offset along, int length, std::uint8_t colour) const {
    if (is(x - along.dx, y - along.dy, colour) || is(x + length * along.dx, y + length * along.dy, colour)) return false;
    for (int i = 0; i < length; ++i) {
      if (!is(x + i * along.dx, y + i * along.dy, colour)) return false;
    }
    return true;
  }

  // Capacitor: two plates of 21 pixels, 5 apart, square to the wire that
  // meets their middles (within a pixel) from outside; nothing between them, nothing beside
  // them but that wire. Shown the same wherever it falls on the grid: in a
  // horizontal wire the cell of the first plate and the next one, ┤├; in a
  // vertical one a plate in each of two rows, three cells wide, ╶┴╴ over
  // ╶┬╴. The plates are taken off, so the cells around show only wires.
  bool takeCapacitor(int x, int y, std::uint8_t colour) {
    constexpr int kLength = 21;
    constexpr int kApart = 5;
    constexpr int kMiddle = kLength / 2;
    for (const bool vertical : {true, false}) {
      // `along` runs down a plate, `across` from the first plate to the second.
      const Offset along = vertical ? Offset{0, 1} : Offset{1, 0};
      const Offset across = vertical ? Offset{1, 0} : Offset{0, 1};
      const auto point = [&](int a, int b) { return Spot{x + a * along.dx + b * across.dx, y + a * along.dy + b * across.dy}; };
      const Spot second = point(0, kApart);
      if (!plate(x, y, along, kLength, colour) || !plate(second.x, second.y, along, kLength, colour)) continue;
      bool clear = true;
      for (int a = 0; a < kLength && clear; ++a) {
        for (const int b : {-1, 1, 2, 3, 4, kApart + 1}) {
          const Spot p = point(a, b);
          const bool lead = std::abs(a - kMiddle) <= 1 && (b == -1 || b == kApart + 1);
          if (!lead && is(p.x, p.y, colour)) clear = false;
        }
      }
      if (!clear) continue;
      const Spot middle = point(kMiddle, kApart / 2);
      const std::optional<std::uint8_t> background = backgroundNear(middle.x, middle.y, kLength / 2 + 2, colour);
      if (!background) continue;
      bool leadBefore = false;
      bool leadAfter = false;
      for (int a = kMiddle - 1; a <= kMiddle + 1; ++a) {
        leadBefore = leadBefore || is(point(a, -1).x, point(a, -1).y, colour);
        leadAfter = leadAfter || is(point(a, kApart + 1).x, point(a, kApart + 1).y, colour);
      }
      for (int a = 0; a < kLength; ++a) {
        for (const int b : {0, kApart}) paint(point(a, b).x, point(a, b).y, *background);
      }
      const Spot first = point(kMiddle, 0);
      if (vertical) {
        // The second plate's cell, or the one after the first's where both
        // plates fall in one.
        const int secondX = cellOf(first.x, first.y) == cellOf(second.x, first.y) ? first.x + kCellWidth : second.x;
        give(first.x, first.y, leadBefore ? U'\u2524' : U'\u2502', colour);
        give(secondX, first.y, leadAfter ? U'\u251C' : U'\u2502', colour);
      } else {
        const int secondY = cellOf(first.x, first.y) == cellOf(first.x, second.y) ? first.y + kCellHeight : second.y;
        give(first.x, first.y, leadBefore ? U'\u2534' : U'\u2500', colour);
        give(first.x, secondY, leadAfter ? U'\u252C' : U'\u2500', colour);
        for (const int plateY : {first.y, secondY}) {
          give(first.x - kCellWidth, plateY, pick(U'\u2576', U'\u2500'), colour);
          give(first.x + kCellWidth, plateY, pick(U'\u2574', U'\u2500'), colour);
        }
      }
      return true;
    }
    return false;
  }

  // Emitter arrow: a tip from which a diagonal stroke leaves, with a barb
  // of at least 4 pixels along each axis on the diagonal's side: a
  // horizontal and a vertical stroke that close the angle, filled near the
  // tip or not. The arrow points from the diagonal to the tip.
  bool takeArrow(int x, int y, std::uint8_t colour) {
    for (const Offset d : {Offset{1, 1}, Offset{1, -1}, Offset{-1, 1}, Offset{-1, -1}}) {
      // The strokes end at the tip: nothing beyond it along the diagonal or
      // the horizontal barb (the vertical one may be a lead going on); and
      // they are strokes, not the edges of an area: the angle is open
      // towards the barbs' ends.
      if (is(x - d.dx, y - d.dy, colour) || is(x - d.dx, y, colour) || is(x + d.dx, y + 4 * d.dy, colour) ||
          is(x + 4 * d.dx, y + d.dy, colour)) {
        continue;
      }
      bool found = true;
      for (int i = 1; i <= 5 && found; ++i) found = is(x + i * d.dx, y + i * d.dy, colour);
      for (int i = 1; i <= 4 && found; ++i) found = is(x + i * d.dx, y, colour) && is(x, y + i * d.dy, colour);
      if (!found || !backgroundNear(x, y, 4, colour)) continue;
      // Pointing the other way from the diagonal.
      const int px = -d.dx;
      const int py = -d.dy;
      const char32_t braille = py > 0 ? (px > 0 ? U'\u25E2' : U'\u25E3') : (px > 0 ? U'\u25E5' : U'\u25E4');
      give(x, y, pick(braille, py > 0 ? U'v' : U'^'), colour);
      return true;
    }
    return false;
  }

  // Resistor zigzag: drawn as a straight lead, the cells it spans for the
  // most part each given a side of the zigzag in turn.
  bool takeZigzag(int x, int y, std::uint8_t colour) {
    // Both kinds leave their end diagonally.
    if (is(x + 1, y, colour)) return false;
    for (const bool rising : {true, false}) {
      const std::vector<Offset>& zigzag = zigzagOffsets(rising);
      if (!all(x, y, zigzag, colour)) continue;
      const int top = rising ? y - kZigzagLength : y;
      // Nothing else of its colour within its reach.
      int inside = 0;
      for (int py = top; py <= top + kZigzagLength; ++py) {
        for (int px = x - 5; px <= x + 5; ++px) inside += is(px, py, colour);
      }
      if (inside != static_cast<int>(zigzag.size())) continue;
      const std::optional<std::uint8_t> background = backgroundNear(x, top + kZigzagLength / 2, 6, colour);
      if (!background) continue;
      for (const Offset& o : zigzag) paint(x + o.dx, y + o.dy, *background);
      for (int k = 0; k <= kZigzagLength; ++k) paint(x, top + k, colour);
      bool right = true;
      for (int row = top / kCellHeight; row <= (top + kZigzagLength) / kCellHeight; ++row) {
        const int from = std::max(top, row * kCellHeight);
        const int to = std::min(top + kZigzagLength, row * kCellHeight + kCellHeight - 1);
        if (to - from + 1 < kCellHeight / 2) continue;
        give(x, row * kCellHeight, right ? U'>' : U'<', colour);
        right = !right;
      }
      return true;
    }
    return false;
  }

  std::vector<std::uint8_t>& pixels_;
  const std::vector<bool>& printed_;
  bool blocks_;
  std::vector<bool> taken_;
  std::vector<std::uint8_t> majority_;  // the commonest colour of each cell at first
  std::vector<Spot> strokes_;           // points of strokes, row by row
  std::vector<MarkSymbol> symbols_;
};

}  // namespace

std::vector<MarkSymbol> takeMarks(std::vector<std::uint8_t>& pixels, const std::vector<bool>& printed,
                                  CellSymbols symbols) {
  return MarkFinder(pixels, printed, symbols).find();
}

}  // namespace quarlent
