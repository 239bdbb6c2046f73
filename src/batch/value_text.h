#pragma once
// Design values as text for the batch commands: the shortest digits that
// read back as the stored single-precision value.
#include <cstddef>
#include <memory_resource>
#include <string>

#include "numbers/number_text.h"  // shortestDecimal

namespace quarlent {

// Those digits, without an exponent where the value reads better plainly
// (ohms and hertz), with one for the small farads.
std::string plainDigits(float value);
// The same digits appended to `text`, for text made line by line.
void appendPlainDigits(std::string& text, float value);
void appendPlainDigits(std::pmr::string& text, float value);

// A measured (binary64) value to `digits` significant digits.
std::string measuredText(double value, int digits = 6);

// A frequency for a reader: "0.1 Hz", "4.7 kHz", "10 MHz" (6 digits at most).
std::string hertzText(double hz);

// `text` padded with blanks to `width` characters, or followed by one
// blank when it is that long already: a column of a readable table.
std::string column(const std::string& text, std::size_t width);

}  // namespace quarlent
