#include "terminal/layout.h"

#include <gtest/gtest.h>

namespace quarlent {
namespace {

TEST(TerminalLayout, GridFitsOnlyWhenBothSidesAreLargeEnough) {
  struct Case {
    const char* name;
    int gridColumns, gridRows, columns, rows;
    bool fits;
  };
  const Case cases[] = {
      {"exact text screen", 80, 25, 80, 25, true},  {"one column short", 80, 25, 79, 25, false},
      {"one row short", 80, 25, 80, 24, false},     {"larger terminal", 80, 25, 200, 60, true},
      {"graphics on 80 x 25", 80, 30, 80, 25, false}, {"graphics on 80 x 30", 80, 30, 80, 30, true},
      {"no terminal size", 80, 25, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GridPlacement at = placeGrid(c.gridColumns, c.gridRows, c.columns, c.rows);
    EXPECT_EQ(at.fits, c.fits);
    if (c.fits) {
      EXPECT_EQ(at, (GridPlacement{true, 0, 0})) << "the grid sits at the top left";
    }
  }
}

TEST(TerminalLayout, NoticeSaysWhatIsNeededAndWhatThereIs) {
  EXPECT_EQ(joinWords(sizeNoticeWords(80, 25, 60, 20)),
            "QUARLENT needs a terminal of at least 80 x 25 characters; this one is 60 x 20. "
            "Enlarge it to continue.");
  EXPECT_EQ(joinWords(sizeNoticeWords(80, 30, 80, 25)),
            "QUARLENT needs a terminal of at least 80 x 30 characters; this one is 80 x 25. "
            "Enlarge it to continue.");
}

TEST(TerminalLayout, NoticeWrappedAndCentred) {
  // The sizes stay whole although "80" would still fit on the first line.
  const std::vector<NoticeLine> lines = layoutNotice(sizeNoticeWords(80, 25, 40, 11), 40, 11);
  const std::vector<NoticeLine> expected = {
      {4, 1, "QUARLENT needs a terminal of at least"},
      {5, 0, "80 x 25 characters; this one is 40 x 11."},
      {6, 8, "Enlarge it to continue."},
  };
  EXPECT_EQ(lines, expected);
}

TEST(TerminalLayout, NoticeOnTinyTerminals) {
  struct Case {
    const char* name;
    int columns, rows;
    std::vector<NoticeLine> expected;
  };
  const Case cases[] = {
      {"word longer than the width is cut", 6, 3,
       {{0, 0, "ab cd"}, {1, 0, "efghij"}, {2, 0, "klm xy"}}},
      {"more lines than rows: the first ones", 5, 2, {{0, 0, "ab cd"}, {1, 0, "efghi"}}},
      {"one row", 20, 1, {{0, 1, "ab cd efghijklm xy"}}},
      {"centred both ways", 11, 5, {{1, 3, "ab cd"}, {2, 1, "efghijklm"}, {3, 4, "xy"}}},
      {"no columns", 0, 5, {}},
      {"no rows", 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layoutNotice({"ab", "cd", "efghijklm", "xy"}, c.columns, c.rows), c.expected);
  }
}

}  // namespace
}  // namespace quarlent
