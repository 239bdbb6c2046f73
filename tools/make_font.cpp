// make_font: builds the graphics screen's 8 x 16 code page 437 font from
// console fonts of the system.
//
//   make_font [--source] OUTPUT FONT.psf.gz [MORE.psf.gz ...]
//
// Each FONT is a PC screen font, version 1 or 2, gzip-compressed or plain,
// with 8 x 16 glyphs and a Unicode table. The font is 256 glyphs of 16
// bytes in code order: for each code the glyph that a font's table gives
// for the code's Unicode character. OUTPUT receives those 4096 bytes, or
// with --source a C++ source file that defines them as
// quarlent::kBuiltInGlyphs, which the program compiles in. The first font
// is the face of the screens; the others only supply characters it lacks. A character that no
// font has is shown by a stand-in of the same shape where one is known,
// else left blank, and either is reported. When a character that the
// screens print (ASCII, the double-line box parts, the ohm sign) cannot be
// found, nothing is written and the tool fails.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "graphics/code_page_437.h"

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kCodes = 256;

struct ScreenFont {
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> glyphs;            // glyphCount * glyphBytes
  std::map<char32_t, std::size_t> glyphOf;     // the glyph that shows each character
  std::map<char32_t, std::size_t> rankOf;      // where the character stood in that glyph's list
};

using Glyphs = std::array<std::uint8_t, kCodes * kGlyphHeight>;

struct Failure {
  std::string message;
};

std::vector<std::uint8_t> readCompressed(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) throw Failure{"cannot open " + path};
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 16384> chunk;
  for (;;) {
    int got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      int code = 0;
      std::string why = gzerror(in, &code);
      gzclose(in);
      throw Failure{"cannot read " + path + ": " + why};
    }
    if (got == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(in);
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 |
         std::uint32_t{d[at + 3]} << 24;
}

// A glyph's table entry lists the character it was drawn for first and
// the characters it merely approximates after it (a single line standing in
// for a double one, say). Of two glyphs listing one character, the one that
// lists it earlier is its own glyph; on a tie the lower glyph index wins.
void addMapping(ScreenFont& font, char32_t ch, std::size_t glyph, std::size_t rank) {
  auto [at, fresh] = font.rankOf.emplace(ch, rank);
  if (fresh || rank < at->second) {
    at->second = rank;
    font.glyphOf[ch] = glyph;
  }
}

void requireGlyphSize(const ScreenFont& font) {
  if (font.width != 8 || font.height != kGlyphHeight || font.glyphBytes != kGlyphHeight) {
    throw Failure{"glyphs are " + std::to_string(font.width) + " x " + std::to_string(font.height) +
                  ", 8 x 16 are needed"};
  }
}

void takeGlyphs(ScreenFont& font, const std::vector<std::uint8_t>& d, std::size_t at) {
  const std::size_t size = font.glyphCount * font.glyphBytes;
  if (at > d.size() || d.size() - at < size) throw Failure{"font file ends inside its glyphs"};
  font.glyphs.assign(d.begin() + static_cast<std::ptrdiff_t>(at),
                     d.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// Version 1: a 4-byte header (0x36 0x04, mode, bytes per glyph), 8-pixel
// wide glyphs, then per glyph 16-bit little-endian characters ending in
// 0xFFFF; 0xFFFE opens the glyph's character sequences, which are skipped.
ScreenFont parseVersion1(const std::vector<std::uint8_t>& d) {
  constexpr std::uint8_t kMode512 = 0x01, kModeHasTable = 0x02, kModeHasSequences = 0x04;
  if (d.size() < 4) throw Failure{"font file too short"};
  ScreenFont font;
  const std::uint8_t mode = d[2];
  font.glyphCount = (mode & kMode512) ? 512 : 256;
  font.glyphBytes = d[3];
  font.width = 8;
  font.height = d[3];
  requireGlyphSize(font);
  takeGlyphs(font, d, 4);
  if (!(mode & (kModeHasTable | kModeHasSequences))) throw Failure{"font has no Unicode table"};
  std::size_t at = 4 + font.glyphs.size();
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequences = false;
    for (std::size_t rank = 0;; ++rank) {
      if (at + 2 > d.size()) throw Failure{"font file ends inside its Unicode table"};
      const std::uint16_t v = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) {
        inSequences = true;
      } else if (!inSequences) {
        addMapping(font, v, glyph, rank);
      }
    }
  }
  return font;
}

// One UTF-8 character starting at `at`; advances `at` past it.
char32_t decodeUtf8(const std::vector<std::uint8_t>& d, std::size_t& at, std::size_t end) {
  const std::uint8_t lead = d[at++];
  int more = 0;
  char32_t ch = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) { more = 1; ch = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { more = 2; ch = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { more = 3; ch = lead & 0x07; }
  else throw Failure{"bad UTF-8 in the font's Unicode table"};
  for (; more > 0; --more) {
    if (at >= end || (d[at] & 0xC0) != 0x80) throw Failure{"bad UTF-8 in the font's Unicode table"};
    ch = ch << 6 | (d[at++] & 0x3F);
  }
  return ch;
}

// Version 2: a header of little-endian 32-bit fields (magic, version,
// header size, flags, glyph count, bytes per glyph, height, width), the
// glyphs, then per glyph UTF-8 characters ending in 0xFF; 0xFE opens the
// glyph's character sequences, which are skipped.
ScreenFont parseVersion2(const std::vector<std::uint8_t>& d) {
  constexpr std::uint32_t kHasTable = 0x01;
  if (d.size() < 32) throw Failure{"font file too short"};
  ScreenFont font;
  const std::uint32_t headerSize = le32(d, 8);
  const std::uint32_t flags = le32(d, 12);
  font.glyphCount = le32(d, 16);
  font.glyphBytes = le32(d, 20);
  font.height = static_cast<int>(le32(d, 24));
  font.width = static_cast<int>(le32(d, 28));
  requireGlyphSize(font);
  if (font.glyphCount > 65536) throw Failure{"implausible font header"};
  takeGlyphs(font, d, headerSize);
  if (!(flags & kHasTable)) throw Failure{"font has no Unicode table"};
  std::size_t at = headerSize + font.glyphs.size();
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequences = false;
    for (std::size_t rank = 0;; ++rank) {
      if (at >= d.size()) throw Failure{"font file ends inside its Unicode table"};
      if (d[at] == 0xFF) {
        ++at;
        break;
      }
      if (d[at] == 0xFE) {
        inSequences = true;
        ++at;
        continue;
      }
      char32_t ch = decodeUtf8(d, at, d.size());
      if (!inSequences) addMapping(font, ch, glyph, rank);
    }
  }
  return font;
}

ScreenFont parseFont(const std::vector<std::uint8_t>& d) {
  if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) return parseVersion1(d);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) return parseVersion2(d);
  throw Failure{"not a PC screen font"};
}

// Codes that the screens print: ASCII, the double-line box parts and the
// ohm sign. Without them the screens would be unreadable.
bool required(int code) {
  return (code >= 32 && code <= 126) || code == 186 || code == 187 || code == 188 || code == 200 ||
         code == 201 || code == 205 || code == 234;
}

// Characters that another character draws alike, for fonts that list only
// the other one.
constexpr std::array<std::pair<char32_t, char32_t>, 3> kStandIns = {{
    {0x25BA, 0x25B6},  // black right-pointing pointer: black right-pointing triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: black left-pointing triangle
    {0x00A0, 0x0020},  // no-break space: space
}};

const std::uint8_t* findGlyph(const std::vector<ScreenFont>& fonts, char32_t ch) {
  for (const ScreenFont& font : fonts) {
    auto found = font.glyphOf.find(ch);
    if (found != font.glyphOf.end()) return font.glyphs.data() + found->second * font.glyphBytes;
  }
  return nullptr;
}

Glyphs buildCodePage(const std::vector<ScreenFont>& fonts) {
  Glyphs out{};
  std::vector<int> lacking;
  for (int code = 0; code < kCodes; ++code) {
    const char32_t ch = quarlent::cp437ToUnicode(static_cast<std::uint8_t>(code));
    const std::uint8_t* glyph = findGlyph(fonts, ch);
    if (glyph == nullptr) {
      for (auto [wanted, standIn] : kStandIns) {
        if (wanted != ch) continue;
        glyph = findGlyph(fonts, standIn);
        if (glyph != nullptr) {
          std::fprintf(stderr, "make_font: code %d (U+%04X) shows the glyph of U+%04X\n", code,
                       static_cast<unsigned>(ch), static_cast<unsigned>(standIn));
        }
      }
    }
    if (glyph == nullptr) {
      std::fprintf(stderr, "make_font: no glyph for code %d (U+%04X); it stays blank\n", code,
                   static_cast<unsigned>(ch));
      if (required(code)) lacking.push_back(code);
      continue;
    }
    std::copy(glyph, glyph + kGlyphHeight, out.begin() + code * kGlyphHeight);
  }
  if (!lacking.empty()) {
    std::string list;
    for (int code : lacking) list.append(" ").append(std::to_string(code));
    throw Failure{"the fonts lack glyphs that the screens print, codes" + list};
  }
  return out;
}

// The glyphs as a definition for the program to compile in: one glyph to a
// line, its code in a comment.
std::string sourceText(const Glyphs& bytes, const std::vector<std::string>& fonts) {
  std::string text = "// Made by make_font from";
  for (const std::string& font : fonts) text.append(" ").append(std::filesystem::path(font).filename().string());
  text +=
      ": the 8 x 16 glyphs of code page 437,\n"
      "// 16 rows of each code in code order, bit 7 the leftmost pixel.\n"
      "#include <array>\n#include <cstdint>\n\nnamespace quarlent {\n\n"
      "extern const std::array<std::uint8_t, 4096> kBuiltInGlyphs;\n"
      "const std::array<std::uint8_t, 4096> kBuiltInGlyphs = {\n";
  for (int code = 0; code < kCodes; ++code) {
    text += "   ";
    for (int y = 0; y < kGlyphHeight; ++y) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[static_cast<std::size_t>(code * kGlyphHeight + y)]);
      text += hex;
    }
    text.append("  // ").append(std::to_string(code)).append("\n");
  }
  text += "};\n\n}  // namespace quarlent\n";
  return text;
}

// Written beside the target and renamed into place, so that a failed run
// never leaves a partial output for the build to take as up to date.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Failure{"cannot write " + partial.string()};
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) throw Failure{"cannot write " + path.string() + ": " + ec.message()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool source = !arguments.empty() && arguments.front() == "--source";
  if (source) arguments.erase(arguments.begin());
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: make_font [--source] OUTPUT FONT.psf.gz [MORE.psf.gz ...]\n");
    return 2;
  }
  const std::string output = arguments.front();
  const std::vector<std::string> fontFiles(arguments.begin() + 1, arguments.end());
  std::vector<ScreenFont> fonts;
  for (const std::string& file : fontFiles) {
    try {
      fonts.push_back(parseFont(readCompressed(file)));
    } catch (const Failure& failure) {
      std::fprintf(stderr, "make_font: %s: %s\n", file.c_str(), failure.message.c_str());
      return 1;
    }
  }
  try {
    const Glyphs glyphs = buildCodePage(fonts);
    writeFile(output, source ? sourceText(glyphs, fontFiles) : std::string(glyphs.begin(), glyphs.end()));
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_font: %s\n", failure.message.c_str());
    return 1;
  }
  return 0;
}
