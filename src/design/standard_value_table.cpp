#include "design/standard_value_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "arithmetic/extended.h"

namespace quarlent {

namespace {

// Why a table could not be opened, in the words of the fatal report.
std::string openFailure(const std::filesystem::path& file, int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: {
      std::filesystem::path directory = file.parent_path();
      if (directory.empty()) directory = ".";
      std::error_code ignored;
      return std::filesystem::is_directory(directory, ignored) ? "File not found" : "Path not found";
    }
    case EACCES:
    case EPERM: return "Permission denied";
    case EISDIR: return "Path/File access error";
    case EMFILE:
    case ENFILE: return "Too many files";
    default: return std::string("Cannot open table: ") + std::strerror(error);
  }
}

}  // namespace

StandardValueTable::StandardValueTable(const std::filesystem::path& file, int recordLength)
    : ownFile_(file), file_(&ownFile_), recordLength_(recordLength) {
  openFile();
}

StandardValueTable::StandardValueTable(const TableImage& image)
    : file_(&image.file()), recordLength_(image.recordLength()) {
  useImage(image);
}

StandardValueTable::StandardValueTable(const TableLocation& tables, TableKind kind)
    : file_(&tables.table(kind)), recordLength_(recordLengthOf(kind)), kind_(kind) {
  if (const TableImage* image = tables.image(kind)) {
    file_ = &image->file();
    useImage(*image);
  } else {
    location_ = &tables;
    openFile();
  }
}

StandardValueTable::StandardValueTable(const TableLocation& tables, TableKind kind, FromFile)
    : file_(&tables.table(kind)), recordLength_(recordLengthOf(kind)), location_(&tables), kind_(kind) {
  openFile();
}

void StandardValueTable::finishReading() const {
  if (location_ != nullptr && fd_ >= 0) location_->checkAfterRead(kind_, fd_);
}

void StandardValueTable::openFile() {
  if (recordLength_ < 8) throw std::invalid_argument("a table record holds at least an 8-byte value");
  // Opened without waiting: a FIFO in place of the file would otherwise
  // hold the open (and the program) until some writer came along. Reads of
  // a file never wait whatever the flag, and one of a FIFO fails.
  fd_ = ::open(file_->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw TableFault(openFailure(*file_, errno), *file_);
  try {
    if (location_ != nullptr) location_->noteBeforeRead(kind_, fd_);
    readBlock(0);
    if (blockLength_ == static_cast<long>(block_.size())) measure();
  } catch (const TableFault&) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  openingBlock_ = true;
}

// The image is the one block, read already: every record is in it.
void StandardValueTable::useImage(const TableImage& image) {
  inMemory_ = true;
  recordCount_ = image.recordCount();
  blockData_ = image.bytes().data();
  blockLength_ = static_cast<long>(image.bytes().size());
  noteBlockRecords();
}

StandardValueTable::~StandardValueTable() {
  if (fd_ >= 0) ::close(fd_);
}

// One read at `offset`, straight from the file. A directory, a pipe or a
// terminal in place of the file fails it. A read that comes up short of
// the block has met the end of the file, which gives the record count.
void StandardValueTable::readBlock(long offset) {
  openingBlock_ = false;
  blockOffset_ = offset;
  blockLength_ = 0;
  ssize_t got;
  do {
    got = ::pread(fd_, block_.data(), block_.size(), offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    if (error == EISDIR || error == ESPIPE || error == EINVAL) throw TableFault("Path/File access error", *file_);
    throw TableFault(error ? std::string("Read error: ") + std::strerror(error) : "Read error", *file_);
  }
  blockLength_ = static_cast<long>(got);
  // A trailing partial record holds no value.
  if (blockLength_ < static_cast<long>(block_.size())) recordCount_ = (offset + blockLength_) / recordLength_;
  noteBlockRecords();
}

void StandardValueTable::noteBlockRecords() {
  constexpr long kValueBytes = 8;
  blockFirst_ = (blockOffset_ + recordLength_ - 1) / recordLength_ + 1;
  blockLast_ = blockLength_ < kValueBytes ? 0 : (blockOffset_ + blockLength_ - kValueBytes) / recordLength_ + 1;
  if (blockLast_ > recordCount_) blockLast_ = recordCount_;
}

// The record count of a table larger than the block, from its size. Only a
// regular file is a table.
void StandardValueTable::measure() {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) throw TableFault("Path/File access error", *file_);
  recordCount_ = static_cast<long>(info.st_size / recordLength_);
  noteBlockRecords();
}

float StandardValueTable::readValueFromFile(long n) {
  if (n < 1 || n > recordCount_) throw TableFault("Input past end of file", *file_);
  constexpr long kValueBytes = 8;
  const long offset = (n - 1) * recordLength_;
  // Record 1 begins a scan, which reads the file afresh (the first scan
  // takes the block the opening has just read); any other record comes
  // from the block when the block holds it.
  const bool beginsScan = n == 1 && !openingBlock_;
  if (!inMemory_ && (beginsScan || offset < blockOffset_ || offset + kValueBytes > blockOffset_ + blockLength_)) {
    readBlock(offset);
    // Fewer bytes than a value: the file became shorter while it was open.
    if (blockLength_ < kValueBytes) throw TableFault("Input past end of file", *file_);
  }
  openingBlock_ = false;
  const float value = decodeTableValue(blockData_ + (offset - blockOffset_));
  // A value that is no number, none that single precision can hold, or no
  // resistance or capacitance at all (zero or below) cannot serve a design.
  if (!(std::isfinite(value) && value > 0)) throw TableFault("Bad table value", *file_);
  return value;
}

long StandardValueTable::scanBlock(long n, float& value, float target) const {
  constexpr float kLargest = std::numeric_limits<float>::max();
  long next = n + 1;
  if (next < blockFirst_) return n;
  const unsigned char* record = blockData_ + ((next - 1) * recordLength_ - blockOffset_);
  float previous = value;
  // Eight records at a time while all eight are plain (usable, rising, not
  // above the target): one test per eight, which the compiler can do side
  // by side.
  constexpr int kRun = 8;
  while (next + kRun - 1 <= blockLast_) {
    float run[kRun];
    for (int i = 0; i < kRun; ++i) run[i] = decodeTableValue(record + i * recordLength_);
    bool plain = true;
    float before = previous;
    for (int i = 0; i < kRun; ++i) {
      plain &= (run[i] > 0) & (run[i] <= kLargest) & (run[i] >= before) & (run[i] <= target);
      before = run[i];
    }
    if (!plain) break;
    previous = before;
    next += kRun;
    record += kRun * recordLength_;
  }
  // Then one at a time, to the record that ends the scan or the block's end.
  for (; next <= blockLast_; ++next, record += recordLength_) {
    const float v = decodeTableValue(record);
    if (!(v > 0 && v <= kLargest) || v < previous) break;
    previous = v;
    if (v > target) {
      value = v;
      return next;
    }
  }
  value = previous;
  return next - 1;
}

std::vector<unsigned char> StandardValueTable::readRecords() {
  const std::size_t length = static_cast<std::size_t>(recordCount_) * static_cast<std::size_t>(recordLength_);
  std::vector<unsigned char> bytes(length);
  const std::size_t fromBlock = std::min(length, static_cast<std::size_t>(blockLength_));
  // An empty table has no bytes to copy (and its vectors may have no storage).
  if (fromBlock > 0) std::memcpy(bytes.data(), block_.data(), fromBlock);
  for (std::size_t at = fromBlock; at < length;) {
    const ssize_t got = ::pread(fd_, bytes.data() + at, length - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw TableFault(std::string("Read error: ") + std::strerror(errno), *file_);
    // The file became shorter while it was read: its records end here.
    if (got == 0) {
      recordCount_ = static_cast<long>(at) / recordLength_;
      bytes.resize(static_cast<std::size_t>(recordCount_) * static_cast<std::size_t>(recordLength_));
      break;
    }
    at += static_cast<std::size_t>(got);
  }
  return bytes;
}

TableImage::TableImage(const std::filesystem::path& file, int recordLength) : file_(file), recordLength_(recordLength) {
  StandardValueTable table(file, recordLength);
  bytes_ = table.readRecords();
  recordCount_ = table.recordCount();
}

TableImage::TableImage(const TableLocation& tables, TableKind kind)
    : file_(tables.table(kind)), recordLength_(recordLengthOf(kind)) {
  StandardValueTable table(tables, kind, StandardValueTable::FromFile{});
  bytes_ = table.readRecords();
  recordCount_ = table.recordCount();
  table.finishReading();
}

// ---- The run's watch ---------------------------------------------------------------

namespace {

// What moves when a file is written or replaced.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileState& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<FileState> stateOf(const std::filesystem::path& file, int fd) {
  struct stat info {};
  if ((fd >= 0 ? ::fstat(fd, &info) : ::stat(file.c_str(), &info)) != 0) return std::nullopt;
  return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace

struct TableLocation::Watch {
  struct Noted {
    std::once_flag once;
    std::optional<FileState> before;  // set once, read only after
  };
  Noted capacitors;
  Noted resistors;
  Noted& of(TableKind kind) { return kind == TableKind::kCapacitor ? capacitors : resistors; }
};

TableLocation::TableLocation(std::filesystem::path directory)
    : directory_(std::move(directory)),
      capacitorTable_(directory_ / kCapacitorTableName),
      resistorTable_(directory_ / kResistorTableName),
      watch_(std::make_shared<Watch>()) {}

void TableLocation::noteBeforeRead(TableKind kind, int fd) const {
  if (!watch_) return;
  Watch::Noted& noted = watch_->of(kind);
  std::call_once(noted.once, [&] { noted.before = stateOf(table(kind), fd); });
}

void TableLocation::checkAfterRead(TableKind kind, int fd) const {
  if (!watch_) return;
  Watch::Noted& noted = watch_->of(kind);
  // Noted before any read, or (a file that could not be looked at then)
  // never: nothing to compare.
  bool first = false;
  std::call_once(noted.once, [&] { first = true; });
  if (first || !noted.before) return;
  if (stateOf(table(kind), fd) != noted.before) throw TableFault("Table changed during the run", table(kind));
}

struct TableLocation::HeldTables {
  struct Held {
    std::once_flag read;
    std::optional<TableImage> image;
    std::optional<TableFault> fault;
  };
  Held capacitors;
  Held resistors;
};

TableLocation TableLocation::heldInMemory() const {
  TableLocation held = *this;
  held.held_ = std::make_shared<HeldTables>();
  return held;
}

const TableImage* TableLocation::image(TableKind kind) const {
  if (!held_) return nullptr;
  HeldTables::Held& held = kind == TableKind::kCapacitor ? held_->capacitors : held_->resistors;
  std::call_once(held.read, [&] {
    try {
      held.image.emplace(*this, kind);
    } catch (const TableFault& fault) {
      held.fault = fault;
    }
  });
  if (held.fault) throw *held.fault;
  return &*held.image;
}

float selectStandardValue(StandardValueTable& table, float target) {
  const long count = table.recordCount();
  if (count == 0) throw TableFault("Table holds no value", table.file());
  // One value can neither lie below every target nor above every one: such
  // a table cannot serve a design.
  if (count == 1) throw TableFault("Table holds only one value", table.file());

  // Scan for the upper neighbour: the first value strictly above the target.
  long n = 1;
  float value = table.readValue(1);
  while (!(value > target) && n < count) {
    n = table.scanBlock(n, value, target);
    if (value > target || n == count) break;
    const float previous = value;
    value = table.readValue(++n);
    if (value < previous) throw TableFault("Table values not in ascending order", table.file());
  }
  if (!(value > target)) return table.readValue(count);  // nothing exceeds the target: the last value
  if (n == 1) {
    // Below the first value: the first value, once the next one shows that
    // the table rises (a table in falling order ends every scan here).
    if (table.readValue(2) < value) throw TableFault("Table values not in ascending order", table.file());
    return value;
  }

  const float upper = value;
  const float lower = table.readValue(n - 1);
  const float distanceUp = static_cast<float>(Extended(upper) - Extended(target));
  const float distanceDown = static_cast<float>(Extended(target) - Extended(lower));
  return distanceUp < distanceDown ? upper : lower;
}

}  // namespace quarlent
