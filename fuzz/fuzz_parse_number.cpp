// parseNumber on any bytes: it never fails other than by its two messages,
// and on a plain decimal (sign, digits with at most one point, an "e"
// exponent, at most 19 significant digits) it gives what strtod gives.
//
// Each input is tried twice: as it stands, and turned into a plain decimal
// of its own bytes, so that the comparison is made on every run and not
// only when the fuzzer happens to type one.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/number_text.h"

namespace {

using quarlent::ParsedNumber;
using quarlent::parseNumber;

[[noreturn]] void fail(const char* what, std::string_view text, const ParsedNumber& got, double expected) {
  std::fprintf(stderr, "parseNumber: %s\n  text: \"%.*s\"\n  got: %.17g (%s)\n  strtod: %.17g\n", what,
               static_cast<int>(text.size()), text.data(), got.value, got.failure ? got.failure : "ok",
               expected);
  std::abort();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal with at most 19 significant digits, or not.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int mantissaDigits = 0;
  int significant = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++mantissaDigits;
      if (significant > 0 || text[i] != '0') ++significant;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0 || significant > 19) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

void compareWithStrtod(std::string_view text) {
  const std::string copy(text);
  const double expected = std::strtod(copy.c_str(), nullptr);
  const ParsedNumber got = parseNumber(text);
  if (std::fabs(expected) >= DBL_MAX) {
    // At or above the largest finite value is an overflow.
    if (got.ok() || std::strcmp(got.failure, "Overflow") != 0) fail("no overflow", text, got, expected);
    return;
  }
  if (!got.ok()) fail("failed on a plain decimal", text, got, expected);
  if (got.value != expected) fail("value differs", text, got, expected);
  // A zero keeps its sign only when the mantissa has a digit other than 0.
  const std::string mantissa = copy.substr(0, copy.find_first_of("eE"));
  if (expected == 0 && std::signbit(got.value) != std::signbit(expected) &&
      mantissa.find_first_of("123456789") != std::string::npos) {
    fail("sign of zero differs", text, got, expected);
  }
}

// Builds a plain decimal from the input bytes: a sign, up to 19
// significant digits with leading zeros and a point, and an exponent.
std::string plainDecimalOf(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
  const unsigned shape = next();
  std::string text;
  if (shape & 1) text += (shape & 2) ? '-' : '+';
  const unsigned leadingZeros = next() % 40;
  const unsigned significant = 1 + next() % 19;
  const unsigned pointAt = next() % (leadingZeros + significant + 1);
  std::string digits(leadingZeros, '0');
  for (unsigned i = 0; i < significant; ++i) {
    unsigned d = next() % 10;
    if (i == 0 && d == 0) d = 1 + next() % 9;  // the first significant digit
    digits += static_cast<char>('0' + d);
  }
  if (shape & 4) {
    text += digits.substr(0, pointAt) + "." + digits.substr(pointAt);
  } else {
    text += digits;
  }
  if (shape & 8) {
    const int exponent = static_cast<int>((next() << 8 | next()) % 800) - 400;
    text += (shape & 16) ? 'E' : 'e';
    if (exponent < 0 || (shape & 32)) text += exponent < 0 ? '-' : '+';
    text += std::to_string(std::abs(exponent));
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const ParsedNumber any = parseNumber(text);
  if (!any.ok()) {
    if (any.value != 0) fail("a failure carries a value", text, any, 0);
    if (std::strcmp(any.failure, "Overflow") != 0 && std::strcmp(any.failure, "Type mismatch") != 0) {
      fail("unknown failure", text, any, 0);
    }
  } else if (!std::isfinite(any.value)) {
    fail("a value that is no finite number", text, any, 0);
  }
  // The window: only the first 255 characters after the leading blanks count.
  const std::size_t start = text.find_first_not_of(" \t\n");
  if (start != std::string_view::npos && text.size() - start > 255) {
    const ParsedNumber windowed = parseNumber(text.substr(0, start + 255));
    if (windowed.value != any.value || windowed.ok() != any.ok()) {
      fail("characters beyond the window changed the result", text, any, windowed.value);
    }
  }

  // Past 255 characters the window cuts a plain decimal short.
  if (text.size() <= 255 && isPlainDecimal(text)) compareWithStrtod(text);
  const std::string plain = plainDecimalOf(data, size);
  if (!isPlainDecimal(plain)) fail("harness made a form that is not plain", plain, any, 0);
  compareWithStrtod(plain);
  return 0;
}
