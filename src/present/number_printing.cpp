#include "present/number_printing.h"

#include "console/text_console.h"
#include "numbers/number_text.h"

namespace quarlent {

void printNumber(TextConsole& console, float value) { console.printText(formatNumber(value) + " ", false); }

}  // namespace quarlent
