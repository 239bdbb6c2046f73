#pragma once
// The two tables of standard values: binary files of fixed-length records in
// ascending order, the first 8 bytes of each an IEEE binary64 value, little
// endian. A selection scans the file straight from disk; nothing is cached
// and only one table is open at a time.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "arithmetic/library_gaps.h"

namespace quarlent {

inline constexpr const char* kCapacitorTableName = "CAPTRARY.DAT";
inline constexpr const char* kResistorTableName = "1RESARY.DAT";
inline constexpr int kCapacitorRecordLength = 12;
inline constexpr int kResistorRecordLength = 8;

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

// The value of a record's first 8 bytes, little-endian binary64, rounded to
// single precision: one load, not eight.
inline float decodeTableValue(const unsigned char* bytes) {
  std::uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  return static_cast<float>(bitCast<double>(bits));
}

enum class TableKind { kCapacitor, kResistor };

inline constexpr int recordLengthOf(TableKind kind) {
  return kind == TableKind::kCapacitor ? kCapacitorRecordLength : kResistorRecordLength;
}

class TableLocation;
class TableImage;

// An open table file. Opening reads the file's first block: that read tells
// a table file from a directory or a pipe in its place, gives the record
// count of a table that fits in the block, and serves the first scan. Only
// a table larger than the block is measured besides (a device that reads
// without end is no table). Opening throws TableFault.
class StandardValueTable {
 public:
  StandardValueTable(const std::filesystem::path& file, int recordLength);
  // A table of the image's bytes, which must outlive it: opening reads
  // nothing, and a scan meets its records as it would meet the file's.
  explicit StandardValueTable(const TableImage& image);
  // The table of that kind at `tables`, which must outlive it: its file,
  // or its image where the location holds the tables in memory (read at
  // this first use). A file is watched for the location's run
  // (TableLocation::noteBeforeRead).
  StandardValueTable(const TableLocation& tables, TableKind kind);
  ~StandardValueTable();
  StandardValueTable(const StandardValueTable&) = delete;
  StandardValueTable& operator=(const StandardValueTable&) = delete;

  const std::filesystem::path& file() const { return *file_; }
  int recordLength() const { return recordLength_; }
  long recordCount() const { return recordCount_; }  // whole records only
  // The value of record n (1-based) rounded to single precision; throws
  // TableFault on a read failure, and "Bad table value" for a value that is
  // not finite and positive in single precision. Record 1 begins a scan and is read from
  // the file afresh, but for the first scan, which the opening's read
  // serves; a later record comes from the block read last when the block
  // holds it.
  float readValue(long n) {
    if (n > 1 && n >= blockFirst_ && n <= blockLast_) {
      const float value = decodeTableValue(blockData_ + ((n - 1) * recordLength_ - blockOffset_));
      // Finite and positive; otherwise the file path says why not.
      if (value > 0 && value <= std::numeric_limits<float>::max()) return value;
    }
    return readValueFromFile(n);
  }
  // Carries a scan on through the records the block holds: from record n,
  // whose value is `value`, to the first record above `target`, for as long
  // as every value is one a design can use and none falls below the one
  // before it. Returns the record reached, with its value in `value`. It
  // stops early where the block ends or a record needs the file's own word
  // on it (a bad value, a fall); the caller reads that record as usual.
  long scanBlock(long n, float& value, float target) const;

  // The end of a use: a file of a location's that changed since the run
  // first read it throws TableFault ("Table changed during the run").
  // Nothing for a table of bytes, or of a file given alone.
  void finishReading() const;

 private:
  friend class TableImage;
  struct FromFile {};
  StandardValueTable(const TableLocation& tables, TableKind kind, FromFile);
  void openFile();
  void useImage(const TableImage& image);
  float readValueFromFile(long n);
  void readBlock(long offset);
  void measure();
  void noteBlockRecords();
  // The bytes of every whole record, the block's and the rest of the file's.
  std::vector<unsigned char> readRecords();

  // The file as given alone; a table of a location or an image names the
  // path they hold, not a copy of it (a use of a table makes no copy).
  std::filesystem::path ownFile_;
  const std::filesystem::path* file_;
  int recordLength_;
  long recordCount_ = 0;
  int fd_ = -1;  // the open table file
  const TableLocation* location_ = nullptr;  // whose run watches the file
  TableKind kind_ = TableKind::kCapacitor;
  // The part of the file read last: a scan reads it a block at a time, not
  // a record at a time. Held only while the table is open; the block holds
  // either of the tables the build makes whole. A table of an image has
  // the image's bytes as its one block.
  std::array<unsigned char, 8192> block_;
  const unsigned char* blockData_ = block_.data();
  bool inMemory_ = false;
  long blockOffset_ = 0;
  long blockLength_ = 0;
  // The records whose value the block holds whole, of those the table has.
  long blockFirst_ = 1;
  long blockLast_ = 0;
  bool openingBlock_ = false;  // the block is the opening's, no scan has begun on it
};

// The bytes of a whole table file, read once: the opening reads the file
// as a table of the file does, with its faults, and then the rest of its
// records. Throws TableFault.
class TableImage {
 public:
  TableImage(const std::filesystem::path& file, int recordLength);
  // The table of that kind at `tables`, its file watched for the run.
  TableImage(const TableLocation& tables, TableKind kind);

  const std::filesystem::path& file() const { return file_; }
  int recordLength() const { return recordLength_; }
  long recordCount() const { return recordCount_; }
  // The bytes of the whole records, recordCount() x recordLength().
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::filesystem::path file_;
  int recordLength_;
  long recordCount_ = 0;
  std::vector<unsigned char> bytes_;
};

// Where the tables are: by default <directory of the program>/../share/quarlent.
// The two paths are made once, not at each of a design's four uses.
class TableLocation {
 public:
  TableLocation() = default;
  TableLocation(std::filesystem::path directory);  // NOLINT: a directory is a location

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& capacitorTable() const { return capacitorTable_; }
  const std::filesystem::path& resistorTable() const { return resistorTable_; }
  const std::filesystem::path& table(TableKind kind) const {
    return kind == TableKind::kCapacitor ? capacitorTable_ : resistorTable_;
  }

  // The same tables, each read whole at its first use (from any thread) and
  // every later use served from that image; copies share the images. A
  // table that cannot be read gives the same fault at every use.
  TableLocation heldInMemory() const;
  // The image of that table, read now if not yet; nothing where the
  // tables are read from their files. Throws TableFault.
  const TableImage* image(TableKind kind) const;

  // The run's watch on its tables (a run: this location and its copies).
  // Before a table's first read the run notes its file's identity, size
  // and modification time; after each use it looks again, and a file
  // that has moved in any of them changed during the run: a TableFault,
  // "Table changed during the run". `fd` is the file as open, -1 the file
  // at its path. A default location watches nothing.
  void noteBeforeRead(TableKind kind, int fd = -1) const;
  void checkAfterRead(TableKind kind, int fd = -1) const;

 private:
  struct HeldTables;
  struct Watch;
  std::filesystem::path directory_;
  std::filesystem::path capacitorTable_;
  std::filesystem::path resistorTable_;
  std::shared_ptr<Watch> watch_;
  std::shared_ptr<HeldTables> held_;
};

// The table value nearest to `target`, the lower one on a tie.
float selectStandardValue(StandardValueTable& table, float target);

}  // namespace quarlent
