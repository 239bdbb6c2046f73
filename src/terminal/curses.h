#pragma once
// The ncurses header as the terminal front end includes it: with the wide
// character functions, and without the function-like macros (move, clear,
// erase, timeout, ...) that would capture ordinary C++ names such as
// std::move. Only the terminal front end's own sources include this.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <ncurses.h>
