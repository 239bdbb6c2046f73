#include "graphics/font.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/code_page_437.h"
#include "support/temp_path.h"

namespace quarlent {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// A fresh directory for one test's files.
class FontFiles : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const Bytes& bytes) {
    fs::path file = dir_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  testing::ScratchDirectory scratch_{"quarlent-font"};
  fs::path dir_ = scratch_.path();
};

Bytes readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the font built into the program -----------------------------------------

class BuiltFont : public ::testing::Test {
 protected:
  static bool blank(std::uint8_t code) {
    for (int y = 0; y < 16; ++y) {
      if (font_->row(code, y) != 0) return false;
    }
    return true;
  }
  static inline const Font8x16* font_ = &Font8x16::builtIn();
};

TEST_F(BuiltFont, PrintableCharactersHaveGlyphsAndBlanksAreBlank) {
  EXPECT_TRUE(blank(32));
  EXPECT_TRUE(blank(0));
  EXPECT_TRUE(blank(255));
  for (int code = 33; code <= 126; ++code) EXPECT_FALSE(blank(static_cast<std::uint8_t>(code))) << code;
  EXPECT_FALSE(blank(234));  // the ohm sign
  EXPECT_NE(font_->row('A', 8), font_->row('B', 8));
}

// The double horizontal line: two full rows apart from each other, nothing
// else. Its rows are where the corners' horizontal strokes must lie too.
std::vector<int> fullRows(const Font8x16& font, std::uint8_t code) {
  std::vector<int> rows;
  for (int y = 0; y < 16; ++y) {
    if (font.row(code, y) == 0xFF) rows.push_back(y);
  }
  return rows;
}

TEST_F(BuiltFont, DoubleHorizontalLineCrossesTheWholeCell) {
  const std::vector<int> rows = fullRows(*font_, 205);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GT(rows[1] - rows[0], 1) << "the two lines touch";
  for (int y = 0; y < 16; ++y) {
    if (y != rows[0] && y != rows[1]) {
      EXPECT_EQ(font_->row(205, y), 0) << "row " << y;
    }
  }
}

TEST_F(BuiltFont, DoubleVerticalLineRunsTheWholeHeight) {
  const std::uint8_t pattern = font_->row(186, 0);
  int runs = 0;
  for (int x = 0; x < 8; ++x) runs += font_->pixel(186, x, 0) && (x == 0 || !font_->pixel(186, x - 1, 0));
  EXPECT_EQ(runs, 2);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(font_->row(186, y), pattern) << "row " << y;
}

TEST_F(BuiltFont, DoubleLineCornersOpenTheirWay) {
  struct Case {
    int code;
    bool down;   // the vertical strokes leave through the bottom edge
    bool right;  // the horizontal strokes leave through the right edge
  };
  const Case cases[] = {{201, true, true}, {187, true, false}, {200, false, true}, {188, false, false}};
  const std::vector<int> lines = fullRows(*font_, 205);
  ASSERT_EQ(lines.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(font_->row(code, 15) != 0, c.down);
    EXPECT_EQ(font_->row(code, 0) != 0, !c.down);
    const int inner = c.down ? lines[1] : lines[0];  // the stroke nearer the open side
    const int outer = c.down ? lines[0] : lines[1];
    EXPECT_TRUE(font_->pixel(code, c.right ? 7 : 0, outer));
    EXPECT_TRUE(font_->pixel(code, c.right ? 7 : 0, inner));
    EXPECT_FALSE(font_->pixel(code, c.right ? 0 : 7, outer));
  }
}

// ---- the tool that makes the font file ------------------------------------------

// A glyph that names its font and its index: row 0 the index, row 1 the font.
Bytes glyph(int index, std::uint8_t fontMark) {
  Bytes g(16);
  g[0] = static_cast<std::uint8_t>(index);
  g[1] = fontMark;
  for (int y = 2; y < 16; ++y) g[y] = static_cast<std::uint8_t>(index * 3 + y);
  return g;
}

constexpr std::uint8_t kMarkA = 0xA1;
constexpr std::uint8_t kMarkB = 0xB2;

// Font A, version 1: glyph 255 - c shows code c, so that no glyph sits at
// its own code. Code 0 has no entry of its own (its character is the
// blank's), 1 and 2 are missing, 16 is listed under its stand-in U+25B6.
// Glyph 3 also lists 'Z' as a likeness, which must not win over 'Z''s own
// glyph, and a character sequence that must not count as 'A'. Code 127
// has only a likeness, on glyph 4. `without` drops one more code.
Bytes fontA(int without = -1) {
  Bytes d = {0x36, 0x04, 0x06, 16};  // 256 glyphs, a table with sequences
  for (int g = 0; g < 256; ++g) {
    Bytes gl = glyph(g, kMarkA);
    d.insert(d.end(), gl.begin(), gl.end());
  }
  auto put16 = [&](unsigned v) {
    d.push_back(static_cast<std::uint8_t>(v & 0xFF));
    d.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  for (int g = 0; g < 256; ++g) {
    const int code = 255 - g;
    if (code == 16) {
      put16(0x25B6);
    } else if (code != 0 && code != 1 && code != 2 && code != 127 && code != without) {
      put16(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    }
    if (g == 4) put16(cp437ToUnicode(127));
    if (g == 3) {
      put16('Z');
      put16(0xFFFE);
      put16('A');
      put16(0x030A);
    }
    put16(0xFFFF);
  }
  return d;
}

// Font B, version 2: glyph c shows code c for codes 2 and 'A' only.
Bytes fontB() {
  Bytes d = {0x72, 0xB5, 0x4A, 0x86};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put32(0);    // version
  put32(32);   // header size
  put32(1);    // has a table
  put32(256);  // glyphs
  put32(16);   // bytes per glyph
  put32(16);   // height
  put32(8);    // width
  for (int g = 0; g < 256; ++g) {
    Bytes gl = glyph(g, kMarkB);
    d.insert(d.end(), gl.begin(), gl.end());
  }
  for (int g = 0; g < 256; ++g) {
    if (g == 2 || g == 'A') {
      std::string utf8;
      appendUtf8(utf8, cp437ToUnicode(static_cast<std::uint8_t>(g)));
      d.insert(d.end(), utf8.begin(), utf8.end());
    }
    d.push_back(0xFF);
  }
  return d;
}

using MakeFont = FontFiles;

struct ToolRun {
  int status;
  std::string log;
};

ToolRun makeFont(const fs::path& dir, const fs::path& out, const std::vector<fs::path>& fonts,
                 const std::string& option = "") {
  std::string command = std::string("'") + QUARLENT_MAKE_FONT + "' " + option + " '" + out.string() + "'";
  for (const fs::path& f : fonts) command += " '" + f.string() + "'";
  const fs::path log = dir / "log.txt";
  command += " 2>'" + log.string() + "'";
  const int raw = std::system(command.c_str());
  const Bytes text = readAll(log);
  return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(text.begin(), text.end())};
}

TEST_F(MakeFont, TakesEachCodeFromTheFontTablesInOrder) {
  const fs::path out = dir_ / "out.fnt";
  const ToolRun run = makeFont(dir_, out, {write("a.psf", fontA()), write("b.psf", fontB())});
  ASSERT_EQ(run.status, 0) << run.log;
  const Bytes made = readAll(out);
  ASSERT_EQ(made.size(), Font8x16::kFileSize);
  auto glyphOf = [&](int code) { return Bytes(made.begin() + code * 16, made.begin() + code * 16 + 16); };

  struct Case {
    const char* name;
    int code;
    Bytes expected;
  };
  const Case cases[] = {
      {"a letter from the first font, not from a sequence", 'A', glyph(255 - 'A', kMarkA)},
      {"the first font wins over the second", '7', glyph(255 - '7', kMarkA)},
      {"a glyph of its own wins over a likeness listed earlier", 'Z', glyph(255 - 'Z', kMarkA)},
      {"a likeness when there is nothing better", 127, glyph(4, kMarkA)},
      {"a box part", 205, glyph(255 - 205, kMarkA)},
      {"the last code", 255, glyph(0, kMarkA)},
      {"code 0 shows the blank's glyph", 0, glyph(255 - 32, kMarkA)},
      {"what the first font lacks comes from the second", 2, glyph(2, kMarkB)},
      {"a stand-in of the same shape", 16, glyph(255 - 16, kMarkA)},
      {"what no font has stays blank", 1, Bytes(16, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(glyphOf(c.code), c.expected);
  }
  EXPECT_NE(run.log.find("code 1 "), std::string::npos) << run.log;   // reported blank
  EXPECT_NE(run.log.find("code 16 "), std::string::npos) << run.log;  // reported stand-in
  EXPECT_EQ(run.log.find("code 2 "), std::string::npos) << run.log;
}

// The source for the program holds the same 4096 bytes, in code order.
TEST_F(MakeFont, SourceDefinesTheSameGlyphs) {
  const std::vector<fs::path> fonts{write("a.psf", fontA()), write("b.psf", fontB())};
  ASSERT_EQ(makeFont(dir_, dir_ / "out.fnt", fonts).status, 0);
  const ToolRun run = makeFont(dir_, dir_ / "out.cpp", fonts, "--source");
  ASSERT_EQ(run.status, 0) << run.log;
  const Bytes text = readAll(dir_ / "out.cpp");
  const std::string source(text.begin(), text.end());
  EXPECT_NE(source.find("const std::array<std::uint8_t, 4096> kBuiltInGlyphs = {"), std::string::npos);
  Bytes defined;
  for (std::size_t at = source.find("0x"); at != std::string::npos; at = source.find("0x", at + 4)) {
    defined.push_back(static_cast<std::uint8_t>(std::stoi(source.substr(at + 2, 2), nullptr, 16)));
  }
  EXPECT_EQ(defined, readAll(dir_ / "out.fnt"));
}

TEST_F(MakeFont, FailsWithoutWritingWhenAPrintedCharacterIsMissing) {
  for (int code : std::vector<int>{205, 234, 'Q'}) {
    SCOPED_TRACE(code);
    const fs::path out = dir_ / "out.fnt";
    const ToolRun run = makeFont(dir_, out, {write("a.psf", fontA(code))});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(run.log.find("codes " + std::to_string(code)), std::string::npos) << run.log;
  }
}

TEST_F(MakeFont, RefusesFilesItCannotUse) {
  Bytes tall = fontA();
  tall[3] = 14;  // 8 x 14 glyphs
  Bytes noTable = fontA();
  noTable[2] = 0x00;
  Bytes cut = fontA();
  cut.resize(4 + 256 * 16 + 10);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"not a font", Bytes(5000, 0x20), "not a PC screen font"},
      {"glyphs of another size", tall, "8 x 16"},
      {"no Unicode table", noTable, "no Unicode table"},
      {"table cut short", cut, "ends inside its Unicode table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out.fnt";
    const ToolRun run = makeFont(dir_, out, {write("bad.psf", c.bytes)});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(run.log.find(c.reason), std::string::npos) << run.log;
  }
  const ToolRun missing = makeFont(dir_, dir_ / "out.fnt", {dir_ / "absent.psf.gz"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.log.find("cannot open"), std::string::npos) << missing.log;
}

}  // namespace
}  // namespace quarlent
