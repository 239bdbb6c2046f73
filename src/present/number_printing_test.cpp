#include "present/number_printing.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless_device.h"
#include "console/text_console.h"
#include "support/console_checks.h"

namespace quarlent {
namespace {

class PrintNumber : public ::testing::Test {
 protected:
  // Columns `from` to `to` of row `r`.
  std::string row(int r, int from, int to) const { return testing::cellText(console, r, from, to - from + 1); }

  HeadlessDevice device;
  TextConsole console{device};
};

TEST_F(PrintNumber, TwoNumbersAreSeparatedByTheBlankAndTheSign) {
  console.moveCursor(3, 10);
  printNumber(console, 1.5f);
  printNumber(console, -22.1f);
  printNumber(console, 7.0f);
  EXPECT_EQ(row(3, 10, 23), " 1.5 -22.1  7 ");
  EXPECT_EQ(console.cursorRow(), 3);
  EXPECT_EQ(console.cursorColumn(), 24);
}

TEST_F(PrintNumber, NumberThatDoesNotFitStartsTheNextRow) {
  console.moveCursor(5, 72);
  printNumber(console, 12345678.0f);  // " 1.234568E+07 " needs 14 columns, 9 are left
  EXPECT_EQ(row(5, 72, 80), std::string(9, ' '));
  EXPECT_EQ(row(6, 1, 14), " 1.234568E+07 ");
  EXPECT_EQ(console.cursorRow(), 6);
  EXPECT_EQ(console.cursorColumn(), 15);
}

TEST_F(PrintNumber, NumberThatExactlyFitsStaysOnTheRow) {
  console.moveCursor(5, 72);
  printNumber(console, 1234567.0f);  // " 1234567 " is 9 columns
  EXPECT_EQ(row(5, 72, 80), " 1234567 ");
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 81);
}

}  // namespace
}  // namespace quarlent
