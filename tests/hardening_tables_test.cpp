// Table files that are broken in every way a disk, a download or a hand
// edit can break them. Each ends the calculator through the fatal report
// (its message on the screen, a key to acknowledge it, the terminal given
// back, the message again on stderr, status 255), and the batch command
// with one line on stderr and status 1; neither ever hangs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "design/standard_value_table.h"
#include "hardening_support.h"

namespace quarlent::testing::hardening {
namespace {

namespace fs = std::filesystem;

// ---- The tables and ways of spoiling them ------------------------------------


void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int recordLengthOf(const fs::path& file) {
  return file.filename() == kCapacitorTableName ? kCapacitorRecordLength : kResistorRecordLength;
}

// Record n (1-based) gets `value` in its first 8 bytes, little endian.
void setValue(const fs::path& file, int n, double value) {
  std::string bytes = readFile(file);
  const std::size_t at = static_cast<std::size_t>((n - 1) * recordLengthOf(file));
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  writeBytes(file, bytes);
}

void swapRecords(const fs::path& file, int a, int b) {
  std::string bytes = readFile(file);
  const auto length = static_cast<std::size_t>(recordLengthOf(file));
  std::swap_ranges(bytes.begin() + static_cast<long>((a - 1) * length),
                   bytes.begin() + static_cast<long>(a * length), bytes.begin() + static_cast<long>((b - 1) * length));
  writeBytes(file, bytes);
}

// A table directory with both real tables, one of which a case spoils.
struct Tables {
  ScratchDirectory scratch;
  fs::path directory = scratch.path() / "tables";
  Tables() {
    fs::create_directory(directory);
    for (const char* name : {kCapacitorTableName, kResistorTableName}) fs::copy_file(kDataDir / name, directory / name);
    fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  }
};

struct BadTable {
  const char* name;
  const char* table;  // the file spoiled
  std::function<void(const fs::path& file)> spoil;
  const char* message;
  bool asOtherUser = false;  // file permissions must bind the program
  bool directoryMissing = false;  // the program is pointed at a directory that is not there
};

const std::vector<BadTable>& badTables() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  static const std::vector<BadTable> cases{
      {"empty", kCapacitorTableName, [](const fs::path& f) { writeBytes(f, ""); }, "Table holds no value"},
      {"partial record only", kResistorTableName, [](const fs::path& f) { writeBytes(f, readFile(f).substr(0, 5)); },
       "Table holds no value"},
      {"partial capacitor record", kCapacitorTableName,
       [](const fs::path& f) { writeBytes(f, readFile(f).substr(0, 11)); }, "Table holds no value"},
      {"not ascending", kCapacitorTableName, [](const fs::path& f) { swapRecords(f, 2, 3); },
       "Table values not in ascending order"},
      {"not ascending resistors", kResistorTableName, [](const fs::path& f) { swapRecords(f, 10, 11); },
       "Table values not in ascending order"},
      {"falling order", kCapacitorTableName,
       [](const fs::path& f) {
         const std::string bytes = readFile(f);
         std::string reversed;
         for (std::size_t at = bytes.size(); at >= kCapacitorRecordLength; at -= kCapacitorRecordLength) {
           reversed += bytes.substr(at - kCapacitorRecordLength, kCapacitorRecordLength);
         }
         writeBytes(f, reversed);
       },
       "Table values not in ascending order"},
      {"a single record", kResistorTableName,
       [](const fs::path& f) { writeBytes(f, readFile(f).substr(0, kResistorRecordLength)); },
       "Table holds only one value"},
      {"NaN first", kResistorTableName, [nan](const fs::path& f) { setValue(f, 1, nan); }, "Bad table value"},
      {"infinity inside", kCapacitorTableName, [inf](const fs::path& f) { setValue(f, 5, inf); }, "Bad table value"},
      {"beyond single precision", kResistorTableName, [](const fs::path& f) { setValue(f, 3, 1e300); },
       "Bad table value"},
      {"a negative value", kCapacitorTableName, [](const fs::path& f) { setValue(f, 4, -1e-9); }, "Bad table value"},
      // Refused at its first record, not scanned to its end.
      {"ten gigabytes of zeros", kResistorTableName,
       [](const fs::path& f) {
         writeBytes(f, "");
         fs::resize_file(f, 10'000'000'000);
       },
       "Bad table value"},
      {"directory in place of the file", kResistorTableName,
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       "Path/File access error"},
      {"FIFO in place of the file", kCapacitorTableName,
       [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
       },
       "Path/File access error"},
      {"file missing", kCapacitorTableName, [](const fs::path& f) { fs::remove(f); }, "File not found"},
      {"directory missing", kCapacitorTableName, [](const fs::path&) {}, "Path not found", false, true},
      {"no read permission", kResistorTableName, [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
       "Permission denied", true},
  };
  return cases;
}

std::string shellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += "'" + w + "' ";
  return line;
}

// A design started at the entry screen ends through the fatal report of
// `message`: the report, its closing wait, a key, status 255, and the
// terminal as it was.
void designEndsThroughTheFatalReport(PtySession& s, const std::string& message) {
  s.send("1000\r\r\r");
  const std::string report = message + " in module QUARLENT at address ";
  EXPECT_TRUE(s.waitUntil([&] { return s.screenText().find(report) != std::string::npos; })) << s.screenText();
  EXPECT_TRUE(s.waitUntil([&] { return s.screenText().find("Hit any key to return to system") != std::string::npos; }))
      << s.screenText();
  s.send(" ");
  EXPECT_EQ(s.waitExit(), std::optional<int>(255));
  expectTerminalRestored(s);
}

// Permissions do not bind the superuser: as root, the cases that need them
// run the program as nobody. Nobody may not reach the build tree (under
// /root, say), so that run is of a copy of the program and its data files
// in a scratch directory of its own, laid out as an installation is.
class ProgramRunner {
 public:
  // `asOtherUser` only matters for root; anyone else runs the built program.
  explicit ProgramRunner(bool asOtherUser) {
    if (!asOtherUser || geteuid() != 0) return;
    copy_.emplace();
    const fs::path bin = copy_->path() / "bin";
    const fs::path data = copy_->path() / "share" / "quarlent";
    fs::create_directories(bin);
    fs::create_directories(data.parent_path());
    fs::copy(kDataDir, data, fs::copy_options::recursive);
    program_ = (bin / fs::path(kProgram).filename()).string();
    fs::copy_file(kProgram, program_);
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    for (const fs::path& p : {bin, data.parent_path(), data}) fs::permissions(p, open);
    fs::permissions(program_, open);
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
      fs::permissions(e.path(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    }
    prefix_ = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  }

  // Whether the program can run as the case needs it to, with the table
  // directory `tables` within its reach; says why not when it cannot.
  ::testing::AssertionResult ready(const fs::path& tables) const {
    if (prefix_.empty()) return ::testing::AssertionSuccess();
    if (access(kSetpriv, X_OK) != 0) return ::testing::AssertionFailure() << "no " << kSetpriv;
    for (const fs::path& p : {fs::path(program_), tables}) {
      const std::string probe = shellWords(prefix_) + "test -x '" + p.string() + "'";
      if (std::system(probe.c_str()) != 0) return ::testing::AssertionFailure() << "nobody cannot reach " << p;
    }
    return ::testing::AssertionSuccess();
  }

  // `argv`, a command line of the built program, as this runner starts it.
  std::vector<std::string> command(const std::vector<std::string>& argv) const {
    std::vector<std::string> words = prefix_;
    words.push_back(program_);
    words.insert(words.end(), argv.begin() + 1, argv.end());
    return words;
  }

 private:
  static constexpr const char* kSetpriv = "/usr/bin/setpriv";
  std::optional<ScratchDirectory> copy_;
  std::string program_ = kProgram;
  std::vector<std::string> prefix_;
};

// ---- Interactive ----------------------------------------------------------------

TEST(BadTables, CalculatorEndsThroughTheFatalReport) {
  for (const BadTable& c : badTables()) {
    SCOPED_TRACE(c.name);
    Tables tables;
    c.spoil(tables.directory / c.table);
    const ProgramRunner runner(c.asOtherUser);
    if (const ::testing::AssertionResult ready = runner.ready(tables.directory); !ready) {
      ADD_FAILURE() << "cannot run the program as another user: " << ready.message();
      continue;
    }
    const fs::path directory = c.directoryMissing ? tables.directory / "missing" : tables.directory;

    PtySession s(runner.command(programArguments({"--tables", directory.string()})), kRows, kColumns);
    ASSERT_TRUE(reach(s, Screen::kEntry)) << s.screenText();
    designEndsThroughTheFatalReport(s, c.message);
    expectUserScreenBack(s);
    // The message again, on the user's own screen once it is back.
    const std::string& output = s.output();
    const std::size_t restored = output.rfind("\x1b[?1049l");
    const std::size_t message = output.find("quarlent: " + (directory / c.table).string() + ": " + c.message);
    EXPECT_NE(message, std::string::npos) << "no message on stderr";
    if (restored != std::string::npos && message != std::string::npos) {
      EXPECT_GT(message, restored) << "the message came before the terminal was restored";
    }
  }
}

// A table that changes while the calculator runs (rewritten between two
// designs, as an update of the stock lists would) is a table fault of the
// next design that reads it: the fatal report names it.
TEST(BadTables, ATableChangedDuringTheRunEndsThroughTheFatalReport) {
  for (const char* name : {kCapacitorTableName, kResistorTableName}) {
    SCOPED_TRACE(name);
    Tables tables;
    PtySession s(programArguments({"--tables", tables.directory.string()}), kRows, kColumns);
    ASSERT_TRUE(reach(s, Screen::kResults)) << s.screenText();
    // One record more: the size moves whatever the clock's grain.
    const fs::path file = tables.directory / name;
    const std::string bytes = readFile(file);
    writeBytes(file, bytes + bytes.substr(bytes.size() - static_cast<std::size_t>(recordLengthOf(file))));
    s.send("Y");
    ASSERT_TRUE(s.waitUntil([&] { return showing(s, Screen::kEntry); })) << s.screenText();
    designEndsThroughTheFatalReport(s, "Table changed during the run");
    EXPECT_NE(s.output().find("quarlent: " + file.string() + ": Table changed during the run"), std::string::npos);
  }
}

// A copy of the program anywhere needs nothing but the two tables: the
// font is part of it.
TEST(Tables, ACopyOfTheProgramNeedsOnlyTheTables) {
  Tables tables;
  const fs::path copy = tables.scratch.path() / "elsewhere" / "quarlent";
  fs::create_directories(copy.parent_path());
  fs::copy_file(kProgram, copy);
  PtySession s({copy.string(), "--graphics", "cells", "--tables", tables.directory.string()}, kRows, kColumns);
  ASSERT_TRUE(reach(s, Screen::kResults)) << s.screenText();
  EXPECT_NE(s.screenText().find("2N5089"), std::string::npos) << s.screenText();
  s.send("N");
  EXPECT_EQ(s.waitExit(), std::optional<int>(0));
  expectTerminalRestored(s);
}

// ---- Batch --------------------------------------------------------------------------

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `words` through the shell with a time limit, so that a hang fails
// the case instead of the run.
CommandResult run(const std::vector<std::string>& words, const fs::path& scratch) {
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  const std::string command = "timeout 20 " + shellWords(words) + ">'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  return CommandResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
}

TEST(BadTables, BatchDesignSaysWhichTableAndWhyOnOneLine) {
  for (const BadTable& c : badTables()) {
    SCOPED_TRACE(c.name);
    Tables tables;
    c.spoil(tables.directory / c.table);
    const ProgramRunner runner(c.asOtherUser);
    if (const ::testing::AssertionResult ready = runner.ready(tables.directory); !ready) {
      ADD_FAILURE() << "cannot run the program as another user: " << ready.message();
      continue;
    }
    const fs::path directory = c.directoryMissing ? tables.directory / "missing" : tables.directory;
    const CommandResult r =
        run(runner.command({kProgram, "--tables", directory.string(), "design", "--frequency", "1000"}),
            tables.scratch.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string expected = "quarlent: " + (directory / c.table).string() + ": " + c.message + "\n";
    EXPECT_EQ(r.err, expected);
  }
}

}  // namespace
}  // namespace quarlent::testing::hardening
