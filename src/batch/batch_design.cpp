#include "batch/batch_design.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "batch/simulation_report.h"
#include "batch/table_range.h"
#include "batch/value_text.h"
#include "console/headless_device.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "design/compute_design.h"
#include "design/input_limits.h"
#include "graphics/code_page_437.h"
#include "graphics/font.h"
#include "graphics/png_image.h"
#include "platform/atomic_file.h"
#include "platform/interruption.h"
#include "present/panel_rows.h"
#include "present/results_panel.h"
#include "present/schematic.h"
#include "simulation/netlist.h"

namespace quarlent {

namespace {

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

void writeTable(const DesignState& state, std::ostream& out) {
  const DesignInputs& in = state.inputs;
  const ComponentValues& v = state.values;
  out << "Phase-shift oscillator, " << plainDigits(in.frequencyHz) << " Hz into " << plainDigits(in.loadOhms) << " ohm, "
      << (in.polarity == 1 ? "PNP" : "NPN") << " " << in.transistorPart << "\n\n";
  out << column("Component", 16) << column("Target", 16) << "Standard\n";
  for (const TableRow& row : kTableRows) {
    out << column(row.designator, 16) << column(plainDigits(v.*row.target) + " " + row.unit, 16)
        << plainDigits(v.*row.standard) << " " << row.unit << "\n";
  }
  out << column("R3 = R4", 16) << column(plainDigits(v.rPhase) + " ohm", 16) << "(computed, not standardised)\n";
  out << column("RC", 16) << column("4870 ohm", 16) << "(fixed)\n";
  out << column("RE + RES", 16) << plainDigits(v.reTotal) << " ohm\n";
  out << column("R1 || R2", 16) << plainDigits(v.biasParallelOhms) << " ohm\n";
  out << column("Collector load", 16) << plainDigits(v.effectiveLoadOhms) << " ohm\n\n";
  out << "Panel\n";
  for (const PanelRow& row : panelRows(state)) {
    out << "  " << column(row.label, 6) << cp437ToUtf8(row.value) << "\n";
  }
}

nlohmann::ordered_json toJson(const DesignState& state, const std::vector<TargetOutsideTable>& outside) {
  nlohmann::ordered_json j;
  j["frequencyHz"] = shortestDecimal(state.inputs.frequencyHz);
  j["loadOhms"] = shortestDecimal(state.inputs.loadOhms);
  j["polarity"] = shortestDecimal(state.inputs.polarity);
  j["transistorPart"] = state.inputs.transistorPart;
  for (const ComponentField& field : kComponentFields) j[field.name] = shortestDecimal(state.values.*field.field);
  nlohmann::ordered_json panel = nlohmann::ordered_json::array();
  for (const PanelRow& row : panelRows(state)) {
    panel.push_back({{"label", cp437ToUtf8(row.label)}, {"value", cp437ToUtf8(row.value)}});
  }
  j["panel"] = panel;
  nlohmann::ordered_json marks = nlohmann::ordered_json::array();
  for (const TargetOutsideTable& o : outside) {
    marks.push_back({{"component", o.component},
                     {"target", o.target},
                     {"targetValue", shortestDecimal(o.targetValue)},
                     {"standard", o.standard},
                     {"used", shortestDecimal(o.used)},
                     {"side", o.below ? "below" : "above"},
                     {"table", o.resistor ? kResistorTableName : kCapacitorTableName}});
  }
  j["targetsOutsideTable"] = marks;
  return j;
}

// Draws the results screen as the interactive program shows it while it
// asks "Do another Y/N ", and writes it as a PNG. Gives the reason when it
// cannot.
std::optional<std::string> writeResultsPicture(const DesignState& state, const std::filesystem::path& file) {
  HeadlessDevice device;
  device.type("Y");  // answers the closing question once the picture stands
  TextConsole console(device, Font8x16::builtIn());
  try {
    drawSchematic(console, state);
    showResultsPanel(console, state);
  } catch (const ProgramExit& exit) {
    return exit.message.empty() ? std::string("the results screen could not be drawn") : exit.message;
  }
  std::string error;
  const std::optional<std::string> png = encodePng(console.surface(), &error);
  if (!png) return error;
  return writeFileAtomically(file, *png);
}

}  // namespace

std::optional<std::string> prepareDesignInputs(const DesignRequest& request, DesignInputs& inputs) {
  std::optional<float> frequency = toSinglePrecision(request.frequencyHz);
  if (!frequency) return std::string(kUnusableNumber);
  inputs.frequencyHz = *frequency;
  if (FrequencyVerdict verdict = judgeFrequency(inputs.frequencyHz); verdict != FrequencyVerdict::kAccepted) {
    return std::string(frequencyMessage(verdict));
  }

  std::optional<float> load = toSinglePrecision(request.loadOhms.value_or(0.0));
  if (!load) return std::string(kUnusableNumber);
  inputs.loadOhms = *load;
  switch (LoadVerdict verdict = judgeLoad(inputs.frequencyHz, inputs.loadOhms)) {
    case LoadVerdict::kAccepted: break;
    case LoadVerdict::kDefaultEchoed:
    case LoadVerdict::kDefaultSilently: inputs.loadOhms = kDefaultLoadOhms; break;
    default: return std::string(loadMessage(verdict));
  }
  inputs.polarity = request.pnp ? 1.0f : 0.0f;
  inputs.transistorPart = request.pnp ? "2N5087" : "2N5089";
  return std::nullopt;
}

int runDesignCommand(const DesignRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err) {
  DesignState state;
  if (auto rejection = prepareDesignInputs(request, state.inputs)) {
    err << "quarlent: " << *rejection << "\n";
    return kExitUsage;
  }
  if (request.toleranceRuns < 0) {
    err << "quarlent: the number of tolerance runs cannot be negative\n";
    return kExitUsage;
  }
  PartTolerances tolerances;
  std::vector<TargetOutsideTable> outside;
  try {
    computeDesign(state, tables);
    outside = targetsOutsideTables(state.values, readTableRanges(tables));
    if (request.toleranceRuns > 0) tolerances = stockTolerances(state, tables);
  } catch (const TableFault& fault) {
    err << "quarlent: " << fault.file().string() << ": " << fault.what() << "\n";
    return kExitTableFault;
  }
  for (const TargetOutsideTable& o : outside) err << "quarlent: " << describeTargetOutsideTable(o) << "\n";
  int status = kExitNormal;
  if (request.pngFile) {
    if (auto error = writeResultsPicture(state, *request.pngFile)) {
      err << "quarlent: cannot write " << request.pngFile->string() << ": " << *error << "\n";
      return 1;
    }
  }
  if (request.netlistFile) {
    if (auto error = writeFileAtomically(*request.netlistFile, writeNetlist(state))) {
      err << "quarlent: cannot write " << request.netlistFile->string() << ": " << *error << "\n";
      return 1;
    }
  }

  const OscillatorCircuit circuit = oscillatorCircuit(state);
  std::optional<SimulationResult> simulation;
  std::optional<ToleranceSummary> spread;
  if (request.simulate || request.toleranceRuns > 0) {
    const SimulationJobs jobs = simulationJobs(request.jobs);
    if (request.toleranceRuns > 0 && !jobs.lowered.empty()) err << "quarlent: " << jobs.lowered << "\n";
    // A terminating signal now ends the simulators and leaves no work
    // folder; the program then ends by it, as the scope closes.
    InterruptionScope interruptible;
    if (request.simulate) simulation = simulateCircuit(circuit, request.simulation);
    if (request.toleranceRuns > 0) {
      spread = runToleranceAnalysis(circuit, tolerances, request.toleranceRuns, request.seed, request.simulation,
                                    jobs.jobs);
    }
  }
  if (simulation && simulation->verdict == SimulationVerdict::kFailed) {
    err << "quarlent: the simulation failed: " << simulation->error << "\n";
    status = 1;
  }
  if (spread) {
    if (spread->simulationFailures > 0) {
      for (const SimulationResult& run : spread->results) {
        if (run.verdict != SimulationVerdict::kFailed) continue;
        err << "quarlent: " << spread->simulationFailures << " of the tolerance runs failed to simulate; the first: "
            << run.error << "\n";
        break;
      }
      status = 1;
    }
  }

  if (request.report && request.json) {
    nlohmann::ordered_json j = toJson(state, outside);
    if (simulation) j["simulation"] = simulationJson(*simulation, circuit.frequencyHz);
    if (spread) j["tolerance"] = toleranceJson(*spread, tolerances, request.seed);
    out << j.dump(2) << "\n";
  } else if (request.report) {
    writeTable(state, out);
    if (simulation) writeSimulationReport(*simulation, circuit.frequencyHz, out);
    if (spread) writeToleranceReport(*spread, tolerances, request.seed, out);
  }
  return out.good() ? status : 1;
}

}  // namespace quarlent
