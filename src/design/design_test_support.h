#pragma once
// Test support for the design engine: small table files written into a
// scratch directory that lives as long as the fixture, and the check of a
// value against the digits a worked example gives.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "support/temp_path.h"

namespace quarlent::fixtures {

// The tables that the build makes from the project's lists.
inline TableLocation installedTables() { return TableLocation{QUARLENT_TEST_DATA_DIR}; }

class TableDirectory {
 public:
  const std::filesystem::path& path() const { return scratch_.path(); }
  TableLocation location() const { return TableLocation{path()}; }

  // Writes `bytes` as the file `name` and gives its path.
  std::filesystem::path writeBytes(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = path() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  // One record per value: the value as little-endian binary64, then
  // `recordLength - 8` bytes of `trailer`.
  std::filesystem::path writeTable(const std::string& name, const std::vector<double>& values, int recordLength,
                                   std::uint8_t trailer = 0) const {
    return writeBytes(name, tableBytes(values, recordLength, trailer));
  }

  std::filesystem::path writeCapacitors(const std::vector<double>& values) const {
    return writeTable(kCapacitorTableName, values, kCapacitorRecordLength);
  }
  std::filesystem::path writeResistors(const std::vector<double>& values) const {
    return writeTable(kResistorTableName, values, kResistorRecordLength);
  }
  // A copy of the installed table of that name.
  void copyInstalled(const char* name) const {
    std::filesystem::copy_file(installedTables().directory() / name, path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  static std::string tableBytes(const std::vector<double>& values, int recordLength, std::uint8_t trailer = 0) {
    std::string bytes;
    for (double value : values) {
      const auto bits = std::bit_cast<std::uint64_t>(value);
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
      bytes.append(static_cast<std::size_t>(recordLength - 8), static_cast<char>(trailer));
    }
    return bytes;
  }

 private:
  testing::ScratchDirectory scratch_{"quarlent-tables"};
};

// `given` is a value as the design's worked examples state it: "=x" for an
// exact value, otherwise the digits that the stored value must show when
// rounded to as many significant digits.
inline void expectValue(const char* name, float actual, const char* given) {
  SCOPED_TRACE(name);
  if (given[0] == '=') {
    EXPECT_EQ(actual, static_cast<float>(std::strtod(given + 1, nullptr))) << given;
    return;
  }
  int significant = 0;
  bool leading = true;
  for (const char* p = given; *p && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (*p != '0') leading = false;
    if (!leading) ++significant;
  }
  char want[64];
  char got[64];
  std::snprintf(want, sizeof want, "%.*e", significant - 1, std::strtod(given, nullptr));
  std::snprintf(got, sizeof got, "%.*e", significant - 1, static_cast<double>(actual));
  EXPECT_STREQ(got, want) << "given " << given;
}

// A design pass's state as a complete entry leaves it, and the tables it
// reads.
struct Design {
  DesignState state;
  TableLocation tables;

  Design(float frequencyHz, float loadOhms, TableLocation location) : tables(std::move(location)) {
    state.inputs.frequencyHz = frequencyHz;
    state.inputs.loadOhms = loadOhms;
  }
};

}  // namespace quarlent::fixtures
