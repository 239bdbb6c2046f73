#include "terminal/terminfo.h"

#include "terminal/curses.h"
#include <term.h>

namespace quarlent {

TerminfoEntry lookUpTerminfo(const std::string& type) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(type.c_str(), -1, &status) != OK) {
    set_curterm(previous);
    return TerminfoEntry::kMissing;
  }
  const bool addressing = !terminfoString("cup").empty();
  del_curterm(set_curterm(previous));
  return addressing ? TerminfoEntry::kUsable : TerminfoEntry::kNoAddressing;
}

int terminfoColours(const std::string& type) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(type.c_str(), -1, &status) != OK) {
    set_curterm(previous);
    return 0;
  }
  const int colours = tigetnum("colors");
  const bool direct = tigetflag("RGB") > 0;
  del_curterm(set_curterm(previous));
  if (direct && colours >= (1 << 24)) return 1 << 24;
  return colours > 0 ? colours : 0;
}

std::string terminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

std::string withoutPadding(std::string capability) {
  for (std::size_t at = capability.find("$<"); at != std::string::npos; at = capability.find("$<", at)) {
    const std::size_t end = capability.find('>', at);
    if (end == std::string::npos) break;
    capability.erase(at, end - at + 1);
  }
  return capability;
}

}  // namespace quarlent
