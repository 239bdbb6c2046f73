// The picture at its scale: enlarged pixel for pixel, reduced without
// losing a line, the screen colours kept where an area has one colour.
#include "picture/picture_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/graphics_surface.h"
#include "graphics/palette.h"
#include "picture/test_scene.h"

namespace quarlent {
namespace {

TEST(ScalePicture, EnlargedEveryPixelIsASquareOfItsIndex) {
  const GraphicsSurface surface = test::noiseSurface(5);
  for (int factor : {1, 2, 3}) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    const PictureImage image = scalePicture(surface, {factor, 1}, 30);
    ASSERT_EQ(image.width, 640 * factor);
    ASSERT_EQ(image.height, 480 * factor);
    ASSERT_EQ(image.palette.size(), 16u);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) wrong += image.at(x, y) != surface.pixel(x / factor, y / factor);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ScalePicture, OnlyTheTextRowsAsked) {
  const GraphicsSurface surface = test::resultsSurface();
  const PictureImage whole = scalePicture(surface, {1, 1}, 30);
  const PictureImage top = scalePicture(surface, {1, 1}, 29);
  ASSERT_EQ(top.width, 640);
  ASSERT_EQ(top.height, 464);
  EXPECT_TRUE(std::equal(top.pixels.begin(), top.pixels.end(), whole.pixels.begin()));
  EXPECT_EQ(scalePicture(surface, {3, 4}, 29).height, 348);
  EXPECT_EQ(scalePicture(surface, {2, 1}, 29).height, 928);
}

TEST(ScalePicture, ReducedAreasOfOneColourKeepIt) {
  GraphicsSurface surface;
  surface.setForeground(15);
  surface.drawBox(1, 18, 638, 463);
  surface.floodFill(2, 19, 1, 15);
  for (PictureScale scale : {PictureScale{3, 4}, PictureScale{5, 8}, PictureScale{13, 16}}) {
    SCOPED_TRACE(std::to_string(scale.numerator) + "/" + std::to_string(scale.denominator));
    const PictureImage image = scalePicture(surface, scale, 30);
    ASSERT_EQ(image.width, scale.of(640));
    ASSERT_EQ(image.height, scale.of(480));
    // Well inside the field and well outside the frame.
    EXPECT_EQ(image.at(image.width / 2, image.height / 2), 1);
    EXPECT_EQ(image.at(image.width / 2, 2), 0);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(image.palette[i].r, kPalette[i].r);
      EXPECT_EQ(image.palette[i].g, kPalette[i].g);
      EXPECT_EQ(image.palette[i].b, kPalette[i].b);
    }
  }
}

// A line one pixel wide, at every place against the image's pixel grid,
// still shows: at least a quarter of the way from the field to the line's
// colour, at the smallest reduction too.
TEST(ScalePicture, ReducedOnePixelLinesNeverVanish) {
  for (PictureScale scale : {PictureScale{5, 8}, PictureScale{3, 4}, PictureScale{15, 16}}) {
    for (int at = 100; at < 116; ++at) {
      SCOPED_TRACE(std::to_string(scale.numerator) + "/" + std::to_string(scale.denominator) + " at " +
                   std::to_string(at));
      GraphicsSurface surface;
      surface.setForeground(15);
      surface.plotPoint(at, 0);
      surface.drawTurtle("D479");  // a vertical line
      surface.plotPoint(0, at);
      surface.drawTurtle("R639");  // a horizontal line
      // The top eight text rows hold both lines.
      const PictureImage image = scalePicture(surface, scale, 8);
      int acrossTheVertical = 0;
      int acrossTheHorizontal = 0;
      for (int x = 0; x < image.width; ++x) {
        acrossTheVertical = std::max<int>(acrossTheVertical, image.palette[image.at(x, scale.of(50))].r);
      }
      for (int y = 0; y < image.height; ++y) {
        acrossTheHorizontal = std::max<int>(acrossTheHorizontal, image.palette[image.at(scale.of(400), y)].r);
      }
      EXPECT_GE(acrossTheVertical, 255 / 4);
      EXPECT_GE(acrossTheHorizontal, 255 / 4);
    }
  }
}

TEST(ScalePicture, ReducedNoiseStaysWithinOnePalette) {
  const PictureImage image = scalePicture(test::noiseSurface(9), {5, 8}, 30);
  EXPECT_LE(image.palette.size(), 256u);
  EXPECT_GT(image.palette.size(), 16u);
  for (std::uint8_t index : image.pixels) ASSERT_LT(index, image.palette.size());
}

}  // namespace
}  // namespace quarlent
