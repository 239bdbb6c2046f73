#pragma once
// Numbers on the command line: a plain decimal with an optional
// engineering suffix, as designers write component values.
//
//   number   = [sign] mantissa [exponent] [suffix]
//   mantissa = digits ["." [digits]] | "." digits
//   exponent = ("e" | "E") [sign] digits
//   suffix   = "p" (1e-12) | "n" (1e-9) | "u" (1e-6) | "m" (1e-3)
//            | "k" (1e3) | "M" (1e6) | "G" (1e9)
//
// Nothing else is accepted: no blanks, no other letters, no hex.
#include <optional>
#include <string_view>

namespace quarlent {

// The value, correctly rounded to binary64; std::nullopt for text that is
// not such a number or whose value is not finite.
std::optional<double> parseEngineeringNumber(std::string_view text);

}  // namespace quarlent
