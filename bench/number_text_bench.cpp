// Numeric text conversion against the C library on the same inputs:
// parseNumber beside strtod on answers as they are typed at the entry
// screen, formatNumber beside snprintf("%.7g") on random binary32 values.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numbers/number_text.h"

namespace quarlent::bench {
namespace {

// Frequencies, loads and the other things typed at the questions: plain
// and fractional numbers, exponents, signs, blanks, commands, nothing.
const std::vector<std::string>& typicalAnswers() {
  static const std::vector<std::string> answers = {
      "1000",  "5000",   "0.1",     "10000000", "1e6",  "2500.5", "4999", "",
      "q",     "-5",     "1.5E+3",  "12345.678", "440", " 60",   "1000000", "4.7e3",
      "0",     "100000", "s",       "22050",    ".5",   "-1",    "9999999", "3.3E-1",
  };
  return answers;
}

void ParseNumber(benchmark::State& state) {
  const auto& answers = typicalAnswers();
  for (auto _ : state) {
    for (const std::string& answer : answers) {
      ParsedNumber parsed = parseNumber(answer);
      benchmark::DoNotOptimize(parsed);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(answers.size()));
}
BENCHMARK(ParseNumber);

void Strtod(benchmark::State& state) {
  const auto& answers = typicalAnswers();
  for (auto _ : state) {
    for (const std::string& answer : answers) {
      double value = std::strtod(answer.c_str(), nullptr);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(answers.size()));
}
BENCHMARK(Strtod);

// Finite binary32 values of every magnitude, from random bit patterns.
const std::vector<float>& randomValues() {
  static const std::vector<float> values = [] {
    std::mt19937 random(20240601);
    std::vector<float> out;
    while (out.size() < 1024) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(value)) out.push_back(value);
    }
    return out;
  }();
  return values;
}

void FormatNumber(benchmark::State& state) {
  const auto& values = randomValues();
  for (auto _ : state) {
    for (float value : values) {
      std::string text = formatNumber(value);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(FormatNumber);

void SnprintfG7(benchmark::State& state) {
  const auto& values = randomValues();
  char buffer[32];
  for (auto _ : state) {
    for (float value : values) {
      int length = std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(SnprintfG7);

}  // namespace
}  // namespace quarlent::bench
