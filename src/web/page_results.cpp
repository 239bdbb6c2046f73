#include "web/page_results.h"

#include <emscripten.h>

#include "design/table_range.h"
#include "present/design_record.h"
#include "simulation/netlist.h"

EM_JS(void, quarlent_results, (int offered, int trimmed),
      { Module.quarlentDevice.results(offered !== 0, trimmed !== 0); });

// Whether the worker gave the downloads of the design it trimmed last.
EM_JS(int, quarlent_trimmed_downloads, (), {
  const host = Module.quarlentSimulator;
  return host && host.downloads ? 1 : 0;
});

namespace quarlent {

void PageResults::resultsReady(const DesignSession& session) {
  // The netlist and the record are those of the design as computed; a
  // trimmed design's were made with its trim in the worker (page_trimmer.cpp),
  // and the page takes them from there (device.js).
  const bool trimmed = static_cast<bool>(session.outcome.trimmed);
  if (trimmed) {
    state_.reset();
  } else {
    state_ = session.state;
    tables_ = session.tables;
  }
  quarlent_results(state_ || (trimmed && quarlent_trimmed_downloads() != 0) ? 1 : 0, trimmed ? 1 : 0);
}

std::string PageResults::text(Text which) const {
  if (!state_) return {};
  if (which == Text::kNetlist) return writeNetlist(*state_);
  const auto outside = targetsOutsideTables(state_->values, readTableRanges(tables_));
  return recordText(designRecord(*state_, outside)) + "\n";
}

PageResults& pageResults() {
  static PageResults results;
  return results;
}

}  // namespace quarlent

// The page's request for a download's text (0: the netlist, 1: the JSON),
// made while the program waits on the results screen. A table that cannot
// be read now gives no text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarlent_download_text(int which) {
  static std::string text;
  try {
    text = quarlent::pageResults().text(which == 0 ? quarlent::PageResults::Text::kNetlist
                                                   : quarlent::PageResults::Text::kJson);
  } catch (const std::exception&) {
    text.clear();
  }
  return text.c_str();
}
