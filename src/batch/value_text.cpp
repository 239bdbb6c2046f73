#include "batch/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarlent {

std::string plainDigits(float value) {
  std::string text;
  appendPlainDigits(text, value);
  return text;
}

namespace {

// The digits into `buffer`; gives their end.
char* writePlainDigits(char (&buffer)[64], float value) {
  const float magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-3f && magnitude < 1e9f);
  return std::to_chars(buffer, buffer + sizeof buffer, value,
                       fixed ? std::chars_format::fixed : std::chars_format::scientific)
      .ptr;
}

}  // namespace

void appendPlainDigits(std::string& text, float value) {
  char buffer[64];
  text.append(buffer, writePlainDigits(buffer, value));
}

void appendPlainDigits(std::pmr::string& text, float value) {
  char buffer[64];
  text.append(buffer, writePlainDigits(buffer, value));
}

std::string measuredText(double value, int digits) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}

std::string hertzText(double hz) {
  if (std::fabs(hz) >= 1e6) return measuredText(hz / 1e6) + " MHz";
  if (std::fabs(hz) >= 1e3) return measuredText(hz / 1e3) + " kHz";
  return measuredText(hz) + " Hz";
}

std::string column(const std::string& text, std::size_t width) {
  // Characters, not bytes: a UTF-8 continuation byte takes no column.
  std::size_t shown = 0;
  for (unsigned char byte : text) shown += (byte & 0xC0) != 0x80;
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

}  // namespace quarlent
