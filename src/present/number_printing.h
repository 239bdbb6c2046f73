#pragma once
// A number written on the screen as the results panel writes its values.
namespace quarlent {

class TextConsole;

// Writes the text of formatNumber and one blank at the cursor, under the
// console's rule for a text that does not fit the row; no line end.
void printNumber(TextConsole& console, float value);

}  // namespace quarlent
