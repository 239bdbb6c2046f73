#pragma once
// The lines of the results panel as data: where each stands, its label and
// its value in the engineering unit that the size of the value selects.
// The results panel prints them; the batch output reports the same texts.
//
// Texts are code page 437 bytes; the ohm sign is character 234.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "design/trimmed_values.h"

namespace quarlent {

// A value in the unit the panel shows it in: `number` is the value times the
// unit's multiplier, rounded to single precision (the panel prints that
// rounded value); `unit` is the unit's text, empty for plain ohms.
struct ScaledValue {
  float number = 0;
  std::string_view unit;
  bool operator==(const ScaledValue&) const = default;
};

// Resistance, in ohms: plain below 999, "K" from 999 to 999999, "M" above
// that up to 22100000 (exclusive), plain again from there on.
ScaledValue scaleResistance(float ohms);
// Capacitance, in farads: "pf" up to 9e-9, "uf" up to 0.01, "farads" above.
ScaledValue scaleCapacitance(float farads);
// Frequency, in hertz: "Hz" below 1000, "kHz" below 1000000, "MHz" above.
ScaledValue scaleFrequency(float hertz);

inline constexpr int kPanelLabelColumn = 63;

// One line of the panel as the panel prints it at its value column: the
// number (if any) as a written number, that is formatNumber and one blank;
// then `text` (the unit, or the whole value of a line without a number);
// then the ohm sign for a resistance.
struct PanelLine {
  int row = 0;
  int valueColumn = 0;
  std::string label;
  std::optional<float> number;
  std::string text;
  bool withOhmSign = false;

  // The whole text printed at the value column.
  std::string value() const;
};

// The ohm sign of the panel, a one-character text.
std::string ohmSign();

// What the panel shows besides the design's own values.
struct PanelOptions {
  // A trimmed design's values in place of the design's: RC by the
  // resistance rule, R3 and R4 each by its own when they differ, Vout as
  // simulated.
  const TrimmedValues* trimmed = nullptr;
  // The design could not be checked: kNotVerified stands under the panel.
  bool notVerified = false;
};

inline constexpr const char* kNotVerified = "NOT VERIFIED";
inline constexpr int kNotVerifiedRow = 22;

// Rows 3 to 19 of the panel, top to bottom, for this design; with
// `notVerified` the line of kNotVerified follows.
std::vector<PanelLine> panelLines(const DesignState& state, const PanelOptions& options = {});

// A panel line as a reader sees it: the label and the text at the value
// column.
struct PanelRow {
  std::string label;
  std::string value;
  bool operator==(const PanelRow&) const = default;
};

std::vector<PanelRow> panelRows(const DesignState& state, const PanelOptions& options = {});

}  // namespace quarlent
