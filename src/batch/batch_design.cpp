#include "batch/batch_design.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "batch/batch_start.h"
#include "batch/record_json.h"
#include "batch/simulation_report.h"
#include "batch/slotted_trim.h"
#include "batch/table_range.h"
#include "batch/trim_report.h"
#include "batch/value_text.h"
#include "console/headless_device.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "design/compute_design.h"
#include "design/input_limits.h"
#include "graphics/code_page_437.h"
#include "graphics/font.h"
#include "png/png_image.h"
#include "platform/atomic_file.h"
#include "platform/interruption.h"
#include "platform/run_slots.h"
#include "present/design_record.h"
#include "present/panel_rows.h"
#include "present/results_panel.h"
#include "present/schematic.h"
#include "simulation/netlist.h"
#include "trim/circuit_check.h"
#include "trim/stock_values.h"
#include "trim/trim.h"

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

// Draws the results screen as the interactive program shows it while it
// asks "Do another Y/N ", and writes it as a PNG. Gives the reason when it
// cannot.
std::optional<std::string> writeResultsPicture(const DesignState& state, const std::filesystem::path& file,
                                                const PanelOptions& options = {}) {
  HeadlessDevice device;
  device.type("Y");  // answers the closing question once the picture stands
  TextConsole console(device, Font8x16::builtIn());
  try {
    drawSchematic(console, state);
    showResultsPanel(console, state, options);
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
  // A frequency beyond what single precision holds is beyond the range
  // like any other: one message for 1e9, 1e308 and 1e309.
  inputs.frequencyHz = toSinglePrecisionForLimits(request.frequencyHz);
  if (FrequencyVerdict verdict = judgeFrequency(inputs.frequencyHz); verdict != FrequencyVerdict::kAccepted) {
    return std::string(frequencyMessage(verdict));
  }

  // Only a load given as zero, or none, is the default; one too large to
  // hold has no limit to be beyond, and cannot be used.
  inputs.loadOhms = toSinglePrecisionForLimits(request.loadOhms.value_or(0.0));
  if (std::isinf(inputs.loadOhms) && inputs.loadOhms > 0) return std::string(kUnusableNumber);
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

namespace {

// What the design command has worked out so far, stage by stage, for its
// files and its report; and how it is to end.
struct DesignRun {
  DesignState state;
  std::vector<TargetOutsideTable> outside;
  OscillatorCircuit circuit;
  PartTolerances tolerances;
  // With the trim: the design's own check and the trimmed design.
  std::optional<CircuitCheck> designCheck;
  std::optional<TrimResult> trim;
  std::optional<SimulationResult> simulation;
  std::optional<ToleranceSummary> spread;
  bool failed = false;    // something did not run or could not be written (reported)
  bool noDesign = false;  // the trim found no design of the circuit

  bool trimmed() const { return trim && trim->verdict == TrimVerdict::kTrimmed; }
  // The files and the tolerance spread are the trimmed design's with the
  // trim, and there are none when it found no design.
  bool hasFiles() const { return !trim || trimmed(); }
  const OscillatorCircuit& filed() const { return trimmed() ? trim->circuit : circuit; }
};

// How a stage ends the command early: with this status.
using Ending = std::optional<int>;

// Compute: the design, the targets outside the tables, the parts'
// tolerances for a spread.
Ending compute(const DesignRequest& request, const TableLocation& tables, DesignRun& run, std::ostream& err) {
  const DesignStart start = startDesign(request, tables, run.state);
  if (start.rejection) {
    err << "quarlent: " << *start.rejection << "\n";
    return kExitUsage;
  }
  if (start.fault) {
    reportTableFault(*start.fault, err);
    return kExitFailure;
  }
  try {
    run.outside = targetsOutsideTables(run.state.values, readTableRanges(tables));
    if (request.toleranceRuns > 0) run.tolerances = stockTolerances(run.state, tables);
  } catch (const TableFault& fault) {
    reportTableFault(fault, err);
    return kExitFailure;
  }
  for (const TargetOutsideTable& o : run.outside) err << "quarlent: " << describeTargetOutsideTable(o) << "\n";
  run.circuit = oscillatorCircuit(run.state);
  return std::nullopt;
}

// Check and trim (with --trim): the design's own check and the trimmed
// design, whose stock tolerances the spread then takes.
Ending checkAndTrim(const DesignRequest& request, const TableLocation& tables, DesignRun& run, std::ostream& err) {
  if (!request.trim) return std::nullopt;
  const std::optional<StockValues> stock = readStockValuesOrReport(tables, err);
  if (!stock) return kExitFailure;
  const SimulationJobs jobs = simulationJobs(request.jobs);
  {
    // A terminating signal ends the simulators; the program then ends
    // by it, as the scope closes.
    InterruptionScope interruptible;
    // The design's own check beside the trim, neither waiting for the
    // other; together they run no more simulators at once than the jobs.
    RunSlots slots(jobs.jobs);
    const TrimOptions options = slottedTrimOptions(request.simulation, slots, jobs.jobs);
    std::jthread designCheck([&] { run.designCheck = checkCircuit(run.circuit, options.simulation, jobs.jobs); });
    run.trim = trimDesign(run.circuit.frequencyHz, run.circuit.loadOhms, run.circuit.pnp, *stock, options);
  }
  if (!run.designCheck->error.empty()) {
    err << "quarlent: the simulation failed: " << run.designCheck->error << "\n";
    run.failed = true;
  }
  if (run.trim->verdict == TrimVerdict::kFailed) {
    err << "quarlent: the trim failed: " << run.trim->error << "\n";
    run.failed = true;
  } else if (!run.trimmed()) {
    run.noDesign = true;
  } else {
    run.tolerances.resistor = kResistorTolerance;
    run.tolerances.c1 = stock->capacitorTolerance(run.trim->circuit.c1);
    run.tolerances.c2 = stock->capacitorTolerance(run.trim->circuit.c2);
    run.tolerances.cPhase = stock->capacitorTolerance(run.trim->circuit.c3);
  }
  return std::nullopt;
}

// Files: the results screen as a PNG and the netlist.
Ending writeFiles(const DesignRequest& request, const DesignRun& run, std::ostream& err) {
  if (run.trim && !run.trimmed() && (request.pngFile || request.netlistFile || request.toleranceRuns > 0)) {
    err << "quarlent: no trimmed design, so no picture, netlist or tolerance spread of one\n";
  }
  if (!run.hasFiles()) return std::nullopt;
  if (request.pngFile) {
    TrimmedValues values;
    PanelOptions panel;
    if (run.trimmed()) {
      values = trimmedValues(*run.trim);
      panel.trimmed = &values;
    }
    if (auto error = writeResultsPicture(run.state, *request.pngFile, panel)) {
      err << "quarlent: cannot write " << request.pngFile->string() << ": " << *error << "\n";
      return kExitFailure;
    }
  }
  if (request.netlistFile) {
    const std::string text = run.trimmed() ? writeNetlist(run.trim->circuit) : writeNetlist(run.state);
    if (auto error = writeFileAtomically(*request.netlistFile, text)) {
      err << "quarlent: cannot write " << request.netlistFile->string() << ": " << *error << "\n";
      return kExitFailure;
    }
  }
  return std::nullopt;
}

// The simulation check of the design (when the trim has not checked it)
// and the tolerance spread of the filed design.
void simulate(const DesignRequest& request, DesignRun& run, std::ostream& err) {
  if (run.designCheck) run.simulation = run.designCheck->simulation;
  const bool simulateDesign = request.simulate && !run.designCheck;
  const bool runSpread = request.toleranceRuns > 0 && run.hasFiles();
  if (simulateDesign || runSpread) {
    const SimulationJobs jobs = simulationJobs(request.jobs);
    if (runSpread && !jobs.lowered.empty()) err << "quarlent: " << jobs.lowered << "\n";
    // A terminating signal now ends the simulators and leaves no work
    // folder; the program then ends by it, as the scope closes.
    InterruptionScope interruptible;
    if (simulateDesign) run.simulation = simulateCircuit(run.circuit, request.simulation);
    if (runSpread) {
      run.spread = runToleranceAnalysis(run.filed(), run.tolerances, request.toleranceRuns, request.seed,
                                        request.simulation, jobs.jobs);
    }
  }
  if (simulateDesign && run.simulation->verdict == SimulationVerdict::kFailed) {
    err << "quarlent: the simulation failed: " << run.simulation->error << "\n";
    run.failed = true;
  }
  if (run.spread && run.spread->simulationFailures > 0) {
    for (const SimulationResult& r : run.spread->results) {
      if (r.verdict != SimulationVerdict::kFailed) continue;
      err << "quarlent: " << run.spread->simulationFailures << " of the tolerance runs failed to simulate; the first: "
          << r.error << "\n";
      break;
    }
    run.failed = true;
  }
}

// Report: the table or the JSON.
void report(const DesignRequest& request, const DesignRun& run, std::ostream& out) {
  if (!request.report) return;
  const double targetHz = run.circuit.frequencyHz;
  if (request.json) {
    nlohmann::ordered_json j = toJson(designRecord(run.state, run.outside));
    if (run.simulation) j["simulation"] = simulationJson(*run.simulation, targetHz);
    if (run.designCheck) j["check"] = checkJson(*run.designCheck, targetHz);
    if (run.trim) {
      j["trimmed"] = trimJson(*run.trim);
      if (run.spread) j["trimmed"]["tolerance"] = toleranceJson(*run.spread, run.tolerances, request.seed);
    } else if (run.spread) {
      j["tolerance"] = toleranceJson(*run.spread, run.tolerances, request.seed);
    }
    out << j.dump(2) << "\n";
    return;
  }
  writeTable(run.state, out);
  if (run.trim) {
    writeTrimReport(run.state, *run.designCheck, *run.trim, out);
  } else if (run.simulation) {
    writeSimulationReport(*run.simulation, targetHz, out);
  }
  if (run.spread) writeToleranceReport(*run.spread, run.tolerances, request.seed, out, run.trimmed());
}

}  // namespace

int runDesignCommand(const DesignRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err) {
  DesignRun run;
  if (Ending end = compute(request, tables, run, err)) return *end;
  if (Ending end = checkAndTrim(request, tables, run, err)) return *end;
  if (Ending end = writeFiles(request, run, err)) return *end;
  simulate(request, run, err);
  report(request, run, out);
  if (!out.good()) return kExitFailure;
  if (run.noDesign) return kExitNoDesign;
  return run.failed ? kExitFailure : kExitNormal;
}

}  // namespace quarlent
