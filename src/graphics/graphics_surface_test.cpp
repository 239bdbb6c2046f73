/*
 * Checks the drawing surface by comparing what it draws with pixel sets worked out separately in
 * the test. The usual path is to draw on the fixture's surface, gather the non-zero pixels with
 * lit(), compare them with a set built by stroke(), around() or unite(), and then check where the
 * pen ended. Because lit() ignores which colour a pixel holds, tests in which the colour matters
 * read pixel() or pixels() instead. Many tables run all their cases on one surface: clear() wipes
 * the picture between cases but keeps foreground and pen, so turtle cases place the pen again with
 * movePen() after it.
 */
#include "graphics/graphics_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/font.h"

namespace quarlent {
namespace {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

// Every pixel that is not colour 0.
PixelSet lit(const GraphicsSurface& s) {
  PixelSet out;
  for (int y = 0; y < GraphicsSurface::kHeight; ++y) {
    for (int x = 0; x < GraphicsSurface::kWidth; ++x) {
      // A pixel drawn in colour 0 looks the same as one never touched, which is what keeps
      // movePen() out of the results.
      if (s.pixel(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

// The n + 1 pixels of a straight stroke of n steps.
PixelSet stroke(int x, int y, int sx, int sy, int n) {
  PixelSet out;
  // Both ends count: stroke(3, 9, 1, 0, 5) gives the six pixels x = 3..8 on row 9, and n = 0 gives
  // the start alone. A set has no direction, so a stroke to the left may be written from its left
  // end.
  for (int i = 0; i <= n; ++i) out.insert({x + i * sx, y + i * sy});
  return out;
}

// Applies the surface's clipping rule to an expected shape, so the shape can be listed in full
// even when its centre sits on a corner.
PixelSet onSurface(const PixelSet& pixels) {
  PixelSet out;
  for (auto [x, y] : pixels) {
    if (x >= 0 && x < GraphicsSurface::kWidth && y >= 0 && y < GraphicsSurface::kHeight) out.insert({x, y});
  }
  return out;
}

// Works on its own copy of the first set. A pixel common to both, such as the joint between two
// turtle moves, is held once.
PixelSet unite(PixelSet a, const PixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// GoogleTest builds a new fixture for each TEST_F, so a test begins with the constructor's state
// and depends on no other test. Cases looped inside one test do share the surface.
class SurfaceTest : public ::testing::Test {
 protected:
  // Puts the pen at (x, y) without leaving a mark on a cleared surface.
  void movePen(int x, int y) {
    // Plotting in colour 0 moves the pen, and the old foreground is put back afterwards. On a
    // surface that is not clear this blanks the pixel at (x, y), so a caller there has to draw
    // over that pixel again.
    const int fg = s.foreground();
    s.setForeground(0);
    s.plotPoint(x, y);
    s.setForeground(fg);
  }

  GraphicsSurface s;
};

// ---- state ---------------------------------------------------------------

TEST_F(SurfaceTest, StartsAndResetsToTheGraphicsModeEntryState) {
  EXPECT_EQ(s.pixels().size(), 640u * 480u);
  EXPECT_TRUE(lit(s).empty());
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.pen(), (Point{320, 240}));

  // Foreground, picture and pen must all differ from the entry state before reset(), or the checks
  // after it would prove nothing; the box leaves the pen at (20, 20).
  s.setForeground(4);
  s.drawBox(10, 10, 20, 20);
  s.reset();
  EXPECT_TRUE(lit(s).empty());
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.pen(), (Point{320, 240}));
}

TEST_F(SurfaceTest, ClearBlanksThePictureAndKeepsForegroundAndPen) {
  s.setForeground(12);
  s.drawBox(5, 6, 7, 8);
  s.clear();
  EXPECT_TRUE(lit(s).empty());
  EXPECT_EQ(s.foreground(), 12);
  EXPECT_EQ(s.pen(), (Point{7, 8}));
}

TEST_F(SurfaceTest, PixelOffTheSurfaceReadsAsZero) {
  // On a blank surface a read of the wrong pixel would also give 0. With 9 everywhere, (640, 0)
  // taken as a plain row-major index would land on (0, 1) and return 9.
  s.floodFill(0, 0, 9, 15);  // the whole surface to 9
  for (Pixel p : {Pixel{-1, 0}, Pixel{0, -1}, Pixel{640, 0}, Pixel{0, 480}, Pixel{100000, -100000}}) {
    EXPECT_EQ(s.pixel(p.first, p.second), 0) << p.first << "," << p.second;
  }
  EXPECT_EQ(s.pixel(639, 479), 9);
}

// ---- plotPoint -----------------------------------------------------------

TEST_F(SurfaceTest, PlotPointSetsOnePixelInTheForegroundAndMovesThePen) {
  s.setForeground(13);
  s.plotPoint(3, 4);
  EXPECT_EQ(lit(s), (PixelSet{{3, 4}}));
  EXPECT_EQ(s.pixel(3, 4), 13);
  EXPECT_EQ(s.pen(), (Point{3, 4}));
}

TEST_F(SurfaceTest, PlotPointOffTheSurfaceDrawsNothingButMovesThePen) {
  // The last point holds the two ends of the 16-bit range, so the casts in the pen check lose
  // nothing.
  const std::vector<Pixel> points = {{-5, 10}, {640, 0}, {0, 480}, {-1, -1}, {639, 480}, {-32768, 32767}};
  for (auto [x, y] : points) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    s.plotPoint(x, y);
    EXPECT_TRUE(lit(s).empty());
    EXPECT_EQ(s.pen(), (Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}));
  }
}

// ---- drawBox -------------------------------------------------------------

TEST_F(SurfaceTest, DrawBoxSetsExactlyTheFourEdgesAndEndsAtTheSecondCorner) {
  s.drawBox(1, 18, 638, 463);
  PixelSet expected;
  // Each pass adds a pixel on both opposite edges. The corners come up in both loops, and the set
  // keeps them once.
  for (int y = 18; y <= 463; ++y) expected.insert({{1, y}, {638, y}});
  for (int x = 1; x <= 638; ++x) expected.insert({{x, 18}, {x, 463}});
  EXPECT_EQ(lit(s), expected);
  EXPECT_EQ(s.pixel(1, 18), 15);
  EXPECT_EQ(s.pen(), (Point{638, 463}));
}

TEST_F(SurfaceTest, DrawBoxTakesItsCornersInEitherOrder) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  // The four cases name the same rectangle, x = 10..14 and y = 20..23, so the picture must not
  // change; only the pen differs, as it ends at whichever corner came second.
  const Case cases[] = {
      {"top left first", 10, 20, 14, 23},
      {"bottom right first", 14, 23, 10, 20},
      {"top right first", 14, 20, 10, 23},
      {"bottom left first", 10, 23, 14, 20},
  };
  PixelSet expected;
  for (int y = 20; y <= 23; ++y) expected.insert({{10, y}, {14, y}});
  for (int x = 10; x <= 14; ++x) expected.insert({{x, 20}, {x, 23}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    s.drawBox(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(s), expected);
    EXPECT_EQ(s.pen(), (Point{static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2)}));
  }
}

TEST_F(SurfaceTest, DegenerateBoxesAreAPointOrALine) {
  s.drawBox(7, 7, 7, 7);
  EXPECT_EQ(lit(s), (PixelSet{{7, 7}}));
  s.clear();
  // With both corners on row 9 the top and bottom edges coincide, leaving the six pixels x = 3..8.
  s.drawBox(3, 9, 8, 9);
  EXPECT_EQ(lit(s), stroke(3, 9, 1, 0, 5));
}

TEST_F(SurfaceTest, DrawBoxClipsEdgesOffTheSurface) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    PixelSet expected;
  };
  PixelSet rows;  // rows y = 10 and y = 20 across the whole width
  for (int x = 0; x < 640; ++x) rows.insert({{x, 10}, {x, 20}});
  PixelSet corner;  // the part of a box around (0, 0) that shows
  // Of a box from (-5, -5) to (5, 5) only the edges x = 5 and y = 5 reach the surface, each from 0
  // to 5. They share (5, 5), which makes 11 pixels.
  for (int i = 0; i <= 5; ++i) corner.insert({{i, 5}, {5, i}});
  // An edge off the surface must vanish, not be pulled in to the nearest visible row or column; a
  // box wholly around the surface therefore shows nothing. At the 16-bit extremes an edge spans
  // 65535 steps, more than a 16-bit difference can hold.
  const Case cases[] = {
      {"wholly around the surface", -100, -100, 1000, 1000, {}},
      {"sides off, top and bottom across", -100, 10, 1000, 20, rows},
      {"corner inside, the rest off", -5, -5, 5, 5, corner},
      {"16-bit extremes", -32768, -32768, 32767, 32767, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    s.drawBox(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(s), c.expected);
    EXPECT_EQ(s.pen(), (Point{static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2)}));
  }
}

// ---- floodFill -----------------------------------------------------------

TEST_F(SurfaceTest, FloodFillTurnsExactlyTheInsideOfTheFrame) {
  s.drawBox(1, 18, 638, 463);
  // The seed is the inside pixel next to the top left corner, so the fill has to spread over all
  // of x = 2..637 and y = 19..462. Checking the whole surface also catches a leak through the
  // frame.
  s.floodFill(2, 19, 1, 15);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool border = ((x == 1 || x == 638) && y >= 18 && y <= 463) ||
                          ((y == 18 || y == 463) && x >= 1 && x <= 638);
      const bool inside = x >= 2 && x <= 637 && y >= 19 && y <= 462;
      const int expected = border ? 15 : inside ? 1 : 0;
      ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(s.pen(), (Point{2, 19}));
  EXPECT_EQ(s.foreground(), 15);
}

TEST_F(SurfaceTest, FloodFillThatCannotStartChangesNothingButMovesThePen) {
  s.drawBox(10, 10, 30, 30);
  // This has to be a copy, since pixels() returns a reference that would follow later changes.
  // Comparing whole pictures also catches a border repainted in colour 4, which lit() would not
  // notice.
  const std::vector<std::uint8_t> before = s.pixels();
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {
      {"seed on the border", 10, 20},
      {"seed on a corner of the border", 30, 30},
      {"seed left of the surface", -1, 20},
      {"seed below the surface", 20, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.floodFill(c.x, c.y, 4, 15);
    EXPECT_EQ(s.pixels(), before);
    EXPECT_EQ(s.pen(), (Point{static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)}));
  }
}

TEST_F(SurfaceTest, FloodFillWithoutABorderStopsAtTheEdgesOfTheSurface) {
  // Border colour 15 occurs nowhere in the picture, so only the surface's own edges can stop the
  // fill.
  s.floodFill(320, 240, 6, 15);
  for (std::uint8_t p : s.pixels()) ASSERT_EQ(p, 6);
}

// A frame with walls hanging alternately from its top and its bottom: the
// region winds up and down, so a fill that only looks one way misses parts.
TEST_F(SurfaceTest, FloodFillFollowsAWindingRegion) {
  s.setForeground(14);
  s.drawBox(100, 100, 200, 150);
  // Nine walls, at x = 110 to 190, split the frame into ten channels. Odd tens cover y = 100..140
  // and leave a gap below; even tens cover y = 110..150 and leave one above.
  for (int x = 110; x < 200; x += 10) {
    if ((x / 10) % 2 == 1) {
      // movePen() blanks the frame pixel at (x, 100), and the stroke closes it again because a
      // move also sets the pixel it starts on. Without that the fill would leak out through the
      // frame.
      movePen(x, 100);
      s.drawTurtle("D40");  // from the top, leaving a gap at the bottom
    } else {
      movePen(x, 150);
      s.drawTurtle("U40");  // from the bottom, leaving a gap at the top
    }
  }
  s.plotPoint(155, 125);  // an island of the border colour
  const std::vector<std::uint8_t> before = s.pixels();
  // The seed lies in the rightmost channel, so the paint has to pass every gap in turn to reach
  // the leftmost one.
  s.floodFill(195, 140, 2, 14);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t was = before[static_cast<std::size_t>(y) * 640 + x];
      const bool inside = x > 100 && x < 200 && y > 100 && y < 150;
      const int expected = (inside && was != 14) ? 2 : was;
      ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(SurfaceTest, FloodFillCrossesPixelsThatAlreadyHoldThePaint) {
  s.drawBox(0, 0, 20, 20);
  s.setForeground(3);
  s.drawBox(5, 5, 15, 15);  // a ring of the paint colour inside the frame
  // The seed is outside the ring. A fill that took the paint colour for a barrier, or for a sign
  // of work already done, would stop at the ring and leave x, y = 6..14 at 0.
  s.floodFill(1, 1, 3, 15);
  for (int y = 1; y < 20; ++y) {
    for (int x = 1; x < 20; ++x) ASSERT_EQ(s.pixel(x, y), 3) << x << "," << y;
  }
  EXPECT_EQ(s.pixel(21, 21), 0);
}

// The fill against the plainest one there is, a pixel at a time through its
// four neighbours, on random drawings (fixed seed): boxes, circles, lines
// and lone pixels in the border colour and in others, the paint among them,
// so that spans start, end and meet at every place in a row's words.
TEST_F(SurfaceTest, FloodFillPaintsWhatAPixelByPixelFillPaints) {
  constexpr int kBorder = 15;
  constexpr int kPaint = 4;
  std::mt19937 random(20261225);
  // Gives 0 to below - 1. The standard fixes the engine's sequence for a given seed, while the
  // library's distributions may differ from one implementation to another.
  auto any = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (int drawing = 0; drawing < 12; ++drawing) {
    SCOPED_TRACE(drawing);
    s.reset();
    for (int shape = 0; shape < 40; ++shape) {
      // Two shapes in three get the border colour on average; the rest are split evenly between
      // the paint colour and 7, neither of which may stop the fill.
      s.setForeground(any(3) == 0 ? (any(2) == 0 ? kPaint : 7) : kBorder);
      const int x = any(640);
      const int y = any(480);
      switch (any(4)) {
        // Corners can lie beyond the right or bottom edge, for instance x up to 639 + 199 = 838,
        // so clipped shapes are part of the mix.
        case 0: s.drawBox(x, y, x + any(200), y + any(150)); break;
        case 1: s.drawCircle(x, y, 1 + any(80)); break;
        case 2:
          movePen(x, y);
          s.drawTurtle(std::string(1, "UDLREFGH"[any(8)]) + std::to_string(1 + any(300)));
          break;
        default: s.plotPoint(x, y); break;
      }
    }
    const int sx = any(640);
    const int sy = any(480);
    std::vector<std::uint8_t> expected = s.pixels();
    auto at = [&](int x, int y) -> std::uint8_t& { return expected[static_cast<std::size_t>(y) * 640 + x]; };
    // Visited pixels are tracked apart from their colour, because a pixel that already holds the
    // paint must still be passed through once to reach what lies behind it.
    std::vector<std::uint8_t> reached(expected.size(), 0);
    std::vector<int> open;  // y * 640 + x
    // The seed may fall on a border pixel. The reference then stays as drawn, and floodFill() must
    // leave the picture alone too.
    if (at(sx, sy) != kBorder) open.push_back(sy * 640 + sx);
    while (!open.empty()) {
      const int index = open.back();
      open.pop_back();
      std::uint8_t* pixel = expected.data() + index;
      // A pixel can be pushed by several neighbours before it is handled; the later entries are
      // dropped here, which also makes the loop end.
      if (reached[static_cast<std::size_t>(index)] || *pixel == kBorder) continue;
      reached[static_cast<std::size_t>(index)] = 1;
      *pixel = kPaint;
      const int x = index % 640;
      // The tests on x keep a step from wrapping into another row: index 640 is (0, 1), and index
      // 639 is (639, 0), not its left neighbour. The last two guards keep the index within the 480
      // rows.
      if (x > 0) open.push_back(index - 1);
      if (x < 639) open.push_back(index + 1);
      if (index >= 640) open.push_back(index - 640);
      if (index < 640 * 479) open.push_back(index + 640);
    }
    s.floodFill(sx, sy, kPaint, kBorder);
    ASSERT_TRUE(s.pixels() == expected);
  }
}

// ---- drawCircle ----------------------------------------------------------

PixelSet around(int cx, int cy, const std::vector<Pixel>& offsets) {
  PixelSet out;
  for (auto [dx, dy] : offsets) {
    // Mirrors each offset into the four quadrants but does not swap dx and dy, so a table has to
    // list both (1, 2) and (2, 1). An offset with one zero yields two distinct pixels, and the set
    // merges the repeats.
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) out.insert({cx + sx * dx, cy + sy * dy});
    }
  }
  return out;
}

TEST_F(SurfaceTest, SmallCirclesSetExactlyTheirMidpointPixels) {
  struct Case {
    const char* name;
    int radius;
    PixelSet expected;
    std::size_t count;
  };
  // The counts come from the offsets: for radius 3 the two axis offsets give 4 pixels, (1, 3) and
  // (3, 1) give 8, and (2, 2) gives 4, 16 in all. They check the expected sets themselves, not the
  // surface.
  const Case cases[] = {
      {"radius 0 is the centre", 0, {{50, 60}}, 1},
      {"radius 1", 1, around(50, 60, {{0, 1}, {1, 0}}), 4},
      {"radius 2", 2, around(50, 60, {{0, 2}, {2, 0}, {1, 2}, {2, 1}}), 12},
      {"radius 3", 3, around(50, 60, {{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}}), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    EXPECT_TRUE(s.drawCircle(50, 60, c.radius));
    EXPECT_EQ(lit(s), c.expected);
    EXPECT_EQ(c.expected.size(), c.count);
    EXPECT_EQ(s.pen(), (Point{50, 60}));
  }
}

TEST_F(SurfaceTest, CircleLeavesTheCentrePixelAsItWas) {
  // The centre gets a colour other than the circle's, so any write to it would show as 15.
  s.setForeground(4);
  s.plotPoint(100, 100);
  s.setForeground(15);
  for (int r : {2, 3, 10}) {
    s.drawCircle(100, 100, r);
    EXPECT_EQ(s.pixel(100, 100), 4) << "radius " << r;
  }
}

TEST_F(SurfaceTest, CirclesAreSymmetricInAllEightOctantsAndLieOnTheirRadius) {
  const int cx = 320, cy = 240;
  // Even radius 200 around (320, 240) stays within x = 120..520 and y = 40..440, so clipping
  // cannot take away a mirrored pixel.
  for (int r : {4, 5, 7, 12, 25, 60, 100, 200}) {
    SCOPED_TRACE("radius " + std::to_string(r));
    s.clear();
    s.drawCircle(cx, cy, r);
    const PixelSet pixels = lit(s);
    ASSERT_FALSE(pixels.empty());
    for (auto [x, y] : pixels) {
      const int dx = x - cx, dy = y - cy;
      for (Pixel mirror : {Pixel{dx, -dy}, Pixel{-dx, dy}, Pixel{-dx, -dy}, Pixel{dy, dx}, Pixel{-dy, dx},
                           Pixel{dy, -dx}, Pixel{-dy, -dx}}) {
        ASSERT_TRUE(pixels.count({cx + mirror.first, cy + mirror.second}))
            << "(" << dx << "," << dy << ") without (" << mirror.first << "," << mirror.second << ")";
      }
      // A pixel may miss the ideal circle by less than one pixel in distance, since the outline is
      // rounded to whole coordinates.
      EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 1.0) << dx << "," << dy;
    }
    // The four axis points close the outline.
    for (Pixel p : {Pixel{cx + r, cy}, Pixel{cx - r, cy}, Pixel{cx, cy + r}, Pixel{cx, cy - r}}) {
      EXPECT_TRUE(pixels.count(p));
    }
  }
}

TEST_F(SurfaceTest, CircleIsClippedAtTheEdgesOfTheSurface) {
  EXPECT_TRUE(s.drawCircle(0, 0, 3));
  EXPECT_EQ(lit(s), onSurface(around(0, 0, {{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}})));
  // Of the 16 pixels of radius 3 only those with both offsets at 0 or above remain. The number is
  // pinned here because the expected set comes from a helper.
  EXPECT_EQ(lit(s).size(), 5u);
  s.clear();
  EXPECT_TRUE(s.drawCircle(639, 479, 2));
  EXPECT_EQ(lit(s), onSurface(around(639, 479, {{0, 2}, {2, 0}, {1, 2}, {2, 1}})));
  s.clear();
  EXPECT_TRUE(s.drawCircle(-20000, -20000, 100));  // far away: nothing shows
  EXPECT_TRUE(lit(s).empty());
  EXPECT_EQ(s.pen(), (Point{-20000, -20000}));
}

TEST_F(SurfaceTest, NegativeRadiusIsRefusedAndDrawsNothing) {
  EXPECT_FALSE(s.drawCircle(100, 100, -1));
  // The smallest int has no positive counterpart, so code that negated the radius before testing
  // its sign would overflow.
  EXPECT_FALSE(s.drawCircle(100, 100, std::numeric_limits<int>::min()));
  EXPECT_TRUE(lit(s).empty());
}

// ---- drawTurtle ----------------------------------------------------------

TEST_F(SurfaceTest, EachDirectionLetterDrawsItsStroke) {
  struct Case {
    const char* moves;
    int sx, sy;
  };
  // y grows downwards, so U has a step of -1. E, F, G and H are the diagonals, clockwise from
  // up-right.
  const Case cases[] = {
      {"U3", 0, -1}, {"D3", 0, 1}, {"L3", -1, 0}, {"R3", 1, 0},
      {"E3", 1, -1}, {"F3", 1, 1}, {"G3", -1, 1}, {"H3", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    s.clear();
    movePen(50, 50);
    EXPECT_TRUE(s.drawTurtle(c.moves));
    EXPECT_EQ(lit(s), stroke(50, 50, c.sx, c.sy, 3));
    EXPECT_EQ(s.pen(), (Point{static_cast<std::int16_t>(50 + 3 * c.sx), static_cast<std::int16_t>(50 + 3 * c.sy)}));
  }
}

TEST_F(SurfaceTest, TurtleMovesOfTheSchematic) {
  struct Case {
    const char* name;
    int x, y;
    std::vector<const char*> strings;  // drawn one after the other
    PixelSet expected;
    Point pen;
  };
  // Strings drawn one after the other continue from the pen: U30 from (100, 175) ends at (100,
  // 145), E5 starts on that same pixel and ends at (105, 140). Splitting the moves over two
  // strings must give the same picture as a single one.
  const Case cases[] = {
      {"L140 from (190, 175)", 190, 175, {"L140"}, stroke(50, 175, 1, 0, 140), {50, 175}},
      {"E5 from (100, 145)", 100, 145, {"E5"}, stroke(100, 145, 1, -1, 5), {105, 140}},
      {"U30 then E5 from (100, 175)", 100, 175, {"U30", "E5"},
       unite(stroke(100, 175, 0, -1, 30), stroke(100, 145, 1, -1, 5)), {105, 140}},
      {"U30E5 as one string", 100, 175, {"U30E5"},
       unite(stroke(100, 175, 0, -1, 30), stroke(100, 145, 1, -1, 5)), {105, 140}},
      {"a move without digits goes one pixel", 10, 10, {"R"}, {{10, 10}, {11, 10}}, {11, 10}},
      {"a move of zero sets the pen's pixel", 10, 10, {"U0"}, {{10, 10}}, {10, 10}},
      {"leading zeros", 10, 10, {"D007"}, stroke(10, 10, 0, 1, 7), {10, 17}},
      {"the empty string does nothing", 10, 10, {""}, {}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    movePen(c.x, c.y);
    for (const char* moves : c.strings) EXPECT_TRUE(s.drawTurtle(moves));
    EXPECT_EQ(lit(s), c.expected);
    EXPECT_EQ(s.pen(), c.pen);
  }
}

TEST_F(SurfaceTest, TurtleRunEndsWhereItsMovesAddUp) {
  movePen(300, 200);
  EXPECT_TRUE(s.drawTurtle("R20D30L5U5E10F10G3H7D1L2"));
  // x: +20 -5 +10 +10 -3 -7 -2 = 23; y: +30 -5 -10 +10 +3 -7 +1 = 22
  EXPECT_EQ(s.pen(), (Point{323, 222}));
  // Joints: each move starts on the pixel where the one before it ended.
  for (Pixel p : {Pixel{320, 200}, Pixel{320, 230}, Pixel{315, 230}, Pixel{315, 225}, Pixel{325, 215},
                  Pixel{335, 225}, Pixel{332, 228}, Pixel{325, 221}, Pixel{325, 222}, Pixel{323, 222}}) {
    EXPECT_EQ(s.pixel(p.first, p.second), 15) << p.first << "," << p.second;
  }
}

TEST_F(SurfaceTest, TurtleUsesTheForegroundColour) {
  s.setForeground(10);
  movePen(5, 5);
  s.drawTurtle("R2");
  for (int x = 5; x <= 7; ++x) EXPECT_EQ(s.pixel(x, 5), 10);
}

TEST_F(SurfaceTest, TurtleStopsAtACharacterThatCannotBeginAMove) {
  struct Case {
    const char* moves;
    PixelSet expected;  // what the moves before the fault drew
    Point pen;
  };
  // Lower-case letters, spaces and signs cannot begin a move, and nothing is skipped or undone. In
  // "R+5" the R has no digits and goes one pixel to (21, 20) before the plus sign ends the run.
  const Case cases[] = {
      {"X5", {}, {20, 20}},
      {"r5", {}, {20, 20}},
      {"R5X", stroke(20, 20, 1, 0, 5), {25, 20}},
      {"R5 D5", stroke(20, 20, 1, 0, 5), {25, 20}},
      {" R5", {}, {20, 20}},
      {"R5;", stroke(20, 20, 1, 0, 5), {25, 20}},
      {"-5", {}, {20, 20}},
      {"R+5", stroke(20, 20, 1, 0, 1), {21, 20}},
      {"D2u2", stroke(20, 20, 0, 1, 2), {20, 22}},
      {"5", {}, {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.moves + "\"");
    s.clear();
    movePen(20, 20);
    EXPECT_FALSE(s.drawTurtle(c.moves));
    EXPECT_EQ(lit(s), c.expected);
    EXPECT_EQ(s.pen(), c.pen);
  }
}

// ---- clipping --------------------------------------------------------------

TEST_F(SurfaceTest, TurtleStrokesAreClippedWhileThePenMovesOn) {
  struct Case {
    const char* name;
    int x, y;
    const char* moves;
    PixelSet expected;
    Point pen;
  };
  PixelSet row5;
  for (int x = 0; x < 640; ++x) row5.insert({x, 5});
  PixelSet column7;
  for (int y = 0; y < 480; ++y) column7.insert({7, y});
  // The pen follows the full move while only the visible part is drawn. E20 from (-5, 484) enters
  // at (0, 479) after 5 steps, which leaves 15 steps to (15, 464). A move past the 16-bit range
  // stops at its end: L5000 from -32000 would reach -37000 and is held at -32768. The long runs
  // also need lengths such as 60000, which a signed 16-bit value cannot hold.
  const Case cases[] = {
      {"off the right edge", 630, 5, "R20", stroke(630, 5, 1, 0, 9), {650, 5}},
      {"in from the left edge", -10, 5, "R15", stroke(0, 5, 1, 0, 5), {5, 5}},
      {"off the top edge", 7, 3, "U10", stroke(7, 3, 0, -1, 3), {7, -7}},
      {"off the bottom edge", 7, 470, "D30", stroke(7, 470, 0, 1, 9), {7, 500}},
      {"diagonal through the corner", 635, 475, "F10", stroke(635, 475, 1, 1, 4), {645, 485}},
      {"diagonal in across the bottom-left corner", -5, 484, "E20", stroke(0, 479, 1, -1, 15), {15, 464}},
      {"diagonal wholly outside", -10, 5, "H20", {}, {-30, -15}},
      {"across the whole width and beyond", -1000, 5, "R3000", row5, {2000, 5}},
      {"across the whole height from far away", 7, -30000, "D60000", column7, {7, 30000}},
      {"beyond the pen's range, held at its end", 7, 400, "D99999999999999999999",
       stroke(7, 400, 0, 1, 79), {7, 32767}},
      {"from the end of the range back across", 32767, 5, "L32767", row5, {0, 5}},
      {"past the lower end of the range", -32000, 5, "L5000", {}, {-32768, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    movePen(c.x, c.y);
    EXPECT_TRUE(s.drawTurtle(c.moves));
    EXPECT_EQ(lit(s), c.expected);
    EXPECT_EQ(s.pen(), c.pen);
  }
}

// ---- text cells -------------------------------------------------------------

// A font whose glyph rows differ from code to code and from row to row and
// hold set and clear bits alike.
Font8x16 patternFont() {
  std::array<std::uint8_t, Font8x16::kFileSize> bytes{};
  // The cast keeps the low eight bits. Within a block of sixteen bytes the middle term is
  // constant, and because 37 is odd the sixteen values all differ.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + (i >> 4) * 11 + 0x5A);
  return Font8x16::fromBytes(bytes);
}

// With every bit set, a drawn cell becomes a full 8 x 16 block of the foreground colour, which
// lit() can compare with a plain rectangle.
Font8x16 solidFont() {
  std::array<std::uint8_t, Font8x16::kFileSize> bytes;
  bytes.fill(0xFF);
  return Font8x16::fromBytes(bytes);
}

TEST_F(SurfaceTest, CharacterReplacesItsWholeCell) {
  const Font8x16 font = patternFont();
  s.floodFill(0, 0, 9, 15);  // every pixel 9, so that untouched ones show
  s.setForeground(14);
  s.drawCharacter(12, 30, 'Q', font);
  s.drawCharacter(12, 31, '1', font);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int expected = 9;
      // Row 12 covers y = 16 * 11 = 176 to 191; columns 30 and 31 cover x = 232..239 and 240..247.
      // Clear glyph bits must read 0 and not the earlier 9, as the cell's background is painted
      // too.
      if (y >= 176 && y <= 191 && x >= 232 && x <= 247) {
        const std::uint8_t code = x < 240 ? 'Q' : '1';
        expected = font.pixel(code, (x - 232) % 8, y - 176) ? 14 : 0;
      }
      ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
    }
  }
  // The pen is still at the seed of the flood fill.
  EXPECT_EQ(s.pen(), (Point{0, 0}));  // text does not move the pen
}

TEST_F(SurfaceTest, CharacterCellsOffTheGridAreNotDrawn) {
  const Font8x16 font = solidFont();
  struct Case {
    const char* name;
    int row, column;
    PixelSet expected;
  };
  // Turns 1-based cell numbers into pixels: cell(30, 80) is y = 464..479 and x = 632..639, the
  // last block on the surface.
  auto cell = [](int row, int column) {
    PixelSet out;
    for (int y = 16 * (row - 1); y < 16 * row; ++y) {
      for (int x = 8 * (column - 1); x < 8 * column; ++x) out.insert({x, y});
    }
    return out;
  };
  // The cases one step outside the grid matter most: column 81 would start at x = 640, which in a
  // row-major buffer is the beginning of the next pixel row.
  const Case cases[] = {
      {"first cell", 1, 1, cell(1, 1)},
      {"last cell", 30, 80, cell(30, 80)},
      {"row 0", 0, 5, {}},
      {"row 31", 31, 5, {}},
      {"column 0", 5, 0, {}},
      {"column 81", 5, 81, {}},
      {"far off", -1000000, 1000000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.clear();
    s.drawCharacter(c.row, c.column, 'A', font);
    EXPECT_EQ(lit(s), c.expected);
  }
}

// Fills text row r with colour (r % 15) + 1 through a solid glyph.
void paintRows(GraphicsSurface& s) {
  const Font8x16 font = solidFont();
  for (int row = 1; row <= GraphicsSurface::kTextRows; ++row) {
    // The colours run over 1..15, so a painted row never looks like a cleared one, and neighbours
    // always differ: row 14 gets 15 and row 15 gets 1. A shift by one row is therefore visible
    // everywhere.
    s.setForeground(row % 15 + 1);
    for (int column = 1; column <= GraphicsSurface::kTextColumns; ++column) s.drawCharacter(row, column, 0, font);
  }
}

// Gives the single colour of a text row. The value -1 is no colour, so a row moved or cleared only
// in part fails whatever colour the test expects.
int rowColour(const GraphicsSurface& s, int row) {
  const int first = s.pixel(0, 16 * (row - 1));
  for (int y = 16 * (row - 1); y < 16 * row; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (s.pixel(x, y) != first) return -1;  // not one colour
    }
  }
  return first;
}

TEST_F(SurfaceTest, ScrollingMovesTextRowsUpAndClearsTheBottomOne) {
  struct Case {
    const char* name;
    int top, bottom;
  };
  const Case cases[] = {
      {"rows 1 to 29 (the graphics scroll region)", 1, 29},
      {"rows 1 to 30", 1, 30},
      {"a band in the middle", 5, 9},
      {"a single row is cleared", 7, 7},
      {"bounds beyond the grid are held to it", -3, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paintRows(s);
    s.scrollTextRows(c.top, c.bottom);
    // Rows outside the held bounds keep their colour. For the band 5 to 9, rows 5..8 take the
    // colours of rows 6..9, which are 7..10, and row 9 becomes 0. For the single row 7 no row
    // satisfies the shifting condition, so it is only cleared.
    const int top = std::max(c.top, 1), bottom = std::min(c.bottom, 30);
    for (int row = 1; row <= 30; ++row) {
      int expected = row % 15 + 1;
      if (row >= top && row < bottom) expected = (row + 1) % 15 + 1;
      if (row == bottom) expected = 0;
      EXPECT_EQ(rowColour(s, row), expected) << "row " << row;
    }
  }
}

TEST_F(SurfaceTest, ScrollingAnEmptyBandChangesNothing) {
  paintRows(s);
  const std::vector<std::uint8_t> before = s.pixels();
  // All three bands are empty once held to the grid: 10 to 9 already is, 31 to 40 becomes 31 to
  // 30, and -5 to 0 becomes 1 to 0. In particular, the bottom row of such a band must not be
  // cleared.
  s.scrollTextRows(10, 9);
  s.scrollTextRows(31, 40);
  s.scrollTextRows(-5, 0);
  EXPECT_EQ(s.pixels(), before);
}

}  // namespace
}  // namespace quarlent
