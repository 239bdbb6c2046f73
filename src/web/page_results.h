#pragma once
// The downloads under the results screen: the design's netlist and its
// record as JSON, made by the same code as `quarlent design --netlist` and
// `--json`. The design is kept as each results screen is drawn and the
// texts are made when the page asks for one (a click), so that the
// results screen does not wait for them. A trimmed design's are made by
// the same code with its trim, in the simulator's worker, and the page
// takes them from there. (The picture is the canvas itself: page/device.js.)
#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/standard_value_table.h"
#include "screens/design_session.h"

namespace quarlent {

class PageResults : public ResultsListener {
 public:
  void resultsReady(const DesignSession& session) override;

  enum class Text { kNetlist, kJson };
  // The text of the design last shown, when it was not trimmed; empty
  // otherwise.
  std::string text(Text which) const;

 private:
  std::optional<DesignState> state_;
  TableLocation tables_;
};

// The one the page's program uses; the page asks it for the texts.
PageResults& pageResults();

}  // namespace quarlent
