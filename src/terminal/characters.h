#pragma once
// The characters written to the terminal and read from it, in the character
// set of the user's locale.
//
// - A UTF-8 locale: every glyph of the screens as itself.
// - No locale chosen (C or POSIX, whose set is ASCII): UTF-8 as well, which
//   says nothing of the terminal, and terminals today speak UTF-8.
// - A locale with another set (ISO-8859-1, KOI8-R, ...): the glyphs that
//   set has are written in it; box and block characters it lacks through
//   the terminal's line-drawing characters (single lines stand for double
//   ones, the terminal has no others); braille cells with dots as a dot;
//   anything else as "?". Keys come in that set too.
//
// Only the character classification is changed, never number formatting.
#include "terminal/curses.h"

namespace quarlent {

// Sets the character classification as above; true when it is UTF-8.
bool chooseCharacters();

// `shown` as `glyph` in `attributes` and colour `pair`, in one terminal
// column whatever the glyph (others would shift the rest of the row). With
// `utf8` false, in the locale's own set; needs a screen set up.
void setGlyph(cchar_t& shown, char32_t glyph, attr_t attributes, short pair, bool utf8);

// The character that byte `byte` of the locale's own set stands for; none
// (0) when it stands for none.
char32_t characterOfByte(unsigned char byte);

}  // namespace quarlent
