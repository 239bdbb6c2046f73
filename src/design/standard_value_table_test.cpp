/*
 * Checks which record a selection returns and which TableFault a bad file or bad record raises.
 * The usual path is to write a few values as fixed-length records into a temporary table file,
 * open a StandardValueTable on its path with the matching record length, and then select by target
 * or read by record number. expectSelections compares selected values, and expectFault checks a
 * fault's message and the file it names. The tests share no state and can run in any order. The
 * last group reads the installed tables instead and checks their contents.
 */
#include "design/standard_value_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "design/design_test_support.h"

namespace quarlent {
namespace {

using fixtures::TableDirectory;

// One selection and its exact result. The name appears only in the trace of a failure.
struct SelectionCase {
  const char* name;
  float target;
  float expected;
};

// Runs the cases on one open table, so a case after the first also shows that a new scan starts
// again at record 1. Results are compared exactly, without a tolerance, because a selection
// returns a record's rounded value and not a computed one.
void expectSelections(StandardValueTable& table, const std::vector<SelectionCase>& cases) {
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(selectStandardValue(table, c.target), c.expected);
  }
}

// --- The nearest value ------------------------------------------------------

TEST(SelectStandardValue, ThreeRecordResistorTable) {
  TableDirectory dir;
  StandardValueTable table(dir.writeResistors({100, 102, 105}), kResistorRecordLength);
  ASSERT_EQ(table.recordCount(), 3);
  // The cases cover both sides of the midpoint, equality, and targets outside the table. For 103.5
  // the distances to 102 and 105 are both 1.5, so the lower value wins; for 104 they are 2 and 1,
  // so 105 does. Targets need not be positive: below the first value the answer is the first
  // record, even for a negative target.
  expectSelections(table, {
                              {"midway between 100 and 102: the lower", 101.0f, 100.0f},
                              {"nearer the upper", 101.5f, 102.0f},
                              {"nearer the lower", 100.5f, 100.0f},
                              {"equal to a middle value", 102.0f, 102.0f},
                              {"equal to the first value", 100.0f, 100.0f},
                              {"upper nearer by 1 against 2", 104.0f, 105.0f},
                              {"midway between 102 and 105: the lower", 103.5f, 102.0f},
                              {"below the first value: the first", 99.0f, 100.0f},
                              {"zero: the first", 0.0f, 100.0f},
                              {"negative: the first", -0.01544f, 100.0f},
                              {"equal to the last value", 105.0f, 105.0f},
                              {"nothing exceeds it: the last", 200.0f, 105.0f},
                          });
}

TEST(SelectStandardValue, ValuesAreComparedInSinglePrecision) {
  // 1e-9 as binary64 lies above the binary32 target 1e-9f; rounded, the two
  // are equal, so the table value is the target's own.
  ASSERT_GT(1e-9, static_cast<double>(1e-9f));
  TableDirectory dir;
  StandardValueTable capacitors(dir.writeCapacitors({8.2e-10, 1e-9, 1.2e-9}), kCapacitorRecordLength);
  // If the stored 1e-9 were compared unrounded, the scan would stop at it as the first value above
  // the target. Rounded, it equals the target, and the scan goes on to 1.2e-9 before choosing the
  // lower neighbour at distance 0.
  EXPECT_EQ(selectStandardValue(capacitors, 1e-9f), 1e-9f);

  // 99.99999999 rounds to 100, which puts 101 midway and the tie goes to
  // the lower value; unrounded it would be nearer to 102.
  StandardValueTable resistors(dir.writeResistors({99.99999999, 102}), kResistorRecordLength);
  // After rounding, the distances are 101 - 100 = 1 and 102 - 101 = 1. Unrounded, the lower one
  // would be slightly more than 1 and 102 would win.
  EXPECT_EQ(selectStandardValue(resistors, 101.0f), 100.0f);
}

TEST(SelectStandardValue, CapacitorTrailerBytesChangeNothing) {
  const std::vector<double> values{1e-12, 4.7e-12, 1e-9, 4.7e-9, 1e-6, 0.022};
  // 2.85e-9 is the decimal midpoint of 1e-9 and 4.7e-9, so its winner can hang on rounding. The
  // test therefore asks only that the answer be the same for every trailer.
  const std::vector<float> targets{5e-13f, 1e-12f, 3e-12f, 5e-12f, 2.85e-9f, 4.220779e-9f, 3e-7f, 0.017f, 1.0f};
  std::vector<float> reference;
  for (std::uint8_t trailer : {std::uint8_t{0x00}, std::uint8_t{0x32}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
    SCOPED_TRACE(static_cast<int>(trailer));
    TableDirectory dir;
    StandardValueTable table(dir.writeTable(kCapacitorTableName, values, kCapacitorRecordLength, trailer),
                             kCapacitorRecordLength);
    std::vector<float> results;
    for (float target : targets) results.push_back(selectStandardValue(table, target));
    // The first trailer's results become the reference for the other three. The one absolute
    // check, on index 5, keeps the runs from agreeing on a wrong answer: 4.220779e-9 lies about
    // 0.48e-9 below 4.7e-9 but 3.22e-9 above 1e-9.
    if (reference.empty()) {
      reference = results;
      EXPECT_EQ(reference[5], 4.7e-9f);
    } else {
      EXPECT_EQ(results, reference);
    }
  }
}

TEST(SelectStandardValue, SecondSelectionOfAPairIsIndependentOfTheFirst) {
  TableDirectory dir;
  const auto file = dir.writeResistors({1, 10, 100, 1000, 10000, 100000});
  struct Pair {
    const char* name;
    float first;
    float second;
  };
  // The first targets leave the table in different states: scanned to its last record, stopped at
  // the start, or stopped partway. The second answers are 100 for 60 (distances 50 and 40), 10000
  // for 6000 (5000 and 4000) and 1000 for 600 (500 and 400).
  for (const Pair& pair : std::vector<Pair>{{"first scans to the end", 1e9f, 60.0f},
                                             {"first stops at record 1", 0.5f, 6000.0f},
                                             {"same target twice", 600.0f, 600.0f}}) {
    SCOPED_TRACE(pair.name);
    StandardValueTable alone(file, kResistorRecordLength);
    const float expected = selectStandardValue(alone, pair.second);
    // A fresh table gives the expected value from the block read at opening. Here the first
    // selection uses that block up, so the second must read record 1 from the file again and still
    // agree.
    StandardValueTable both(file, kResistorRecordLength);
    selectStandardValue(both, pair.first);
    EXPECT_EQ(selectStandardValue(both, pair.second), expected);
  }
}

TEST(SelectStandardValue, EachSelectionReadsTheFileAgain) {
  TableDirectory dir;
  const auto file = dir.writeResistors({100, 200, 300});
  StandardValueTable table(file, kResistorRecordLength);
  // This first scan is served by the opening's read. Of 100 and 200, the latter is nearer to 190,
  // by 10 against 90.
  EXPECT_EQ(selectStandardValue(table, 190.0f), 200.0f);
  {
    // Rewrites the values in place while the table stays open.
    std::fstream rewrite(file, std::ios::in | std::ios::out | std::ios::binary);
    // The new bytes have the same length, and opening for both input and output does not truncate,
    // so the open table still sees the same file with three records. The inner scope closes the
    // stream, which flushes the bytes before the next selection.
    const std::string bytes = TableDirectory::tableBytes({100, 180, 300}, kResistorRecordLength);
    rewrite.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Now 180 is 10 away and 300 is 110 away. A scan served from the old block would still answer
  // 200. The change raises no fault because a table opened by path alone is not watched.
  EXPECT_EQ(selectStandardValue(table, 190.0f), 180.0f);
}

TEST(StandardValueTable, TrailingPartialRecordIsNotAValue) {
  TableDirectory dir;
  const auto file = dir.writeBytes(kResistorTableName,
                                   TableDirectory::tableBytes({100, 102}, kResistorRecordLength) + "\x01\x02\x03");
  // The file has 2 x 8 + 3 = 19 bytes, which makes two whole records. The target of 1000 drives
  // the scan to the end, where it must settle on record 2 and not try to read a third.
  StandardValueTable table(file, kResistorRecordLength);
  EXPECT_EQ(table.recordCount(), 2);
  EXPECT_EQ(selectStandardValue(table, 1000.0f), 102.0f);
}

TEST(StandardValueTable, ReadValueGivesTheRecordRoundedToSinglePrecision) {
  TableDirectory dir;
  StandardValueTable table(dir.writeCapacitors({1e-12, 4.7e-9}), kCapacitorRecordLength);
  EXPECT_EQ(table.recordCount(), 2);
  // Record 1 always takes the path through readValueFromFile. Record 2 can be decoded from the
  // block already read, at byte (2 - 1) x 12 = 12.
  EXPECT_EQ(table.readValue(1), 1e-12f);
  EXPECT_EQ(table.readValue(2), 4.7e-9f);
}

// --- Faults -----------------------------------------------------------------

void expectFault(const std::function<void()>& action, const std::string& message,
                 const std::filesystem::path& file) {
  // Only TableFault is caught here; an exception of another type leaves the helper and fails the
  // test. The message comparison is by content, since one side is a std::string.
  try {
    action();
    ADD_FAILURE() << "no TableFault, expected \"" << message << "\"";
  } catch (const TableFault& fault) {
    EXPECT_EQ(fault.what(), message);
    EXPECT_EQ(fault.file(), file);
  }
}

TEST(StandardValueTable, OpeningFaults) {
  TableDirectory dir;
  std::filesystem::create_directory(dir.path() / "subdirectory");
  std::filesystem::create_directory(dir.path() / kCapacitorTableName);
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* message;
  };
  // The first three cases differ in the parent: where it is missing or is a plain file the path is
  // at fault, where it is a real directory only the file is. The plain file is created while this
  // list is being built.
  const std::vector<Case> cases{
      {"directory missing", dir.path() / "missing" / kResistorTableName, "Path not found"},
      {"directory is a file", dir.writeBytes("plain", "x") / kResistorTableName, "Path not found"},
      {"file missing", dir.path() / "subdirectory" / kResistorTableName, "File not found"},
      {"directory in place of the file", dir.path() / kCapacitorTableName, "Path/File access error"},
      {"FIFO in place of the file", dir.path() / "fifo", "Path/File access error"},
      {"device that reads without end", "/dev/zero", "Path/File access error"},
  };
  // The list above holds only the FIFO's path, so the FIFO must exist before the loop opens it. It
  // has no writer, and an open that waited for one would hang the test instead of reporting a
  // fault.
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectFault([&] { StandardValueTable table(c.file, kResistorRecordLength); }, c.message, c.file);
  }
}

TEST(StandardValueTable, UnreadableFileIsPermissionDenied) {
  TableDirectory dir;
  const auto file = dir.writeResistors({100});
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // With no permission bits set, even the owner is refused, so an ordinary user can test the open
  // directly.
  if (geteuid() != 0) {
    expectFault([&] { StandardValueTable table(file, kResistorRecordLength); }, "Permission denied", file);
    return;
  }
  // File permissions do not bind the superuser: the open is tried in a
  // child that has become nobody, with the directory open to it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                               std::filesystem::perms::group_exec);
  // The group is changed before the user, because once the user is no longer root the process may
  // not change its group. The exit status tells the outcomes apart: 0 is the expected fault, 1 an
  // open that succeeded, 2 a wrong message or file, 3 a failed change of identity. Dropping root
  // in a child leaves the test process's own rights as they were.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
        try {
          StandardValueTable table(file, kResistorRecordLength);
        } catch (const TableFault& fault) {
          std::_Exit(std::string(fault.what()) == "Permission denied" && fault.file() == file ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SelectStandardValue, TableWithoutAWholeRecordIsAFault) {
  TableDirectory dir;
  std::vector<std::filesystem::path> files;
  // With 12-byte records, 11 bytes are still no record, although they would hold a complete 8-byte
  // value. Bytes short of a whole record are not offered as a value.
  for (const std::string& bytes : {std::string(), std::string(5, '\x40'), std::string(11, '\x40')}) {
    files.push_back(dir.writeBytes("table" + std::to_string(bytes.size()), bytes));
  }
  files.push_back("/dev/null");  // a device that reads as nothing
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    // Opening an empty table succeeds with a count of 0; the fault comes only when a selection
    // needs a value.
    StandardValueTable table(file, kCapacitorRecordLength);
    EXPECT_EQ(table.recordCount(), 0);
    expectFault([&] { selectStandardValue(table, 1e-9f); }, "Table holds no value", file);
  }
}

// A table is read a block of several kilobytes at a time: scans that end
// beyond the first block, records that straddle two blocks.
TEST(SelectStandardValue, TablesLargerThanOneRead) {
  // A block is 8192 bytes. With 8-byte records it ends exactly after record 1024. With 12-byte
  // records, 682 whole records take 8184 bytes, and the last 8 bytes hold the value of record 683
  // but not its trailer; record 684 starts in the next block. The record numbers below surround
  // both boundaries.
  for (int recordLength : {kResistorRecordLength, kCapacitorRecordLength}) {
    SCOPED_TRACE(recordLength);
    std::vector<double> values;
    for (int i = 1; i <= 3000; ++i) values.push_back(i * 10.0);
    TableDirectory dir;
    const auto file = dir.writeTable(kResistorTableName, values, recordLength);
    StandardValueTable table(file, recordLength);
    EXPECT_EQ(table.recordCount(), 3000);
    for (float record : {1.0f, 682.0f, 683.0f, 684.0f, 1023.0f, 1024.0f, 1025.0f, 2999.0f, 3000.0f}) {
      SCOPED_TRACE(record);
      // Values are 10 apart, so a target 4 above or below a record is 6 from its neighbour and
      // must return that record. At the ends, 6 lies below the first value and 30004 above the
      // last.
      EXPECT_EQ(selectStandardValue(table, record * 10 + 4), record * 10);
      EXPECT_EQ(selectStandardValue(table, record * 10 - 4), record * 10);
    }
    EXPECT_EQ(selectStandardValue(table, 1e9f), 30000.0f);
    EXPECT_EQ(table.readValue(3000), 30000.0f);
    expectFault([&] { table.readValue(3001); }, "Input past end of file", file);
  }
}

TEST(SelectStandardValue, BadValuesFaultWhereTheScanMeetsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> values;
    float target;
    const char* message;  // nullptr: a result, `expected`
    float expected = 0;
  };
  // A fault depends on how far the scan goes: with 102, NaN, a target of 101.5 stops at 102, while
  // 103 has to read on. Values are judged after rounding, so 1e300 exceeds the binary32 range and
  // 1e-50 becomes 0, and both are bad. The -1 after 100 is also a fall, but it is reported as a
  // bad value, so that check comes first. With 105, 102 even a target of 1 reads the second record
  // and finds the fall.
  const std::vector<Case> cases{
      {"not a number on the way", {100, nan, 105}, 104.0f, "Bad table value"},
      {"not a number as the lower neighbour's successor", {100, 102, nan}, 103.0f, "Bad table value"},
      {"not a number past the upper neighbour", {100, 102, nan}, 101.5f, nullptr, 102.0f},
      {"infinite", {100, inf}, 200.0f, "Bad table value"},
      {"beyond single precision", {100, 1e300}, 200.0f, "Bad table value"},
      {"zero first, target below it", {0, 100, 102}, -5.0f, "Bad table value"},
      {"zero first, target above it", {0, 100, 102}, 101.0f, "Bad table value"},
      {"negative zero", {-0.0, 100}, 50.0f, "Bad table value"},
      {"negative on the way", {100, -1, 105}, 104.0f, "Bad table value"},
      {"too small for single precision", {1e-50, 100}, 50.0f, "Bad table value"},
      {"zero past the upper neighbour", {100, 102, 0}, 101.5f, nullptr, 102.0f},
      {"descending on the way", {100, 105, 102}, 106.0f, "Table values not in ascending order"},
      {"descending past the upper neighbour", {100, 105, 102}, 101.0f, nullptr, 100.0f},
      {"falling from the first value, target below it", {105, 102, 100}, 1.0f, "Table values not in ascending order"},
      {"falling from the first value, target above it", {105, 102, 100}, 200.0f, "Table values not in ascending order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableDirectory dir;
    const auto file = dir.writeResistors(c.values);
    StandardValueTable table(file, kResistorRecordLength);
    if (c.message) {
      expectFault([&] { selectStandardValue(table, c.target); }, c.message, file);
    } else {
      EXPECT_EQ(selectStandardValue(table, c.target), c.expected);
    }
  }
}

// A scan takes the records of a long table several at a time: a bad record
// must fault at whatever place it stands, and only when the scan reaches it.
TEST(SelectStandardValue, BadRecordFaultsWhereverItStandsInALongTable) {
  // Forty records take at most 480 bytes, so the whole table fits in one block and a scan can run
  // through it with scanBlock. That method only stops short of a bad value or a fall; the fault
  // comes when the record is then read in the usual way.
  constexpr int kRecords = 40;
  struct Kind {
    const char* name;
    double value;  // put in place of the record's own (for a fall, below the one before)
    const char* message;
  };
  const Kind kinds[] = {{"not a number", std::numeric_limits<double>::quiet_NaN(), "Bad table value"},
                        {"zero", 0.0, "Bad table value"},
                        {"a fall", 50.0, "Table values not in ascending order"}};
  for (int recordLength : {kResistorRecordLength, kCapacitorRecordLength}) {
    for (const Kind& kind : kinds) {
      for (int bad = 3; bad <= kRecords; ++bad) {
        SCOPED_TRACE(::testing::Message() << recordLength << "-byte records, " << kind.name << " at " << bad);
        std::vector<double> values;
        for (int i = 1; i <= kRecords; ++i) values.push_back(100.0 + i);
        // Values run from 101 to 140. With the bad record at 3, the one before it is 102 and the
        // first target is 101.75: 102 is above it and nearer, by 0.25 against 0.75, so the scan
        // ends there. The replacement 50 is below every regular value and is therefore a fall at
        // any position.
        values[static_cast<std::size_t>(bad - 1)] = kind.value;
        TableDirectory dir;
        const auto file = dir.writeTable(kResistorTableName, values, recordLength);
        StandardValueTable table(file, recordLength);
        // The scan stops at the record before the bad one (the second record
        // at the earliest, as a target below the first reads the second): its upper
        // neighbour is found and the bad record never read.
        const float before = static_cast<float>(values[static_cast<std::size_t>(bad - 2)]);
        EXPECT_EQ(selectStandardValue(table, before - 0.25f), before);
        // A target beyond it makes the scan meet it.
        expectFault([&] { selectStandardValue(table, 1000.0f); }, kind.message, file);
      }
    }
  }
}

// Equal neighbours are no fall, in a run of records as one at a time.
TEST(SelectStandardValue, EqualNeighboursAreInOrder) {
  std::vector<double> values(20, 100.0);
  values.push_back(200.0);
  TableDirectory dir;
  StandardValueTable table(dir.writeResistors(values), kResistorRecordLength);
  // The scan must pass twenty equal values to reach 200, the first one above the target. For 120
  // the distances are 20 and 80, for 190 they are 90 and 10.
  EXPECT_EQ(selectStandardValue(table, 120.0f), 100.0f);
  EXPECT_EQ(selectStandardValue(table, 190.0f), 200.0f);
}

TEST(SelectStandardValue, SingleRecordIsAFaultForAnyTarget) {
  TableDirectory dir;
  const auto file = dir.writeResistors({47});
  StandardValueTable table(file, kResistorRecordLength);
  // A selection needs two records, so even a target equal to the only value faults. Opening the
  // table does not.
  for (float target : {1.0f, 47.0f, 1e6f}) {
    SCOPED_TRACE(target);
    expectFault([&] { selectStandardValue(table, target); }, "Table holds only one value", file);
  }
}

TEST(StandardValueTable, ReadingOutsideTheRecordsIsAFault) {
  TableDirectory dir;
  const auto file = dir.writeResistors({100, 102});
  StandardValueTable table(file, kResistorRecordLength);
  // Record numbers start at 1, so 0 is out of range just as 3 is, and gives the same message.
  // Neither is served from the block: 0 fails the n > 1 test and 3 lies past the last record.
  for (long n : {0L, 3L}) {
    SCOPED_TRACE(n);
    expectFault([&] { table.readValue(n); }, "Input past end of file", file);
  }
}

// --- The tables the build makes ---------------------------------------------

TEST(InstalledTables, HoldTheirSeriesInAscendingOrder) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    int recordLength;
    long count;
    float first;
    float last;
  };
  const TableLocation tables = fixtures::installedTables();
  // Resistors: seven full decades of 96 values, then 34 more from 10 to 22.1 Mohm, 706 in all.
  // Capacitors: three decades of 12 values make 36; seven decades of 6 from 1 nF, plus 10000,
  // 15000 and 22000 uF, make 45, so 81 in all.
  for (const Case& c : std::vector<Case>{
           {"resistors: E96, 1 ohm to 22.1 Mohm", tables.resistorTable(), kResistorRecordLength, 7 * 96 + 34, 1.0f,
            22.1e6f},
           {"capacitors: E12 to 820 pF, E6 to 22000 uF", tables.capacitorTable(), kCapacitorRecordLength, 36 + 45,
            1e-12f, 0.022f},
       }) {
    SCOPED_TRACE(c.name);
    StandardValueTable table(c.file, c.recordLength);
    ASSERT_EQ(table.recordCount(), c.count);
    // recordCount() leaves out a partial record at the end, so only the exact file size shows that
    // there is none.
    EXPECT_EQ(std::filesystem::file_size(c.file), static_cast<std::uintmax_t>(c.count * c.recordLength));
    EXPECT_EQ(table.readValue(1), c.first);
    EXPECT_EQ(table.readValue(c.count), c.last);
    // The order is strict here, although a selection accepts equal neighbours. As readValue
    // rounds, this also shows that no two neighbouring values merge in single precision.
    for (long n = 2; n <= c.count; ++n) ASSERT_LT(table.readValue(n - 1), table.readValue(n)) << "record " << n;
  }
}

TEST(InstalledTables, HoldTheFixedResistancesOfTheDesign) {
  StandardValueTable table(fixtures::installedTables().resistorTable(), kResistorRecordLength);
  // An exact match must come back unchanged. 22100000 is also the last record, so there the scan
  // ends without finding a value above the target.
  for (float value : {4870.0f, 15400.0f, 18200.0f, 100000.0f, 22100000.0f}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(selectStandardValue(table, value), value);
  }
}

TEST(InstalledTables, CapacitorTolerancesByRange) {
  std::ifstream in(fixtures::installedTables().capacitorTable(), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A whole number of records keeps the indexing below, up to offset + 11, inside the buffer.
  ASSERT_EQ(bytes.size() % kCapacitorRecordLength, 0u);
  for (std::size_t offset = 0; offset < bytes.size(); offset += kCapacitorRecordLength) {
    std::uint64_t bits = 0;
    // Both fields are little endian and are built from the highest byte down, so the result does
    // not depend on the host's byte order. Bytes 8 to 11 form a 32-bit integer that a selection
    // never uses, so this test reads the file directly.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[offset + i];
    std::uint32_t tenths = 0;
    for (int i = 11; i >= 8; --i) tenths = (tenths << 8) | bytes[offset + i];
    const double value = std::bit_cast<double>(bits);
    SCOPED_TRACE(value);
    // The limits belong to the upper range: a value of exactly 1e-9 expects 100, and 1e-6 expects
    // 200. The comparison uses the unrounded binary64 value, since rounding to single precision
    // could move a value across a limit.
    EXPECT_EQ(tenths, value < 1e-9 ? 50u : value < 1e-6 ? 100u : 200u);
  }
}

}  // namespace
}  // namespace quarlent
