#pragma once
// The two tables of standard values: binary files of fixed-length records in
// ascending order, the first 8 bytes of each an IEEE binary64 value, little
// endian. A selection scans the file straight from disk; nothing is cached
// and only one table is open at a time.
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quarlent {

inline constexpr const char* kCapacitorTableName = "CAPTRARY.DAT";
inline constexpr const char* kResistorTableName = "1RESARY.DAT";
inline constexpr int kCapacitorRecordLength = 12;
inline constexpr int kResistorRecordLength = 8;

// Where the tables are: by default <directory of the program>/../share/quarlent.
struct TableLocation {
  std::filesystem::path directory;
  std::filesystem::path capacitorTable() const { return directory / kCapacitorTableName; }
  std::filesystem::path resistorTable() const { return directory / kResistorTableName; }
};

// A table that cannot be opened or read. `what()` is the message of the
// fatal report ("Path not found", "File not found", ...); `file` names it.
class TableFault : public std::runtime_error {
 public:
  TableFault(std::string message, std::filesystem::path file)
      : std::runtime_error(std::move(message)), file_(std::move(file)) {}
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// An open table file. Opening throws TableFault.
class StandardValueTable {
 public:
  StandardValueTable(const std::filesystem::path& file, int recordLength);
  ~StandardValueTable();
  StandardValueTable(const StandardValueTable&) = delete;
  StandardValueTable& operator=(const StandardValueTable&) = delete;

  const std::filesystem::path& file() const { return file_; }
  int recordLength() const { return recordLength_; }
  long recordCount() const { return recordCount_; }  // whole records only
  // The value of record n (1-based) rounded to single precision; throws
  // TableFault on a read failure.
  float readValue(long n);

 private:
  std::filesystem::path file_;
  int recordLength_;
  long recordCount_ = 0;
  int fd_ = -1;  // the open table file
  // The part of the file read last: a scan reads it a block at a time, not
  // a record at a time. Held only while the table is open.
  std::array<unsigned char, 4096> block_{};
  long blockOffset_ = 0;
  long blockLength_ = 0;
};

// The table value nearest to `target`, the lower one on a tie.
float selectStandardValue(StandardValueTable& table, float target);

}  // namespace quarlent
