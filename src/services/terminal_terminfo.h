#pragma once
// Lookups in the terminfo database, kept apart because its header defines
// a macro for every capability name (lines, columns, bell, ...).
#include <string>

namespace quarlent {

// Whether the database describes the terminal type `type`. Sets up no
// terminal: the current one, if any, stays current.
bool terminfoDescribes(const std::string& type);

// The string capability `name` of the current terminal; empty when the
// terminal has none.
std::string terminfoString(const char* name);

// A capability without its "$<n>" padding marks, as bytes to write
// directly (the marks mean something only to tputs).
std::string withoutPadding(std::string capability);

}  // namespace quarlent
