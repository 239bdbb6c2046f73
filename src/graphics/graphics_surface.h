#pragma once
// The 640 x 480, 16-colour picture of the graphics mode: pixels of colour
// indexes, a foreground colour and a pen. Every drawing operation clips to
// the surface first: pixels off the surface are dropped, never an error.
// Operations that can be misused report it through their result; the
// console turns that into the fatal report "Illegal function call".
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarlent {

class Font8x16;

struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  constexpr bool operator==(const Point&) const = default;
};

class GraphicsSurface {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 30;

  GraphicsSurface();

  // The state on entering the graphics mode: every pixel 0, foreground 15,
  // pen at (320, 240).
  void reset();

  std::uint8_t pixel(int x, int y) const;  // 0 for a point off the surface
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // row-major, 640 x 480
  int foreground() const { return foreground_; }
  Point pen() const { return pen_; }

  // Colour 0..15; the caller checks the range.
  void setForeground(int colour);

  void plotPoint(int x, int y);
  void drawBox(int x1, int y1, int x2, int y2);
  void floodFill(int x, int y, int paint, int border);
  // False (and nothing drawn) for a negative radius.
  bool drawCircle(int x, int y, int radius);
  // False when a character other than a direction letter stands where a
  // move should begin; the moves before it have been drawn.
  bool drawTurtle(std::string_view moves);

  // Paints the 8 x 16 cell at text row `row`, column `column` (1-based)
  // with the glyph of `code` in the foreground colour, the rest colour 0.
  void drawCharacter(int row, int column, std::uint8_t code, const Font8x16& font);

  // Moves the pixel rows of text rows `top`..`bottom` up by one text row
  // and clears the bottom one to colour 0.
  void scrollTextRows(int top, int bottom);

  // Every pixel to colour 0; foreground and pen stay.
  void clear();

 private:
  void set(int x, int y);
  void line(int x0, int y0, int x1, int y1);

  std::vector<std::uint8_t> pixels_;
  int foreground_ = 15;
  Point pen_{320, 240};
};

}  // namespace quarlent
