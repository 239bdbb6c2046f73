#include "batch/sweep_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <sstream>

#include "batch/batch_design.h"
#include "batch/batch_start.h"
#include "batch/run_texts.h"
#include "batch/simulation_report.h"
#include "batch/slotted_trim.h"
#include "batch/sweep_plot.h"
#include "batch/table_range.h"
#include "batch/value_text.h"
#include "console/program_exit.h"
#include "design/compute_design.h"
#include "platform/atomic_file.h"
#include "platform/interruption.h"
#include "platform/parallel_for.h"
#include "platform/run_slots.h"
#include "simulation/netlist.h"
#include "simulation/tolerance_analysis.h"
#include "simulation/transistor_models.h"
#include "trim/stock_values.h"

namespace quarlent {

namespace {

struct PartColumn {
  const char* name;
  float ComponentValues::*field;
};

constexpr PartColumn kPartColumns[] = {
    {"rPhase", &ComponentValues::rPhase}, {"cPhase", &ComponentValues::cPhase}, {"r1", &ComponentValues::r1},
    {"r2", &ComponentValues::r2},         {"c1", &ComponentValues::c1},         {"c2", &ComponentValues::c2},
    {"res", &ComponentValues::res},       {"re", &ComponentValues::re},
};

// What the design's relation f = 0.065 / (R x C) gives with the standard
// phase capacitor.
double networkFrequency(const DesignState& state) {
  return 0.065 / (static_cast<double>(state.values.rPhase) * state.values.cPhase);
}

std::string errorText(double fraction, int decimals) {
  char text[24];
  std::snprintf(text, sizeof text, "%+.*f %%", decimals, fraction * 100);
  return text;
}

// A row of the readable table with the trimmed design beside the design.
void writeTrimmedRow(const SweepPoint& p, std::ostream& out) {
  const ComponentValues& v = p.state.values;
  const double target = shortestDecimal(p.state.inputs.frequencyHz);
  out << column(plainDigits(p.state.inputs.frequencyHz), 12) << column(plainDigits(v.cPhase), 10)
      << column(plainDigits(v.res), 10) << column(plainDigits(v.re), 9);
  auto measured = [&](const SimulationResult& r, std::size_t width, int decimals) {
    const bool ok = r.oscillates() && r.frequencyHz;
    out << column(ok ? measuredText(*r.frequencyHz) : "-", 14)
        << column(ok ? errorText(*r.frequencyHz / target - 1, decimals) : "-", 9)
        << column(ok ? measuredText(r.amplitudeVrms.value_or(0), 3) : "-", width);
  };
  if (p.simulation) {
    measured(*p.simulation, 9, 1);
  } else {
    out << column("-", 14) << column("-", 9) << column("-", 9);
  }
  if (p.trim && p.trim->verdict == TrimVerdict::kTrimmed) {
    const SimulationResult& r = p.trim->check.simulation;
    measured(r, 8, 2);
    out << column(r.distortion ? measuredText(*r.distortion * 100, 2) + " %" : "-", 8) << "trimmed, "
        << transistorModel(p.trim->circuit).part;
  } else {
    out << column("-", 14) << column("-", 9) << column("-", 8) << column("-", 8)
        << (p.trim ? trimVerdictName(p.trim->verdict) : "-");
  }
  out << "\n";
}

void writeReadableTable(const std::vector<SweepPoint>& points, bool simulated, bool trimmed, std::ostream& out) {
  out << column("Target Hz", 12) << column("C3-C5 F", 10) << column("RES ohm", 10) << column("RE ohm", 9);
  if (trimmed) {
    out << column("Simulated Hz", 14) << column("Error", 9) << column("V rms", 9) << column("Trimmed Hz", 14)
        << column("Error", 9) << column("V rms", 8) << column("THD", 8) << "Trim\n";
    for (const SweepPoint& p : points) writeTrimmedRow(p, out);
    return;
  }
  if (simulated) out << column("Simulated Hz", 14) << column("Error", 9) << column("V rms", 9) << "Result";
  out << "\n";
  for (const SweepPoint& p : points) {
    const ComponentValues& v = p.state.values;
    out << column(plainDigits(p.state.inputs.frequencyHz), 12) << column(plainDigits(v.cPhase), 10)
        << column(plainDigits(v.res), 10) << column(plainDigits(v.re), 9);
    if (p.simulation) {
      const SimulationResult& r = *p.simulation;
      const bool measured = r.oscillates() && r.frequencyHz;
      const double target = shortestDecimal(p.state.inputs.frequencyHz);
      char error[24];
      std::snprintf(error, sizeof error, "%+.1f %%", measured ? (*r.frequencyHz / target - 1) * 100 : 0.0);
      out << column(measured ? measuredText(*r.frequencyHz) : "-", 14) << column(measured ? error : "-", 9)
          << column(r.oscillates() ? measuredText(r.amplitudeVrms.value_or(0), 4) : "-", 9) << simulationSummary(r);
    }
    out << "\n";
  }
}

// The design of one frequency of the sweep.
DesignStart designPoint(const SweepRequest& request, double hz, const TableLocation& tables, DesignState& state) {
  DesignRequest design;
  design.frequencyHz = hz;
  design.loadOhms = request.loadOhms;
  design.pnp = request.pnp;
  return startDesign(design, tables, state);
}

// The trimmed design's columns of one CSV line, each starting with its comma.
void appendTrimmedCsv(const SweepPoint& p, std::pmr::string& out) {
  if (!p.trim) {
    out.append(20, ',');
    return;
  }
  const TrimResult& t = *p.trim;
  out += ',';
  out += trimVerdictName(t.verdict);
  if (t.verdict != TrimVerdict::kTrimmed) {
    out.append(19, ',');
    return;
  }
  auto field = [&out](std::string_view text) {
    out += ',';
    out += text;
  };
  const OscillatorCircuit& c = t.circuit;
  for (double value : {c.rc, c.r1, c.r2, c.r3, c.r4, c.res, c.re, c.c1, c.c2, c.c3}) field(measuredText(value, 9));
  field(t.check.loop ? measuredText(t.check.loop->gain, 6) : "");
  const SimulationResult& r = t.check.simulation;
  const bool measured = r.oscillates() && r.frequencyHz;
  field(measured ? measuredText(*r.frequencyHz, 9) : "");
  field(measured ? measuredText(*r.frequencyHz / c.frequencyHz - 1, 6) : "");
  field(r.amplitudeVrms ? measuredText(*r.amplitudeVrms, 6) : "");
  field(r.distortion ? measuredText(*r.distortion, 6) : "");
  field(transistorModel(c).part);
  // Over every corner of the board: the error furthest from the target and
  // the output's range.
  const auto spread = cornerSpread(t.check.corners, c.frequencyHz);
  field(spread ? measuredText(spread->worstError, 6) : "");
  field(spread ? measuredText(spread->lowestVrms, 6) : "");
  field(spread ? measuredText(spread->highestVrms, 6) : "");
}

NetworkSample networkSample(const DesignState& state) {
  return {shortestDecimal(state.inputs.frequencyHz), networkFrequency(state), state.values.cPhase};
}

// The network's relation over the swept range: at every point, and
// between them at this many designs a decade, so that the plot shows where
// the phase capacitor steps (to within a fraction of a pixel).
constexpr double kNetworkSamplesPerDecade = 128;

std::vector<NetworkSample> networkSamples(const SweepRequest& request, const std::vector<SweepPoint>& points,
                                          const TableLocation& tables) {
  std::vector<NetworkSample> samples;
  double low = points.front().state.inputs.frequencyHz, high = low;
  for (const SweepPoint& p : points) {
    samples.push_back(networkSample(p.state));
    low = std::min(low, static_cast<double>(p.state.inputs.frequencyHz));
    high = std::max(high, static_cast<double>(p.state.inputs.frequencyHz));
  }
  const std::size_t between =
      static_cast<std::size_t>(std::ceil(std::log10(high / low) * kNetworkSamplesPerDecade));
  std::vector<std::optional<NetworkSample>> extra(between > 1 ? between - 1 : 0);
  parallelFor(extra.size(), request.designThreads, [&](std::size_t i) {
    DesignState state;
    const double hz = low * std::pow(high / low, static_cast<double>(i + 1) / static_cast<double>(between));
    // The points themselves were designed with these tables; a sample
    // between them that fails is left out.
    if (designPoint(request, hz, tables, state).started()) extra[i] = networkSample(state);
  });
  for (const auto& sample : extra) {
    if (sample) samples.push_back(*sample);
  }
  return samples;
}

std::string plotTitle(const SweepRequest& request, const std::vector<SweepPoint>& points) {
  const DesignInputs& in = points.front().state.inputs;
  return "Sweep " + hertzText(request.fromHz) + " to " + hertzText(request.toHz) + ", " +
         std::to_string(points.size()) + " points, " + (in.polarity == 1 ? "PNP 2N5087" : "NPN 2N5089") +
         " into " + plainDigits(in.loadOhms) + " ohm";
}

}  // namespace

namespace {

bool sweepable(double fromHz, double toHz, int points) {
  return points >= 1 && fromHz > 0 && toHz > 0 && std::isfinite(fromHz) && std::isfinite(toHz);
}

// Point i of a sweep that is sweepable(): what the workers design, each
// point's frequency worked out where it is designed.
double sweepFrequency(double fromHz, double toHz, int points, std::size_t i) {
  if (i == 0) return fromHz;
  if (i + 1 == static_cast<std::size_t>(points)) return toHz;
  return fromHz * std::exp(std::log(toHz / fromHz) * static_cast<double>(i) / (points - 1));
}

}  // namespace

std::vector<double> sweepFrequencies(double fromHz, double toHz, int points) {
  std::vector<double> result;
  if (!sweepable(fromHz, toHz, points)) return result;
  for (int i = 0; i < points; ++i) {
    result.push_back(sweepFrequency(fromHz, toHz, points, static_cast<std::size_t>(i)));
  }
  return result;
}

namespace {

// One point's line of the CSV, its newline included, appended to `out`.
void appendCsvLine(const SweepPoint& p, bool simulated, bool trimmed, std::pmr::string& out) {
  const DesignInputs& in = p.state.inputs;
  appendPlainDigits(out, in.frequencyHz);
  out += ',';
  appendPlainDigits(out, in.loadOhms);
  out += in.polarity == 1 ? ",PNP," : ",NPN,";
  out += in.transistorPart;
  for (const PartColumn& c : kPartColumns) {
    out += ',';
    appendPlainDigits(out, p.state.values.*c.field);
  }
  if (simulated) {
    out += ',';
    if (p.simulation) {
      const SimulationResult& r = *p.simulation;
      const double target = shortestDecimal(in.frequencyHz);
      // A frequency only where the circuit oscillates: the last cycles of
      // a run that dies away are no frequency of the design.
      const bool measured = r.oscillates() && r.frequencyHz;
      out += verdictName(r.verdict);
      out += r.oscillates() ? ",true," : ",false,";
      if (measured) out += measuredText(*r.frequencyHz, 9);
      out += ',';
      if (measured) out += measuredText(*r.frequencyHz / target - 1, 6);
      out += ',';
      if (r.amplitudeVrms) out += measuredText(*r.amplitudeVrms, 6);
    } else {
      out += ",,,,";
    }
  }
  if (trimmed) appendTrimmedCsv(p, out);
  out += '\n';
}

// The room a line is given up front: one of the inputs and the parts is
// under a hundred characters.
std::size_t csvLineRoom(bool simulated, bool trimmed) { return trimmed ? 320 : simulated ? 160 : 100; }

// Below this many lines the CSV is written by one thread: starting the
// others would take longer.
constexpr std::size_t kLinesForThreads = 512;

void writeCsvHeading(bool simulated, bool trimmed, std::ostream& out) {
  out << "frequencyHz,loadOhms,polarity,transistorPart";
  for (const PartColumn& c : kPartColumns) out << "," << c.name;
  if (simulated) out << ",verdict,oscillates,simulatedFrequencyHz,frequencyError,amplitudeVrms";
  if (trimmed) {
    out << ",trimVerdict,trimRc,trimR1,trimR2,trimR3,trimR4,trimRes,trimRe,trimC1,trimC2,trimCPhase,"
           "trimStartMargin,trimSimulatedFrequencyHz,trimFrequencyError,trimAmplitudeVrms,trimDistortion,"
           "trimTransistorPart,trimWorstFrequencyError,trimLowestAmplitudeVrms,trimHighestAmplitudeVrms";
  }
  out << "\n";
}

}  // namespace

void writeSweepCsv(const std::vector<SweepPoint>& points, bool simulated, std::ostream& out, bool trimmed,
                   unsigned threads) {
  writeCsvHeading(simulated, trimmed, out);
  // The lines are made side by side, a run of neighbouring points into
  // one text each, and written in order.
  const std::size_t count = points.size();
  const std::size_t runs = count < kLinesForThreads ? 1 : std::min<std::size_t>(count, kLinesForThreads / 8);
  RunTexts texts(count, runs, csvLineRoom(simulated, trimmed));
  parallelFor(runs, runs == 1 ? 1 : threads, [&](std::size_t r) {
    std::pmr::string text = texts.start(r);
    for (std::size_t i = texts.first(r); i < texts.end(r); ++i) appendCsvLine(points[i], simulated, trimmed, text);
    texts.keep(r, std::move(text));
  });
  texts.write(out);
}

namespace {

// What the sweep command has worked out so far, stage by stage, for its
// files and its report; and how it is to end.
struct SweepRun {
  TableLocation tables;
  // Every point, where the simulation or the readable table needs them
  // after the designs.
  std::vector<SweepPoint> points;
  // Otherwise the CSV's lines, run by run in sweep order, made as each
  // run's points were designed.
  std::optional<RunTexts> csvLines;
  bool simulated = false;  // the points have their simulation (--simulate or --trim)
  bool failed = false;     // a simulation or a trim that did not run, or a file (reported)
};

using Ending = std::optional<int>;

// The designs are worked in runs of neighbouring points, a run at a time
// on one thread: enough runs that the threads end close together.
constexpr std::size_t kDesignRuns = 256;

// Compute: the request checked, every point designed (side by side; what
// went wrong is told for the first point in sweep order, as a
// point-by-point run would), the targets outside the tables told.
Ending compute(const SweepRequest& request, SweepRun& run, std::ostream& err) {
  // An end too large for any number has no points between it and the
  // other; it is refused as a point there would be.
  for (const double end : {request.fromHz, request.toHz}) {
    if (!std::isinf(end) || end < 0) continue;
    DesignRequest design;
    design.frequencyHz = end;
    DesignInputs inputs;
    if (auto rejection = prepareDesignInputs(design, inputs)) {
      err << "quarlent: at " << measuredText(end, 9) << " Hz: " << *rejection << "\n";
      return kExitUsage;
    }
  }
  if (!sweepable(request.fromHz, request.toHz, request.points)) {
    err << "quarlent: a sweep needs --from and --to above zero and at least one point\n";
    return kExitUsage;
  }
  if (request.pngFile && !request.simulate && !request.trim) {
    err << "quarlent: --png plots the simulation; it needs --simulate\n";
    return kExitUsage;
  }
  run.simulated = request.simulate || request.trim;
  const bool keepPoints = run.simulated || (request.csvFile && request.report);
  const bool csvLines = !keepPoints && (request.csvFile || request.report);
  // Each point is checked against the tables' ranges where it is
  // designed. A fault of the ranges is told only once every point has
  // started, as it was met after them.
  std::optional<TableRanges> ranges;
  std::optional<TableFault> rangesFault;
  try {
    ranges = readTableRanges(run.tables);
  } catch (const TableFault& fault) {
    rangesFault = fault;
  }
  const auto count = static_cast<std::size_t>(request.points);
  if (keepPoints) run.points.resize(count);
  const std::size_t runs = std::min(count, kDesignRuns);
  if (csvLines) run.csvLines.emplace(count, runs, csvLineRoom(false, false));
  std::vector<std::string> told(runs);
  // Only the first point in sweep order that did not start is kept: the
  // points that did need nothing more than their designs, and a run goes
  // no further than its first.
  std::mutex stopLock;
  std::size_t stopAt = count;
  DesignStart stop;
  parallelFor(runs, request.designThreads, [&](std::size_t r) {
    std::pmr::string lines = csvLines ? run.csvLines->start(r) : std::pmr::string();
    for (std::size_t i = runStart(count, runs, r), end = runStart(count, runs, r + 1); i < end; ++i) {
      SweepPoint designed;
      SweepPoint& p = keepPoints ? run.points[i] : designed;
      const double hz = sweepFrequency(request.fromHz, request.toHz, request.points, i);
      DesignStart start = designPoint(request, hz, run.tables, p.state);
      if (!start.started()) {
        const std::lock_guard<std::mutex> hold(stopLock);
        if (i < stopAt) {
          stopAt = i;
          stop = std::move(start);
        }
        return;
      }
      if (ranges) {
        for (const TargetOutsideTable& o : targetsOutsideTables(p.state.values, *ranges)) {
          told[r] += "quarlent: at " + plainDigits(p.state.inputs.frequencyHz) + " Hz " +
                     describeTargetOutsideTable(o) + "\n";
        }
      }
      if (csvLines) appendCsvLine(p, false, false, lines);
    }
    if (csvLines) run.csvLines->keep(r, std::move(lines));
  });
  if (stop.rejection) {
    err << "quarlent: at " << measuredText(sweepFrequency(request.fromHz, request.toHz, request.points, stopAt), 9)
        << " Hz: " << *stop.rejection << "\n";
    return kExitUsage;
  }
  if (stop.fault) {
    reportTableFault(*stop.fault, err);
    return kExitFailure;
  }
  if (rangesFault) {
    reportTableFault(*rangesFault, err);
    return kExitFailure;
  }
  for (const std::string& text : told) err << text;
  return std::nullopt;
}

// Check and trim: the simulation of every point and, with --trim, its
// trimmed design.
Ending checkAndTrim(const SweepRequest& request, SweepRun& run, std::ostream& err) {
  if (!run.simulated) return std::nullopt;
  std::optional<StockValues> stock;
  if (request.trim) {
    stock = readStockValuesOrReport(run.tables, err);
    if (!stock) return kExitFailure;
  }
  const SimulationJobs jobs = simulationJobs(request.jobs);
  if (!jobs.lowered.empty()) err << "quarlent: " << jobs.lowered << "\n";
  {
    // A terminating signal now ends the simulators and leaves no work
    // folder; the program then ends by it, here.
    InterruptionScope interruptible;
    // The points side by side, a trim each on one thread of its own; as
    // many simulators at once as the jobs, and twice as many threads, so
    // that the next simulator starts as one ends while its data is read
    // and judged.
    RunSlots slots(jobs.jobs);
    const TrimOptions options = slottedTrimOptions(request.simulation, slots, 1);
    parallelFor(run.points.size(), threadsBesideSlots(slots), [&](std::size_t i) {
      SweepPoint& p = run.points[i];
      const OscillatorCircuit circuit = oscillatorCircuit(p.state);
      p.simulation = simulateCircuit(circuit, options.simulation);
      if (stock) {
        p.trim = std::make_shared<const TrimResult>(
            trimDesign(circuit.frequencyHz, circuit.loadOhms, circuit.pnp, *stock, options));
      }
    });
  }
  for (const SweepPoint& p : run.points) {
    if (p.simulation->verdict == SimulationVerdict::kFailed) {
      err << "quarlent: at " << plainDigits(p.state.inputs.frequencyHz) << " Hz the simulation failed: "
          << p.simulation->error << "\n";
      run.failed = true;
    }
    if (p.trim && p.trim->verdict == TrimVerdict::kFailed) {
      err << "quarlent: at " << plainDigits(p.state.inputs.frequencyHz) << " Hz the trim failed: " << p.trim->error
          << "\n";
      run.failed = true;
    }
  }
  return std::nullopt;
}

// The plot's point of a sweep point: what its simulation and its trim
// measured.
SweepPlotPoint plotPoint(const SweepPoint& p) {
  SweepPlotPoint q;
  q.targetHz = shortestDecimal(p.state.inputs.frequencyHz);
  q.simulated = p.simulation && p.simulation->verdict != SimulationVerdict::kFailed;
  q.oscillates = p.simulation && p.simulation->oscillates();
  if (q.oscillates) {
    q.simulatedHz = p.simulation->frequencyHz;
    q.amplitudeVrms = p.simulation->amplitudeVrms;
  }
  if (p.trim && p.trim->verdict != TrimVerdict::kFailed) {
    q.trimmed = true;
    const SimulationResult& r = p.trim->check.simulation;
    q.trimOscillates = p.trim->verdict == TrimVerdict::kTrimmed && r.oscillates();
    if (q.trimOscillates) {
      q.trimmedHz = r.frequencyHz;
      q.trimmedAmplitudeVrms = r.amplitudeVrms;
      q.trimPart = transistorModel(p.trim->circuit).part;
    }
  }
  return q;
}

// The CSV, from the lines made beside the designs or from the points.
void writeCsv(const SweepRequest& request, const SweepRun& run, std::ostream& out) {
  if (run.csvLines) {
    writeCsvHeading(run.simulated, request.trim, out);
    run.csvLines->write(out);
  } else {
    writeSweepCsv(run.points, run.simulated, out, request.trim, request.designThreads);
  }
}

// Files: the CSV (when it goes to a file); a file that cannot be written
// ends the command.
Ending writeCsvFile(const SweepRequest& request, const SweepRun& run, std::ostream& err) {
  if (!request.csvFile) return std::nullopt;
  std::ostringstream csv;
  writeCsv(request, run, csv);
  if (auto reason = writeFileAtomically(*request.csvFile, csv.view())) {
    err << "quarlent: cannot write " << request.csvFile->string() << ": " << *reason << "\n";
    return kExitFailure;
  }
  return std::nullopt;
}

// Report: the readable table beside a CSV file, or the CSV itself.
void report(const SweepRequest& request, const SweepRun& run, std::ostream& out) {
  if (!request.report) return;
  if (request.csvFile) {
    writeReadableTable(run.points, run.simulated, request.trim, out);
  } else {
    writeCsv(request, run, out);
  }
}

// The plot of what the simulation measured, after the report.
Ending writePlotFile(const SweepRequest& request, const SweepRun& run, std::ostream& err) {
  if (!request.pngFile) return std::nullopt;
  std::vector<SweepPlotPoint> plot;
  for (const SweepPoint& p : run.points) plot.push_back(plotPoint(p));
  std::string error;
  if (!writeSweepPlot(plot, networkSamples(request, run.points, run.tables), plotTitle(request, run.points),
                      *request.pngFile, &error)) {
    err << "quarlent: cannot write " << request.pngFile->string() << ": " << error << "\n";
    return kExitFailure;
  }
  return std::nullopt;
}

}  // namespace

int runSweepCommand(const SweepRequest& request, const TableLocation& tableFiles, std::ostream& out,
                    std::ostream& err) {
  SweepRun run;
  // Every point, the ranges, the stock values and the plot's samples use
  // the tables as each file's one read gave them.
  run.tables = tableFiles.heldInMemory();
  if (Ending end = compute(request, run, err)) return *end;
  if (Ending end = checkAndTrim(request, run, err)) return *end;
  if (Ending end = writeCsvFile(request, run, err)) return *end;
  report(request, run, out);
  if (Ending end = writePlotFile(request, run, err)) return *end;
  if (!out.good()) return kExitFailure;
  return run.failed ? kExitFailure : kExitNormal;
}

}  // namespace quarlent
