// formatNumber on every binary32 pattern: the text has the shape the
// results panel relies on (a sign character, at most 7 significant digits,
// no trailing zeros, no zero before the point, 2 to 13 characters), and
// read back with parseNumber and rounded to single precision it gives the
// same value as the argument's own 7-digit rounding does.
//
// The 7-digit rounding is made here from the argument's exact decimal
// expansion, not the way formatNumber makes it: the expansion is rounded
// to 16 significant digits (to nearest, ties to even), and those are
// rounded to 7 by the eighth (5 and up rounds up).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/number_text.h"

namespace {

[[noreturn]] void fail(const char* what, float value, const std::string& text, const std::string& detail = {}) {
  std::fprintf(stderr, "formatNumber: %s\n  bits: %08X (%.9g)\n  text: \"%s\"\n  %s\n", what,
               std::bit_cast<std::uint32_t>(value), static_cast<double>(value), text.c_str(), detail.c_str());
  std::abort();
}

// Decimal digits of `magnitude` rounded to `count` significant digits,
// and the power of ten of the first one. `digits` is the exact expansion.
struct Decimal {
  std::string digits;  // the first one non-zero
  int lead = 0;        // power of ten of digits[0]
};

// Rounds to `count` digits; `halfUp` true: 5 and up rounds up (only the
// next digit looked at), false: to nearest with ties to even (all digits).
Decimal roundTo(const Decimal& exact, std::size_t count, bool halfUp) {
  Decimal out = exact;
  if (exact.digits.size() <= count) return out;
  out.digits.resize(count);
  bool up;
  const char next = exact.digits[count];
  if (halfUp) {
    up = next >= '5';
  } else {
    const bool rest = exact.digits.find_first_not_of('0', count + 1) != std::string::npos;
    up = next > '5' || (next == '5' && (rest || (out.digits.back() - '0') % 2 == 1));
  }
  if (up) {
    std::size_t i = count;
    while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
    if (i == 0) {
      out.digits = "1" + std::string(count - 1, '0');
      ++out.lead;
    } else {
      ++out.digits[i - 1];
    }
  }
  return out;
}

// The exact decimal expansion of a finite non-zero binary32 magnitude
// (every binary32 value has one of at most 112 significant digits).
Decimal exactExpansion(float magnitude) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%.120e", static_cast<double>(magnitude));
  Decimal d;
  d.digits = std::string(1, buffer[0]) + std::string(buffer + 2, 120);
  d.lead = std::atoi(std::strchr(buffer, 'e') + 1);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The significant digits of a formatted text and its power of ten, or an
// explanation of what is wrong with its shape.
bool readShape(const std::string& text, Decimal& out, std::string& why) {
  std::size_t i = 1;
  std::string intPart, fraction;
  while (i < text.size() && isDigit(text[i])) intPart += text[i++];
  const bool point = i < text.size() && text[i] == '.';
  if (point) {
    ++i;
    while (i < text.size() && isDigit(text[i])) fraction += text[i++];
  }
  int exponent = 0;
  const bool exponentForm = i < text.size() && text[i] == 'E';
  if (exponentForm) {
    if (i + 4 != text.size() || (text[i + 1] != '+' && text[i + 1] != '-') || !isDigit(text[i + 2]) ||
        !isDigit(text[i + 3])) {
      why = "bad exponent";
      return false;
    }
    exponent = (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
    if (text[i + 1] == '-') exponent = -exponent;
    if (intPart.size() != 1 || intPart[0] == '0') {
      why = "exponent form without one leading digit from 1 to 9";
      return false;
    }
    i += 4;
  }
  if (i != text.size()) {
    why = "stray characters";
    return false;
  }
  if (point && fraction.empty()) {
    why = "a point without digits after it";
    return false;
  }
  if (!intPart.empty() && intPart[0] == '0') {
    why = "a zero before the point or leading the digits";
    return false;
  }
  if (point && fraction.back() == '0') {
    why = "trailing zero after the point";
    return false;
  }
  std::string all = intPart + fraction;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) {
    why = "no significant digit";
    return false;
  }
  // Power of ten of the first significant digit.
  int lead = static_cast<int>(intPart.size()) - 1 - static_cast<int>(first) + exponent;
  if (intPart.empty()) lead = -1 - static_cast<int>(first);
  all.erase(0, first);
  std::string significant = all;
  significant.erase(significant.find_last_not_of('0') + 1);
  if (significant.size() > 7) {
    why = "more than 7 significant digits";
    return false;
  }
  out.digits = significant;
  out.lead = lead;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, 4);
  const float value = std::bit_cast<float>(bits);
  const std::string text = quarlent::formatNumber(value);
  const bool negative = (bits >> 31) != 0;

  if (text.size() < 2 || text.size() > 13) fail("length outside 2 to 13", value, text);
  if (std::isnan(value) || std::isinf(value)) {
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    const char* expected = fraction == 0              ? "1.#INF"
                           : bits == 0xFFC00000u     ? "1.#IND"
                           : (fraction & 0x400000u)  ? "1.#QNAN"
                                                     : "1.#SNAN";
    if (text != std::string(1, negative ? '-' : ' ') + expected) fail("special value", value, text, expected);
    return 0;
  }
  if (value == 0) {
    if (text != " 0") fail("zero", value, text);
    return 0;
  }
  if (text[0] != (negative ? '-' : ' ')) fail("sign character", value, text);

  Decimal shown;
  std::string why;
  if (!readShape(text, shown, why)) fail("shape", value, text, why);

  const Decimal exact = exactExpansion(std::fabs(value));
  Decimal expected = roundTo(roundTo(exact, 16, false), 7, true);
  expected.digits.erase(expected.digits.find_last_not_of('0') + 1);
  if (shown.digits != expected.digits || shown.lead != expected.lead) {
    fail("digits", value, text,
         "expected " + expected.digits + " x 10^" + std::to_string(expected.lead - static_cast<int>(expected.digits.size()) + 1));
  }
  // Exponent form exactly where fixed notation would need more than 7
  // digits before the point or a last digit below 10^-7.
  const int n = static_cast<int>(expected.digits.size());
  const int e = expected.lead - n + 1;
  const bool exponentForm = text.find('E') != std::string::npos;
  if (exponentForm != (e < -7 || e + n > 7)) fail("notation", value, text);

  // Read back: the same single-precision value as the 7-digit decimal,
  // taken the entry screen's way (to binary64, then to binary32).
  const std::string decimal = expected.digits + "e" + std::to_string(e);
  const float roundedSeven = static_cast<float>(std::strtod(decimal.c_str(), nullptr));
  const quarlent::ParsedNumber back = quarlent::parseNumber(text);
  if (!back.ok()) fail("text does not parse back", value, text, back.failure);
  const float readBack = static_cast<float>(back.value);
  const float expectedBack = negative ? -roundedSeven : roundedSeven;
  if (std::bit_cast<std::uint32_t>(readBack) != std::bit_cast<std::uint32_t>(expectedBack)) {
    char detail[128];
    std::snprintf(detail, sizeof detail, "read back %.9g, the 7-digit value is %.9g", static_cast<double>(readBack),
                  static_cast<double>(expectedBack));
    fail("read back", value, text, detail);
  }
  return 0;
}
