#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>


namespace quarlent {
namespace {

float floatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint64_t doubleBits(double value) { return std::bit_cast<std::uint64_t>(value); }

// ===========================================================================
// formatNumber
// ===========================================================================

struct FormatCase {
  const char* name;
  float value;
  const char* text;
};

void expectFormats(const FormatCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(formatNumber(c.value), c.text);
}

TEST(FormatNumber, WorkedExamples) {
  const FormatCase cases[] = {
      {"4.87", 4.87f, " 4.87"},
      {"100", 100.0f, " 100"},
      {"15.4", 15.4f, " 15.4"},
      {"0.5 has no zero before the point", 0.5f, " .5"},
      {"1500", 1500.0f, " 1500"},
      {"22.1", 22.1f, " 22.1"},
      {"0.0033", 0.0033f, " .0033"},
      {"1234567, seven digits before the point", 1234567.0f, " 1234567"},
      {"12345678, eight digits before the point", 12345678.0f, " 1.234568E+07"},
      {"10000000", 10000000.0f, " 1E+07"},
      {"0.0000001 stays fixed", 0.0000001f, " .0000001"},
      {"0.00000015 switches to exponent", 0.00000015f, " 1.5E-07"},
      {"0.00000001 switches to exponent", 0.00000001f, " 1E-08"},
      {"0.00001234", 0.00001234f, " 1.234E-05"},
      {"1234567.5 rounds up by the eighth digit", 1234567.5f, " 1234568"},
      {"-4.87", -4.87f, "-4.87"},
      {"0.01, held as 0.0099999997...", 0.01f, " .01"},
      {"+0", 0.0f, " 0"},
      {"-0", -0.0f, " 0"},
  };
  for (const FormatCase& c : cases) expectFormats(c);
}

// Expected texts worked out by hand from the exact binary32 values.
TEST(FormatNumber, RoundingCarriesAndPowersOfTen) {
  const FormatCase cases[] = {
      {"9999999", 9999999.0f, " 9999999"},
      {"9999999.5 is held as 10000000", 9999999.5f, " 1E+07"},
      {"10000001: the eighth digit 1 is dropped", 10000001.0f, " 1E+07"},
      {"10000005: the eighth digit 5 rounds up", 10000005.0f, " 1.000001E+07"},
      {"99999995 is held as 99999992", 99999995.0f, " 9.999999E+07"},
      {"1234567.375", 1234567.4f, " 1234567"},
      {"1234566.5: a 5 rounds up, not to even", 1234566.5f, " 1234567"},
      {"2^-11 = 0.00048828125 rounds up", floatFromBits(0x3a000000u), " 4.882813E-04"},
      {"1299999.5 carries over two digits", 1299999.5f, " 1300000"},
      {"0.12999995052...", 0.12999995f, " .13"},
      {"12999999 carries into exponent form", 12999999.0f, " 1.3E+07"},
      {"9.9999995 is held as 9.99999904...", 9.9999995f, " 9.999999"},
      {"999999.9375", 999999.94f, " 999999.9"},
      {"99999.9921875", 99999.992f, " 99999.99"},
      {"1000000", 1000000.0f, " 1000000"},
      {"0.001", 0.001f, " .001"},
      {"1E-6 held as 9.99999997e-7", floatFromBits(0x358637bdu), " .000001"},
      {"1E-4 held as 9.99999974e-5", floatFromBits(0x38d1b717u), " .0001"},
      {"1E-9 held as 9.99999971e-10", floatFromBits(0x3089705fu), " 1E-09"},
      {"1E+19 held as 9999999980506447872", floatFromBits(0x5f0ac723u), " 1E+19"},
      {"one below 1E-7: 9.9999994e-8", floatFromBits(0x33d6bf94u), " 9.999999E-08"},
      {"largest finite", floatFromBits(0x7f7fffffu), " 3.402823E+38"},
      {"smallest normal", floatFromBits(0x00800000u), " 1.175494E-38"},
      {"smallest subnormal", floatFromBits(0x00000001u), " 1.401298E-45"},
      {"negative subnormal", floatFromBits(0x80000001u), "-1.401298E-45"},
      {"3E-39, subnormal", 3e-39f, " 3.000001E-39"},
      {"1E+38", 1e38f, " 1E+38"},
  };
  for (const FormatCase& c : cases) expectFormats(c);
}

TEST(FormatNumber, InfinitiesAndNans) {
  const FormatCase cases[] = {
      {"+infinity", floatFromBits(0x7f800000u), " 1.#INF"},
      {"-infinity", floatFromBits(0xff800000u), "-1.#INF"},
      {"default NaN (sign set, quiet, no payload)", floatFromBits(0xffc00000u), "-1.#IND"},
      {"quiet NaN without sign", floatFromBits(0x7fc00000u), " 1.#QNAN"},
      {"quiet NaN with payload", floatFromBits(0xffc00001u), "-1.#QNAN"},
      {"signalling NaN", floatFromBits(0x7f800001u), " 1.#SNAN"},
      {"signalling NaN, sign set", floatFromBits(0xffa00000u), "-1.#SNAN"},
  };
  for (const FormatCase& c : cases) expectFormats(c);
}

// --- An independent route to the same text --------------------------------
// The 16 digits come from "%#.16g" (fixed or exponent form, as the library
// chooses), the rounding to 7 digits is done on integers and the layout
// places digit by digit by power of ten.

struct Decimal16 {
  std::uint64_t digits = 0;  // 10^15 <= digits < 10^16
  int leadPower = 0;         // power of ten of the first digit
};

Decimal16 sixteenDigits(double magnitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%#.16g", magnitude);
  Decimal16 d;
  int exponent = 0;
  int digitsBeforePoint = 0;
  bool afterPoint = false;
  int count = 0;
  for (const char* s = text; *s != '\0'; ++s) {
    if (*s == 'e') {
      exponent = std::atoi(s + 1);
      break;
    }
    if (*s == '.') {
      afterPoint = true;
    } else if (count > 0 || *s != '0') {
      d.digits = d.digits * 10 + static_cast<std::uint64_t>(*s - '0');
      ++count;
      if (!afterPoint) ++digitsBeforePoint;
    } else if (afterPoint) {
      --digitsBeforePoint;  // a zero between the point and the first digit
    }
  }
  EXPECT_EQ(count, 16) << text;
  d.leadPower = exponent + digitsBeforePoint - 1;
  return d;
}

std::string referenceFormat(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::string sign = (bits & 0x8000'0000u) ? "-" : " ";
  const std::uint32_t exponentField = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7f'ffffu;
  if (exponentField == 0xffu) {
    if (fraction == 0) return sign + "1.#INF";
    if (bits == 0xffc0'0000u) return sign + "1.#IND";
    return sign + ((fraction >> 22) ? "1.#QNAN" : "1.#SNAN");
  }
  if (exponentField == 0 && fraction == 0) return " 0";

  const Decimal16 d = sixteenDigits(std::fabs(static_cast<double>(value)));
  std::uint64_t kept = (d.digits / 100'000'000 + 5) / 10;  // 8 digits, rounded to 7
  int lead = d.leadPower;
  if (kept == 10'000'000) {
    kept = 1'000'000;
    ++lead;
  }
  int n = 7;
  while (kept % 10 == 0) {
    kept /= 10;
    --n;
  }
  const std::string digits = std::to_string(kept);
  const int last = lead - n + 1;  // power of ten of the last digit

  std::string out = sign;
  if (last < -7 || lead + 1 > 7) {
    out += digits[0];
    if (n > 1) out += "." + digits.substr(1);
    const int magnitude = std::abs(lead);
    out += std::string("E") + (lead < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
           std::to_string(magnitude);
    return out;
  }
  for (int power = std::max(lead, 0); power >= std::min(last, 0); --power) {
    if (power == -1) out += '.';
    if (power == 0 && lead < 0) continue;  // no zero before the point
    out += (power <= lead && power >= last) ? digits[static_cast<std::size_t>(lead - power)] : '0';
  }
  return out;
}

TEST(FormatNumber, ReferenceAgreesWithWorkedExamples) {
  // The reference itself must be right before it can vouch for anything.
  EXPECT_EQ(referenceFormat(12345678.0f), " 1.234568E+07");
  EXPECT_EQ(referenceFormat(0.0000001f), " .0000001");
  EXPECT_EQ(referenceFormat(0.01f), " .01");
  EXPECT_EQ(referenceFormat(1500.0f), " 1500");
  EXPECT_EQ(referenceFormat(-4.87f), "-4.87");
  EXPECT_EQ(referenceFormat(floatFromBits(0xffc00000u)), "-1.#IND");
}

TEST(FormatNumber, AgreesWithReferenceOnRandomPatterns) {
  std::mt19937 random(20261222u);
  int mismatches = 0;
  for (int i = 0; i < 200'000 && mismatches < 10; ++i) {
    const float value = floatFromBits(static_cast<std::uint32_t>(random()));
    const std::string text = formatNumber(value);
    const std::string expected = referenceFormat(value);
    if (text != expected || text.size() < 2 || text.size() > 13) {
      ++mismatches;
      ADD_FAILURE() << std::hex << std::bit_cast<std::uint32_t>(value) << ": got \"" << text
                    << "\", expected \"" << expected << "\"";
    }
  }
}

TEST(FormatNumber, AgreesWithReferenceAroundEveryPowerOfTen) {
  for (int power = -45; power <= 38; ++power) {
    const std::string decimal = "1e" + std::to_string(power);
    const auto nearest = std::bit_cast<std::uint32_t>(std::strtof(decimal.c_str(), nullptr));
    for (int step = -4; step <= 4; ++step) {
      const std::uint32_t bits = nearest + static_cast<std::uint32_t>(step);
      if (bits == 0 || bits >= 0x7f80'0000u) continue;
      SCOPED_TRACE(decimal + " step " + std::to_string(step));
      const float value = floatFromBits(bits);
      EXPECT_EQ(formatNumber(value), referenceFormat(value));
      EXPECT_EQ(formatNumber(-value), referenceFormat(-value));
    }
  }
}

// ===========================================================================
// parseNumber
// ===========================================================================

struct ParseCase {
  const char* name;
  std::string text;
  double value;
  const char* failure = nullptr;
};

void expectParses(const ParseCase& c) {
  SCOPED_TRACE(c.name);
  const ParsedNumber result = parseNumber(c.text);
  EXPECT_STREQ(result.failure, c.failure);
  // Bit equality: the sign of a zero counts, and the scaling must be exact.
  EXPECT_EQ(doubleBits(result.value), doubleBits(c.value))
      << "got " << result.value << ", expected " << c.value;
}

TEST(ParseNumber, DecimalForms) {
  const ParseCase cases[] = {
      {"plain", "1000", 1000.0},
      {"inner blank", "1 000", 1000.0},
      {"comma ends the number", "1,000", 1.0},
      {"blank after the sign", "- 5", -5.0},
      {"plus sign", "+7", 7.0},
      {"leading point", ".5", 0.5},
      {"trailing point", "5.", 5.0},
      {"E exponent", "1.5E6", 1500000.0},
      {"e exponent", "1.5e6", 1500000.0},
      {"D exponent", "1.5D6", 1500000.0},
      {"d exponent", "1.5d6", 1500000.0},
      {"exponent letter without digits", "1.5E", 1.5},
      {"exponent letter, sign, no digits", "1.5E-", 1.5},
      {"negative exponent", "1E-3", 0.001},
      {"explicit positive exponent", "1e+2", 100.0},
      {"blanks around exponent parts", "1 E - 2", 0.01},
      {"second exponent sign ends", "1E+-2", 1.0},
      {"point in exponent ends", "1E2.5", 100.0},
      {"letters end the number", "12abc", 12.0},
      {"letters first", "abc", 0.0},
      {"empty", "", 0.0},
      {"lone minus", "-", 0.0},
      {"lone point", ".", 0.0},
      {"second point ends", "1.2.3", 1.2},
      {"exponent without mantissa", "E5", 0.0},
      {"leading blanks, tabs, line feeds", " \t\n 42", 42.0},
      {"carriage return ignored", "\r4\r2", 42.0},
      // Only spaces, tabs and line feeds come before the choice of form: a
      // carriage return starts the decimal form, and the "&" after it is a
      // suffix on an empty number.
      {"carriage return before &", "\r&H1F", 0.0},
      {"blanks everywhere", "1 2 . 5 e 1", 125.0},
      {"leading zeros", "00012", 12.0},
      {"zeros after the point", ".000125", 0.000125},
      {"minus zero gives +0", "-0", 0.0},
      {"minus zeros with exponent give +0", "-000.000E5", 0.0},
      {"NUL ends the number", std::string("12\0" "3", 4), 12.0},
      {"trailing text after blanks", "3.25 volts", 3.25},
      {"negative decimal", "-0.0033", -0.0033},
  };
  for (const ParseCase& c : cases) expectParses(c);
}

TEST(ParseNumber, RangeLimits) {
  const ParseCase cases[] = {
      {"1E308 is finite", "1E308", 1e308},
      {"1E309 overflows", "1E309", 0.0, "Overflow"},
      {"-1E309 overflows", "-1E309", 0.0, "Overflow"},
      {"largest finite value itself overflows", "1.7976931348623157E308", 0.0, "Overflow"},
      {"just below the largest finite value", "1.797693134862315E308", 1.797693134862315e308},
      {"digits before the point add to the exponent", "1" + std::string(250, '0') + "E59", 0.0, "Overflow"},
      {"digits before the point add to a negative exponent", "1" + std::string(249, '0') + "E-249", 1.0},
      {"huge exponent saturates", "1E99999999999999999999", 0.0, "Overflow"},
      {"huge negative exponent saturates", "1E-99999999999999999999", 0.0},
      {"huge exponent on zero", "0E99999999999999999999", 0.0},
      {"1E-400 gives 0", "1E-400", 0.0},
      {"-1E-400 gives the nearest value, -0", "-1E-400", -0.0},
      {"smallest subnormal", "4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"3E-324 rounds to the smallest subnormal", "3E-324", std::numeric_limits<double>::denorm_min()},
      {"2E-324 rounds to zero", "2E-324", 0.0},
      {"largest subnormal", "2.2250738585072009E-308", 2.2250738585072009e-308},
      {"smallest normal", "2.2250738585072014E-308", DBL_MIN},
  };
  for (const ParseCase& c : cases) expectParses(c);
}

TEST(ParseNumber, SignificantDigitLimit) {
  // 2^62 + 512 lies half-way between two neighbouring binary64 values and
  // rounds to the even one, 2^62. A twentieth digit would tip it upwards if
  // it counted.
  const ParseCase cases[] = {
      {"midpoint, 19 digits", "4611686018427388416", 0x1p62},
      {"midpoint, 20th digit dropped", "4611686018427388416.1", 0x1p62},
      {"midpoint, many digits dropped", "4611686018427388416.999999", 0x1p62},
      {"leading zeros do not count", "0000004611686018427388416.1", 0x1p62},
      {"dropped digits before the point count for the magnitude",
       "4611686018427388416" + std::string(20, '9'), 4611686018427388416e20},
      {"dropped digits after leading fraction zeros",
       ".0004611686018427388416" + std::string(20, '9'), 4611686018427388416e-22},
  };
  for (const ParseCase& c : cases) expectParses(c);
  EXPECT_NE(std::strtod("4611686018427388416.1", nullptr), 0x1p62) << "the midpoint row tests nothing";

  // Random half-way points 2^62 + 1024k + 512 (19 digits) with a random
  // fraction behind them: with the fraction dropped each rounds to the even
  // neighbour, with it counted it would round up.
  std::mt19937_64 random(7u);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 12);
  int wouldDiffer = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t k = random() >> 12;  // 52 bits
    const std::uint64_t midpoint = (std::uint64_t{1} << 62) + (k << 10) + 512;
    const std::uint64_t even = midpoint - 512 + ((k & 1) ? 1024 : 0);
    std::string fraction;
    for (int n = length(random); n > 0; --n) fraction += static_cast<char>('0' + digit(random));
    fraction.back() = static_cast<char>('1' + digit(random) % 9);
    const std::string text = std::to_string(midpoint) + "." + fraction;
    SCOPED_TRACE(text);
    ASSERT_EQ(text.find('.'), 19u);
    EXPECT_EQ(doubleBits(parseNumber(text).value), doubleBits(static_cast<double>(even)));
    if (std::strtod(text.c_str(), nullptr) != static_cast<double>(even)) ++wouldDiffer;
  }
  EXPECT_GT(wouldDiffer, 500);
}

TEST(ParseNumber, TypeSuffixes) {
  const char* const mismatch = "Type mismatch";
  const ParseCase cases[] = {
      {"% on an integer", "5%", 5.0},
      {"% after blanks", "5 %", 5.0},
      {"% at the top of its range", "32767%", 32767.0},
      {"% above its range", "32768%", 0.0, mismatch},
      {"% at the bottom of its range", "-32768%", -32768.0},
      {"% below its range", "-32769%", 0.0, mismatch},
      {"% with a point", "1.5%", 0.0, mismatch},
      {"% with a trailing point", "5.%", 0.0, mismatch},
      {"% with an exponent", "1E2%", 0.0, mismatch},
      {"% with an empty exponent", "1E%", 0.0, mismatch},
      {"% alone", "%", 0.0},
      {"& on an integer", "70000&", 70000.0},
      {"& at the top of its range", "2147483647&", 2147483647.0},
      {"& above its range", "2147483648&", 0.0, mismatch},
      {"& at the bottom of its range", "-2147483648&", -2147483648.0},
      {"& below its range", "-2147483649&", 0.0, mismatch},
      {"& with a point", "1.0&", 0.0, mismatch},
      {"& with an exponent", "1D3&", 0.0, mismatch},
      {"@ with four decimals", "1.2345@", 1.2345},
      {"@ with five decimals", "1.23450@", 0.0, mismatch},
      {"@ with an exponent", "1E2@", 0.0, mismatch},
      {"@ near the top of its range", "922337203685477@", 922337203685477.0},
      {"@ above its range", "922337203685478@", 0.0, mismatch},
      {"@ near the bottom of its range", "-922337203685477@", -922337203685477.0},
      {"@ below its range", "-922337203685478@", 0.0, mismatch},
      {"# always", "1.5E300#", 1.5e300},
      {"! always", "-2.5!", -2.5},
      {"other characters only end the number", "1.5$", 1.5},
      {"suffix after other text is not seen", "1.5x%", 1.5},
      {"overflow comes before the suffix", "1E400%", 0.0, "Overflow"},
  };
  for (const ParseCase& c : cases) expectParses(c);
}

TEST(ParseNumber, PrefixForms) {
  const ParseCase cases[] = {
      {"hexadecimal", "&H1F", 31.0},
      {"hexadecimal, lower case", "&h1f", 31.0},
      {"bare & is octal", "&17", 15.0},
      {"&O octal", "&O17", 15.0},
      {"&o octal", "&o17", 15.0},
      {"leading blanks before the prefix", "  &H1F", 31.0},
      {"16-bit -1", "&HFFFF", -1.0},
      {"16-bit lowest", "&H8000", -32768.0},
      {"16-bit highest", "&H7FFF", 32767.0},
      {"65536 is read as 32 bits", "&H10000", 65536.0},
      {"32-bit -1", "&HFFFFFFFF", -1.0},
      {"32-bit lowest", "&H80000000", -2147483648.0},
      {"32-bit highest", "&H7FFFFFFF", 2147483647.0},
      {"ninth hexadecimal digit ends the number", "&H123456789", 305419896.0},
      {"octal all ones", "&O37777777777", -1.0},
      {"octal digit carrying past 32 bits ends", "&O40000000000", 536870912.0},
      {"negated 1", "&H-1", -1.0},
      {"negated 8000 is a 32-bit pattern", "&H-8000", -32768.0},
      {"negated FFFF", "&H-FFFF", -65535.0},
      {"sign after a bare &", "&-17", -15.0},
      {"plus sign", "&H+10", 16.0},
      {"negated zero", "&H-0", 0.0},
      {"& alone", "&", 0.0},
      {"no digits after &H", "&H", 0.0},
      {"8 is not octal", "&8", 0.0},
      {"octal stops at 8", "&178", 15.0},
      {"hexadecimal stops at G", "&H1G", 1.0},
      {"no blank after &", "& H1F", 0.0},
      {"no blank inside", "&H1 F", 1.0},
      {"suffix after a prefix form is not tested", "&HFFFFF%", 1048575.0},
      {"suffix after a prefix form changes nothing", "&H1F#", 31.0},
  };
  for (const ParseCase& c : cases) expectParses(c);
}

TEST(ParseNumber, ExaminesAtMost255Characters) {
  const std::string ones(300, '1');
  // 255 ones: 19 are kept, the other 236 stand for powers of ten.
  const double first255 = std::strtod("1111111111111111111e236", nullptr);
  const ParseCase cases[] = {
      {"digits beyond the window do not count",
       "1" + std::string(300, '0'), 1e254},
      {"leading blanks are outside the window",
       std::string(20, ' ') + "1" + std::string(300, '0'), 1e254},
      {"blank count inside the window", "1" + std::string(253, ' ') + "23", 12.0},
      {"suffix as the 255th character", "1.5" + std::string(251, ' ') + "%", 0.0, "Type mismatch"},
      {"suffix as the 256th character", "1.5" + std::string(252, ' ') + "%", 1.5},
      {"prefix form too", "&H" + std::string(252, '0') + "1F", 1.0},
      {"a run of ones", ones, first255},
  };
  for (const ParseCase& c : cases) expectParses(c);
}

// Plain decimal forms with at most 19 significant digits: the value must be
// the library's correctly rounded one, typed with "D" exponents and blanks
// that the library never sees.
TEST(ParseNumber, AgreesWithStrtodOnRandomDecimals) {
  std::mt19937 random(1234567u);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  int overflows = 0;
  int subnormals = 0;
  int mismatches = 0;
  for (int i = 0; i < 100'000 && mismatches < 10; ++i) {
    std::string mantissa(static_cast<std::size_t>(pick(0, 3)), '0');
    mantissa += static_cast<char>('1' + pick(0, 8));
    for (int k = pick(0, 18); k > 0; --k) mantissa += static_cast<char>('0' + pick(0, 9));
    const int pointAt = pick(-1, static_cast<int>(mantissa.size()));
    if (pointAt >= 0) mantissa.insert(static_cast<std::size_t>(pointAt), ".");

    std::string plain = (pick(0, 1) ? "-" : "") + mantissa;
    std::string typed = plain;
    if (pick(0, 3) != 0) {
      const int exponent = pick(-345, 330);
      const char letters[] = "EeDd";
      const std::string sign = exponent < 0 ? "-" : (pick(0, 1) ? "+" : "");
      plain += "e" + sign + std::to_string(std::abs(exponent));
      typed += letters[pick(0, 3)] + sign + std::to_string(std::abs(exponent));
    }
    for (int k = pick(0, 2); k > 0; --k) {
      typed.insert(static_cast<std::size_t>(pick(1, static_cast<int>(typed.size()))), " ");
    }

    const double expected = std::strtod(plain.c_str(), nullptr);
    const ParsedNumber result = parseNumber(typed);
    bool good;
    if (std::fabs(expected) >= DBL_MAX) {
      ++overflows;
      good = result.failure != nullptr && std::string(result.failure) == "Overflow";
    } else {
      if (expected != 0 && std::fabs(expected) < DBL_MIN) ++subnormals;
      good = result.ok() && doubleBits(result.value) == doubleBits(expected);
    }
    if (!good) {
      ++mismatches;
      ADD_FAILURE() << "\"" << typed << "\": got " << result.value << " "
                    << (result.failure ? result.failure : "") << ", expected " << expected;
    }
  }
  // The draw must reach both ends of the range.
  EXPECT_GT(overflows, 100);
  EXPECT_GT(subnormals, 100);
}

}  // namespace
}  // namespace quarlent
