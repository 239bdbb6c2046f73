#include "terminal/characters.h"

#include <langinfo.h>

#include <array>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace quarlent {
namespace {

// The terminal's line-drawing character for a box, block or mark glyph
// that the locale's set may lack.
const cchar_t* lineDrawingFor(char32_t glyph) {
  switch (glyph) {
    case U'─': case U'═': return WACS_HLINE;
    case U'│': case U'║': return WACS_VLINE;
    case U'┌': case U'╔': case U'╒': case U'╓': return WACS_ULCORNER;
    case U'┐': case U'╗': case U'╕': case U'╖': return WACS_URCORNER;
    case U'└': case U'╚': case U'╘': case U'╙': return WACS_LLCORNER;
    case U'┘': case U'╝': case U'╛': case U'╜': return WACS_LRCORNER;
    case U'├': case U'╠': case U'╞': case U'╟': return WACS_LTEE;
    case U'┤': case U'╣': case U'╡': case U'╢': return WACS_RTEE;
    case U'┬': case U'╦': case U'╤': case U'╥': return WACS_TTEE;
    case U'┴': case U'╩': case U'╧': case U'╨': return WACS_BTEE;
    case U'┼': case U'╬': case U'╪': case U'╫': return WACS_PLUS;
    case U'█': case U'▀': case U'▄': case U'▌': case U'▐': case U'■': return WACS_BLOCK;
    case U'░': return WACS_BOARD;
    case U'▒': case U'▓': return WACS_CKBOARD;
    case U'·': case U'∙': case U'•': return WACS_BULLET;
    case U'°': return WACS_DEGREE;
    case U'±': return WACS_PLMINUS;
    case U'≤': return WACS_LEQUAL;
    case U'≥': return WACS_GEQUAL;
    case U'π': return WACS_PI;
    case U'≠': return WACS_NEQUAL;
    case U'£': return WACS_STERLING;
    case U'↑': return WACS_UARROW;
    case U'↓': return WACS_DARROW;
    case U'←': return WACS_LARROW;
    case U'→': return WACS_RARROW;
    default: break;
  }
  if (glyph > U'⠀' && glyph <= U'⣿') return WACS_BULLET;  // braille with dots
  return nullptr;
}

// True when the locale's set writes `glyph`, in one column.
bool encodable(wchar_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, glyph, &state) != static_cast<std::size_t>(-1) && wcwidth(glyph) == 1;
}

}  // namespace

bool chooseCharacters() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return true;
  if (codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return true;
  }
  return false;
}

void setGlyph(cchar_t& shown, char32_t glyph, attr_t attributes, short pair, bool utf8) {
  const auto wide = static_cast<wchar_t>(glyph);
  if (!utf8 && !encodable(wide)) {
    if (const cchar_t* line = lineDrawingFor(glyph)) {
      wchar_t text[CCHARW_MAX + 1] = {};
      attr_t lineAttributes = A_NORMAL;
      short linePair = 0;
      getcchar(line, text, &lineAttributes, &linePair, nullptr);
      setcchar(&shown, text, attributes | (lineAttributes & A_ALTCHARSET), pair, nullptr);
      return;
    }
  }
  const wchar_t text[2] = {utf8 ? (wcwidth(wide) == 1 ? wide : L'?') : (encodable(wide) ? wide : L'?'), L'\0'};
  setcchar(&shown, text, attributes, pair, nullptr);
}

char32_t characterOfByte(unsigned char byte) {
  const std::wint_t wide = std::btowc(byte);
  return wide == WEOF ? 0 : static_cast<char32_t>(wide);
}

}  // namespace quarlent
