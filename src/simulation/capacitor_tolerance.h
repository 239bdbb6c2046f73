#pragma once
// The stock tolerance of a capacitor of the table: bytes 8 to 11 of its
// record, a little-endian unsigned 32-bit count of tenths of a percent. The
// design never reads them; the tolerance spread does.
#include <filesystem>

namespace quarlent {

// The tolerance, as a fraction (0.05 for 5 %), of the record whose value,
// rounded to single precision, equals `value`. Throws TableFault when the
// table cannot be read or holds no such value.
double capacitorTolerance(const std::filesystem::path& table, float value);

}  // namespace quarlent
