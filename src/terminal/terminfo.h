#pragma once
// Lookups in the terminfo database, kept apart because its header defines
// a macro for every capability name (lines, columns, bell, ...).
#include <string>

namespace quarlent {

enum class TerminfoEntry {
  kMissing,      // the database does not describe the type
  kNoAddressing, // described, but the cursor cannot be placed (a hard copy, "dumb")
  kUsable,
};

// What the database says of the terminal type `type`. Sets up no
// terminal: the current one, if any, stays current.
TerminfoEntry lookUpTerminfo(const std::string& type);

// The colours the terminal type `type` names: its "colors", or 2^24 when it
// takes colours as red, green, blue (the "RGB" flag); 0 for none or an
// unknown type. Sets up no terminal.
int terminfoColours(const std::string& type);

// The string capability `name` of the current terminal; empty when the
// terminal has none.
std::string terminfoString(const char* name);

// A capability without its "$<n>" padding marks, as bytes to write
// directly (the marks mean something only to tputs).
std::string withoutPadding(std::string capability);

}  // namespace quarlent
