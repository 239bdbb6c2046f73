// The table reader on any file contents: opening and selecting never crash
// and never fail other than by a TableFault; when a selection gives a
// value, it is the one the selection rule gives on the file's values, and
// a selection fails exactly when its scan meets a record it cannot use
// (a value that is no number or too large for single precision, a value
// below the one before it, an empty table).
//
// The first byte picks the record length (8 or 12); the next eight hold
// two targets; the rest is the file.
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/standard_value_table.h"

namespace {

using namespace quarlent;

[[noreturn]] void fail(const char* what, float target, const std::string& detail = {}) {
  std::fprintf(stderr, "table reader: %s (target %.9g) %s\n", what, static_cast<double>(target), detail.c_str());
  std::abort();
}

const std::filesystem::path& scratchFile() {
  static const std::filesystem::path file = [] {
    char name[] = "/tmp/quarlent-fuzz-table-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) fail("cannot make a scratch file", 0);
    close(fd);
    std::atexit([] { std::remove(scratchFile().c_str()); });
    return std::filesystem::path(name);
  }();
  return file;
}

// Record values as the selection sees them: rounded to single precision,
// or none for a record it cannot use (not a positive finite number).
std::vector<std::optional<float>> recordValues(const std::uint8_t* file, std::size_t size, int length) {
  std::vector<std::optional<float>> values;
  for (std::size_t at = 0; at + static_cast<std::size_t>(length) <= size; at += static_cast<std::size_t>(length)) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | file[at + static_cast<std::size_t>(i)];
    const float value = static_cast<float>(std::bit_cast<double>(bits));
    values.push_back(std::isfinite(value) && value > 0 ? std::optional<float>(value) : std::nullopt);
  }
  return values;
}

// The selection rule on values in memory: scan to the first value above
// the target (the last one when none is), take the nearer of it and the
// one before, the lower on a tie. Nothing when the scan meets an unusable
// record or a descent.
std::optional<float> expectedSelection(const std::vector<std::optional<float>>& values, float target) {
  if (values.size() < 2 || !values[0]) return std::nullopt;
  std::size_t n = 0;
  while (!(*values[n] > target) && n + 1 < values.size()) {
    if (!values[n + 1] || *values[n + 1] < *values[n]) return std::nullopt;
    ++n;
  }
  if (!(*values[n] > target)) return values.back();
  if (n == 0) {
    if (!values[1] || *values[1] < *values[0]) return std::nullopt;
    return values[0];
  }
  const float upper = *values[n];
  const float lower = *values[n - 1];
  const float up = static_cast<float>(static_cast<long double>(upper) - target);
  const float down = static_cast<float>(static_cast<long double>(target) - lower);
  return up < down ? upper : lower;
}

bool sameValue(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const int length = (data[0] & 1) ? kCapacitorRecordLength : kResistorRecordLength;
  float given[2];
  std::memcpy(given, data + 1, sizeof given);
  const std::uint8_t* file = data + 9;
  const std::size_t fileSize = size - 9;

  if (FILE* out = std::fopen(scratchFile().c_str(), "wb")) {
    if (fileSize > 0 && std::fwrite(file, 1, fileSize, out) != fileSize) fail("cannot write the scratch file", 0);
    std::fclose(out);
  } else {
    fail("cannot write the scratch file", 0);
  }
  const std::vector<std::optional<float>> values = recordValues(file, fileSize, length);

  std::vector<float> targets = {given[0], given[1], 0.0f, -1.0f, 1e-9f, 4870.0f, FLT_MAX, FLT_TRUE_MIN,
                                std::numeric_limits<float>::infinity(), std::nanf("")};
  for (std::size_t i = 0; i < values.size() && i < 4; ++i) {
    if (values[i]) targets.push_back(*values[i]);
  }

  try {
    StandardValueTable table(scratchFile(), length);
    if (table.recordCount() != static_cast<long>(values.size())) fail("record count", 0);
    for (float target : targets) {
      const std::optional<float> expected = expectedSelection(values, target);
      try {
        const float got = selectStandardValue(table, target);
        if (!expected) fail("a selection that should have failed gave a value", target);
        if (!sameValue(got, *expected)) {
          fail("selection", target,
               "got " + std::to_string(got) + ", expected " + std::to_string(*expected));
        }
      } catch (const TableFault& fault) {
        if (expected) fail("a selection failed on a usable table:", target, fault.what());
        if (std::strlen(fault.what()) == 0) fail("a fault without a message", target);
      }
    }
  } catch (const TableFault& fault) {
    fail("opening a readable file failed:", 0, fault.what());
  }
  return 0;
}
