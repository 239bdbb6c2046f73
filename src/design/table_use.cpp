#include "design/table_use.h"

#include "design/standard_value_table.h"

namespace quarlent {

void useTable(DesignState& state, const std::filesystem::path& file, int recordLength,
              std::initializer_list<Selection> selections) {
  if (state.aborted()) return;
  ComponentValues& v = state.values;
  StandardValueTable table(file, recordLength);
  for (const Selection& s : selections) v.*s.result = selectStandardValue(table, v.*s.target);
}

}  // namespace quarlent
