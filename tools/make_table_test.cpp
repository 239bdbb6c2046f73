// The table maker run as the build runs it: a good list gives exactly the
// expected records; a bad one ends with status 1, names the line, and
// leaves no table behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design_test_support.h"

namespace quarlent {
namespace {

// The outcome of one run: the exit code, or -1 when the command did not end by a normal exit, and
// the full text it sent to stderr. The table itself stays in the test's directory, where the
// caller looks for it.
struct ToolRun {
  int status;
  std::string errors;
};

// Writes the list to list.txt, then runs the tool through the shell with table.dat as output and
// stderr redirected to errors.txt. The file name matters, as some expected messages begin with
// "list.txt:" and a line number.
ToolRun makeTable(const fixtures::TableDirectory& dir, const std::string& recordLength, const std::string& list) {
  const auto listFile = dir.writeBytes("list.txt", list);
  const auto errorFile = dir.path() / "errors.txt";
  const std::string command = std::string(QUARLENT_MAKE_TABLE) + " " + recordLength + " '" + listFile.string() +
                              "' '" + (dir.path() / "table.dat").string() + "' 2>'" + errorFile.string() + "'";
  const int raw = std::system(command.c_str());
  std::ifstream in(errorFile);
  // std::system returns a wait status, not the exit code, so the code has to be extracted before
  // it can be compared with 0 or 1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

// A file that cannot be opened reads as an empty string, so a missing table fails the comparison
// with the expected records.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the lowest byte first whatever the host's byte order: 50 in 4 bytes gives 32 00 00 00 in
// hex. The count must not exceed 8, since a 64-bit value cannot be shifted by 64.
std::string littleEndian(std::uint64_t bits, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return out;
}

TEST(MakeTable, WritesValueRecords) {
  fixtures::TableDirectory dir;
  // The numbers are the command line's: suffixes in either case for kilo,
  // exponents, and both together.
  const ToolRun run = makeTable(dir, "8", "# comment\n1.00 1.02   # two values\n\n4.87K 5.11k 22.1M 1e9 2.2G 3.3e3M\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string expected;
  // Compared bit for bit, so 4.87K must give the same double as the literal 4870.0; 3.3e3M is 3300
  // times 1e6.
  for (double value : {1.00, 1.02, 4870.0, 5110.0, 22.1e6, 1e9, 2.2e9, 3.3e9}) {
    expected += littleEndian(std::bit_cast<std::uint64_t>(value), 8);
  }
  EXPECT_EQ(readAll(dir.path() / "table.dat"), expected);
}

TEST(MakeTable, WritesValueAndToleranceRecords) {
  fixtures::TableDirectory dir;
  const ToolRun run = makeTable(dir, "12", "tolerance 5%\n1.0p 820p\ntolerance 0.5%\n4.7n\ntolerance 20%\n22000u\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string expected;
  // A tolerance holds for the values after it until the next one, stored in tenths of a percent:
  // 5% gives 50 for both 1.0p and 820p, 0.5% gives 5.
  for (auto [value, tenths] : std::vector<std::pair<double, std::uint32_t>>{
           {1.0e-12, 50}, {820e-12, 50}, {4.7e-9, 5}, {22000e-6, 200}}) {
    expected += littleEndian(std::bit_cast<std::uint64_t>(value), 8) + littleEndian(tenths, 4);
  }
  EXPECT_EQ(readAll(dir.path() / "table.dat"), expected);
}

TEST(MakeTable, RejectsListsThatASelectionCouldNotScan) {
  struct Case {
    const char* name;
    const char* recordLength;
    const char* list;
    const char* message;  // part of the one error line
  };
  // 1.00000001 is a distinct double but rounds to 1.0 as a float, whose next step is about 1.2e-7
  // higher. 1e39 fits a double but not a float, while 1e400 fits neither and so fails as a value.
  // The zero and negative lists ascend, so order alone would not reject them.
  const std::vector<Case> cases{
      {"descending", "8", "1.00\n1.02\n1.01\n", "list.txt:3: values not in strictly ascending order"},
      {"repeated", "8", "1.00 1.00", "list.txt:1: values not in strictly ascending order"},
      {"same in single precision", "8", "1.0 1.00000001", "equals the one before it in single precision"},
      {"zero", "8", "0 1.00", "finite and positive"},
      {"negative", "8", "-1.00 1.00", "finite and positive"},
      {"not a number", "8", "1.00 nan", "not a value"},
      {"infinite", "8", "1.00 inf", "not a value"},
      {"beyond single precision", "8", "1.00 1e39", "single-precision range"},
      {"unknown suffix", "8", "1.00 2.2x", "not a value: \"2.2x\""},
      {"two suffixes", "8", "1kk", "not a value"},
      {"too large for binary64", "8", "1.00 1e400", "not a value: \"1e400\""},
      {"no value", "8", "# nothing but a comment\n", "holds no value"},
      {"tolerance without room for it", "8", "tolerance 1%\n1.00", "list.txt:1: a tolerance needs 12-byte records"},
      {"value before any tolerance", "12", "1.0p", "before the first tolerance"},
      {"tolerance without percent sign", "12", "tolerance 5\n1.0p", "percentage"},
      {"tolerance finer than a tenth", "12", "tolerance 0.05%\n1.0p", "steps of 0.1%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TableDirectory dir;
    // With a table already in place, the last check shows that a failed run removes old output,
    // not merely that it writes none.
    dir.writeBytes("table.dat", "an earlier table");
    const ToolRun run = makeTable(dir, c.recordLength, c.list);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "table.dat"));
  }
}

}  // namespace
}  // namespace quarlent
