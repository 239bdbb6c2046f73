#include "trim/stock_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "arithmetic/library_gaps.h"
#include "numbers/number_text.h"

namespace quarlent {

namespace {

std::size_t nearestIndex(const std::vector<double>& values, double x) {
  auto above = std::upper_bound(values.begin(), values.end(), x);
  if (above == values.begin()) return 0;
  if (above == values.end()) return values.size() - 1;
  const auto below = above - 1;
  return static_cast<std::size_t>((*above - x < x - *below ? above : below) - values.begin());
}

}  // namespace

double StockValues::nearestResistor(double ohms) const { return resistors[nearestIndex(resistors, ohms)]; }

double StockValues::resistorStep(double ohms, int steps) const {
  const long i = static_cast<long>(nearestIndex(resistors, ohms)) + steps;
  return resistors[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(resistors.size()) - 1))];
}

double StockValues::capacitorAtLeast(double farads) const {
  for (const StockCapacitor& c : capacitors) {
    if (c.farads >= farads) return c.farads;
  }
  return capacitors.back().farads;
}

double StockValues::capacitorTolerance(double farads) const {
  for (const StockCapacitor& c : capacitors) {
    if (c.farads == farads) return c.tolerance;
  }
  return 0;
}

StockValues readStockValues(const TableLocation& tables) {
  StockValues stock;
  {
    StandardValueTable table(tables, TableKind::kResistor);
    for (long n = 1; n <= table.recordCount(); ++n) stock.resistors.push_back(shortestDecimal(table.readValue(n)));
    table.finishReading();
  }
  // The tolerances are not part of a record's value: read the bytes
  // themselves, from the file or from the image a location holds.
  auto addCapacitor = [&](const unsigned char* record) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | record[i];
    std::uint32_t tenths = 0;
    for (int i = 11; i >= 8; --i) tenths = (tenths << 8) | record[i];
    stock.capacitors.push_back({shortestDecimal(static_cast<float>(bitCast<double>(bits))), tenths / 1000.0});
  };
  if (const TableImage* image = tables.image(TableKind::kCapacitor)) {
    for (long n = 0; n < image->recordCount(); ++n) addCapacitor(image->bytes().data() + n * kCapacitorRecordLength);
  } else {
    tables.noteBeforeRead(TableKind::kCapacitor);
    std::ifstream in(tables.capacitorTable(), std::ios::binary);
    if (!in) throw TableFault("File not found", tables.capacitorTable());
    unsigned char record[kCapacitorRecordLength];
    while (in.read(reinterpret_cast<char*>(record), sizeof record)) addCapacitor(record);
    tables.checkAfterRead(TableKind::kCapacitor);
  }
  if (stock.resistors.size() < 2 || stock.capacitors.size() < 2) {
    throw TableFault("A table of standard values holds fewer than two values",
                     stock.resistors.size() < 2 ? tables.resistorTable() : tables.capacitorTable());
  }
  return stock;
}

}  // namespace quarlent
