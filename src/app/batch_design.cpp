#include "app/batch_design.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "design/component_values.h"
#include "design/data_directory.h"
#include "design/design_session.h"
#include "design/emitter_split.h"
#include "design/input_limits.h"
#include "present/panel_rows.h"
#include "present/results_panel.h"
#include "present/schematic.h"
#include "services/code_page_437.h"
#include "services/font.h"
#include "services/headless_device.h"
#include "services/png_image.h"
#include "services/program_exit.h"
#include "services/text_console.h"

namespace quarlent {

namespace {

// The shortest decimal that reads back as exactly this binary32 value,
// carried as the binary64 value of that decimal so the JSON writer prints
// the same short digits.
double shortestForm(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

// The shortest exact digits, without an exponent where the value reads
// better plainly (ohms and hertz), with one for the small farads.
std::string plain(float value) {
  char buffer[64];
  const float magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-3f && magnitude < 1e9f);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              fixed ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(buffer, result.ptr);
}

struct NamedValue {
  const char* name;
  float ComponentValues::*field;
};

constexpr NamedValue kComponentFields[] = {
    {"reTotal", &ComponentValues::reTotal},
    {"rPhase", &ComponentValues::rPhase},
    {"cPhaseTarget", &ComponentValues::cPhaseTarget},
    {"r1Target", &ComponentValues::r1Target},
    {"r2Target", &ComponentValues::r2Target},
    {"biasParallelOhms", &ComponentValues::biasParallelOhms},
    {"effectiveLoadOhms", &ComponentValues::effectiveLoadOhms},
    {"c1Target", &ComponentValues::c1Target},
    {"c2Target", &ComponentValues::c2Target},
    {"resTarget", &ComponentValues::resTarget},
    {"reTarget", &ComponentValues::reTarget},
    {"cPhase", &ComponentValues::cPhase},
    {"r1", &ComponentValues::r1},
    {"r2", &ComponentValues::r2},
    {"c1", &ComponentValues::c1},
    {"c2", &ComponentValues::c2},
    {"res", &ComponentValues::res},
    {"re", &ComponentValues::re},
};

// Rows of the readable table: designator, unit, target, standard value.
struct TableRow {
  const char* designator;
  const char* unit;
  float ComponentValues::*target;
  float ComponentValues::*standard;
};

constexpr TableRow kTableRows[] = {
    {"C3 = C4 = C5", "F", &ComponentValues::cPhaseTarget, &ComponentValues::cPhase},
    {"R1", "ohm", &ComponentValues::r1Target, &ComponentValues::r1},
    {"R2", "ohm", &ComponentValues::r2Target, &ComponentValues::r2},
    {"C1", "F", &ComponentValues::c1Target, &ComponentValues::c1},
    {"C2", "F", &ComponentValues::c2Target, &ComponentValues::c2},
    {"RES", "ohm", &ComponentValues::resTarget, &ComponentValues::res},
    {"RE", "ohm", &ComponentValues::reTarget, &ComponentValues::re},
};

std::string column(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

void writeTable(const DesignState& state, std::ostream& out) {
  const DesignInputs& in = state.inputs;
  const ComponentValues& v = state.values;
  out << "Phase-shift oscillator, " << plain(in.frequencyHz) << " Hz into " << plain(in.loadOhms) << " ohm, "
      << (in.polarity == 1 ? "PNP" : "NPN") << " " << in.transistorPart << "\n\n";
  out << column("Component", 16) << column("Target", 16) << "Standard\n";
  for (const TableRow& row : kTableRows) {
    out << column(row.designator, 16) << column(plain(v.*row.target) + " " + row.unit, 16)
        << plain(v.*row.standard) << " " << row.unit << "\n";
  }
  out << column("R3 = R4", 16) << column(plain(v.rPhase) + " ohm", 16) << "(computed, not standardised)\n";
  out << column("RC", 16) << column("4870 ohm", 16) << "(fixed)\n";
  out << column("RE + RES", 16) << plain(v.reTotal) << " ohm\n";
  out << column("R1 || R2", 16) << plain(v.biasParallelOhms) << " ohm\n";
  out << column("Collector load", 16) << plain(v.effectiveLoadOhms) << " ohm\n\n";
  out << "Panel\n";
  for (const PanelRow& row : panelRows(state)) {
    out << "  " << column(row.label, 6) << cp437ToUtf8(row.value) << "\n";
  }
}

nlohmann::ordered_json toJson(const DesignState& state) {
  nlohmann::ordered_json j;
  j["frequencyHz"] = shortestForm(state.inputs.frequencyHz);
  j["loadOhms"] = shortestForm(state.inputs.loadOhms);
  j["polarity"] = shortestForm(state.inputs.polarity);
  j["transistorPart"] = state.inputs.transistorPart;
  for (const NamedValue& field : kComponentFields) j[field.name] = shortestForm(state.values.*field.field);
  nlohmann::ordered_json panel = nlohmann::ordered_json::array();
  for (const PanelRow& row : panelRows(state)) {
    panel.push_back({{"label", cp437ToUtf8(row.label)}, {"value", cp437ToUtf8(row.value)}});
  }
  j["panel"] = panel;
  return j;
}

// Draws the results screen as the interactive program shows it while it
// asks "Do another Y/N ", and writes it as a PNG.
std::optional<std::string> writeResultsPicture(DesignState& state, const TableLocation& tables,
                                                const std::filesystem::path& file) {
  std::string error;
  auto font = Font8x16::load(defaultDataDirectory() / kFontFileName, &error);
  if (!font) return error;
  HeadlessDevice device;
  device.type("Y");  // answers the closing question once the picture stands
  TextConsole console(device, *font);
  DesignSession session{console, state, tables};
  try {
    drawSchematic(session);
    showResultsPanel(session);
  } catch (const ProgramExit& exit) {
    return exit.message.empty() ? std::string("the results screen could not be drawn") : exit.message;
  }
  if (!writePng(console.surface(), file, &error)) return error;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> prepareDesignInputs(const DesignRequest& request, DesignInputs& inputs) {
  if (!std::isfinite(request.frequencyHz) || std::fabs(request.frequencyHz) > 3.4e38) {
    return std::string(frequencyMessage(FrequencyVerdict::kBeyondRange));
  }
  inputs.frequencyHz = static_cast<float>(request.frequencyHz);
  FrequencyVerdict frequency = judgeFrequency(inputs.frequencyHz);
  if (frequency != FrequencyVerdict::kAccepted) return std::string(frequencyMessage(frequency));

  const double load = request.loadOhms.value_or(0.0);
  if (!std::isfinite(load) || load > 3.4e38) return std::string("The load is too large for this design.");
  inputs.loadOhms = static_cast<float>(load);
  switch (judgeLoad(inputs.frequencyHz, inputs.loadOhms)) {
    case LoadVerdict::kAccepted: break;
    case LoadVerdict::kDefaultEchoed:
    case LoadVerdict::kDefaultSilently: inputs.loadOhms = kDefaultLoadOhms; break;
    case LoadVerdict::kNegative: return std::string(loadMessage(LoadVerdict::kNegative));
    case LoadVerdict::kBelowLowMinimum: return std::string(loadMessage(LoadVerdict::kBelowLowMinimum));
    case LoadVerdict::kBelowHighMinimum: return std::string(loadMessage(LoadVerdict::kBelowHighMinimum));
  }
  inputs.polarity = request.pnp ? 1.0f : 0.0f;
  inputs.transistorPart = request.pnp ? "2N5087" : "2N5089";
  return std::nullopt;
}

void computeDesign(DesignState& state, const TableLocation& tables) {
  HeadlessDevice device;
  TextConsole console(device);
  DesignSession session{console, state, tables};
  computeComponentValues(session);
  splitEmitterResistance(session);
}

int runDesignCommand(const DesignRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err) {
  DesignState state;
  if (auto rejection = prepareDesignInputs(request, state.inputs)) {
    err << "quarlent: " << *rejection << "\n";
    return kExitUsage;
  }
  try {
    computeDesign(state, tables);
  } catch (const TableFault& fault) {
    err << "quarlent: " << fault.file().string() << ": " << fault.what() << "\n";
    return kExitTableFault;
  }
  if (request.pngFile) {
    if (auto error = writeResultsPicture(state, tables, *request.pngFile)) {
      err << "quarlent: " << request.pngFile->string() << ": " << *error << "\n";
      return 1;
    }
  }
  if (request.json) {
    out << toJson(state).dump(2) << "\n";
  } else {
    writeTable(state, out);
  }
  return out.good() ? kExitNormal : 1;
}

}  // namespace quarlent
