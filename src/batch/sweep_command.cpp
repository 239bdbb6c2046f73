#include "batch/sweep_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "batch/batch_design.h"
#include "batch/simulation_report.h"
#include "batch/sweep_plot.h"
#include "batch/table_range.h"
#include "batch/value_text.h"
#include "console/program_exit.h"
#include "design/compute_design.h"
#include "platform/atomic_file.h"
#include "platform/interruption.h"
#include "platform/parallel_for.h"
#include "simulation/netlist.h"
#include "simulation/tolerance_analysis.h"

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

void writeReadableTable(const std::vector<SweepPoint>& points, bool simulated, std::ostream& out) {
  out << column("Target Hz", 12) << column("C3-C5 F", 10) << column("RES ohm", 10) << column("RE ohm", 9);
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

// The design of one frequency of the sweep; a rejection or nothing.
std::optional<std::string> designPoint(const SweepRequest& request, double hz, const TableLocation& tables,
                                      DesignState& state) {
  DesignRequest design;
  design.frequencyHz = hz;
  design.loadOhms = request.loadOhms;
  design.pnp = request.pnp;
  if (auto rejection = prepareDesignInputs(design, state.inputs)) return rejection;
  computeDesign(state, tables);
  return std::nullopt;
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
    try {
      const double hz = low * std::pow(high / low, static_cast<double>(i + 1) / static_cast<double>(between));
      if (!designPoint(request, hz, tables, state)) extra[i] = networkSample(state);
    } catch (const TableFault&) {
      // The points themselves were designed with these tables; a sample
      // between them that fails is left out.
    }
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

std::vector<double> sweepFrequencies(double fromHz, double toHz, int points) {
  std::vector<double> result;
  if (points < 1 || !(fromHz > 0) || !(toHz > 0) || !std::isfinite(fromHz) || !std::isfinite(toHz)) return result;
  if (points == 1) return {fromHz};
  const double ratio = std::log(toHz / fromHz);
  for (int i = 0; i < points; ++i) result.push_back(fromHz * std::exp(ratio * i / (points - 1)));
  result.front() = fromHz;
  result.back() = toHz;
  return result;
}

void writeSweepCsv(const std::vector<SweepPoint>& points, bool simulated, std::ostream& out) {
  out << "frequencyHz,loadOhms,polarity,transistorPart";
  for (const PartColumn& c : kPartColumns) out << "," << c.name;
  if (simulated) out << ",verdict,oscillates,simulatedFrequencyHz,frequencyError,amplitudeVrms";
  out << "\n";
  for (const SweepPoint& p : points) {
    const DesignInputs& in = p.state.inputs;
    out << plainDigits(in.frequencyHz) << "," << plainDigits(in.loadOhms) << "," << (in.polarity == 1 ? "PNP" : "NPN")
        << "," << in.transistorPart;
    for (const PartColumn& c : kPartColumns) out << "," << plainDigits(p.state.values.*c.field);
    if (simulated) {
      out << ",";
      if (p.simulation) {
        const SimulationResult& r = *p.simulation;
        const double target = shortestDecimal(in.frequencyHz);
        // A frequency only where the circuit oscillates: the last cycles of
        // a run that dies away are no frequency of the design.
        const bool measured = r.oscillates() && r.frequencyHz;
        out << verdictName(r.verdict) << "," << (r.oscillates() ? "true" : "false") << ",";
        if (measured) out << measuredText(*r.frequencyHz, 9);
        out << ",";
        if (measured) out << measuredText(*r.frequencyHz / target - 1, 6);
        out << ",";
        if (r.amplitudeVrms) out << measuredText(*r.amplitudeVrms, 6);
      } else {
        out << ",,,,";
      }
    }
    out << "\n";
  }
}

int runSweepCommand(const SweepRequest& request, const TableLocation& tables, std::ostream& out, std::ostream& err) {
  const std::vector<double> frequencies = sweepFrequencies(request.fromHz, request.toHz, request.points);
  if (frequencies.empty()) {
    err << "quarlent: a sweep needs --from and --to above zero and at least one point\n";
    return kExitUsage;
  }
  if (request.pngFile && !request.simulate) {
    err << "quarlent: --png plots the simulation; it needs --simulate\n";
    return kExitUsage;
  }
  // The points are designed side by side; what went wrong is told for the
  // first point in sweep order, as a point-by-point run would.
  struct Refusal {
    std::optional<std::string> rejection;
    std::optional<TableFault> fault;
  };
  std::vector<SweepPoint> points(frequencies.size());
  std::vector<Refusal> refusals(frequencies.size());
  parallelFor(points.size(), request.designThreads, [&](std::size_t i) {
    try {
      refusals[i].rejection = designPoint(request, frequencies[i], tables, points[i].state);
    } catch (const TableFault& fault) {
      refusals[i].fault = fault;
    }
  });
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (refusals[i].rejection) {
      err << "quarlent: at " << measuredText(frequencies[i], 9) << " Hz: " << *refusals[i].rejection << "\n";
      return kExitUsage;
    }
    if (const auto& fault = refusals[i].fault) {
      err << "quarlent: " << fault->file().string() << ": " << fault->what() << "\n";
      return kExitTableFault;
    }
  }
  try {
    const TableRanges ranges = readTableRanges(tables);
    for (const SweepPoint& p : points) {
      for (const TargetOutsideTable& o : targetsOutsideTables(p.state.values, ranges)) {
        err << "quarlent: at " << plainDigits(p.state.inputs.frequencyHz) << " Hz " << describeTargetOutsideTable(o)
            << "\n";
      }
    }
  } catch (const TableFault& fault) {
    err << "quarlent: " << fault.file().string() << ": " << fault.what() << "\n";
    return kExitTableFault;
  }

  int status = kExitNormal;
  if (request.simulate) {
    const SimulationJobs jobs = simulationJobs(request.jobs);
    if (!jobs.lowered.empty()) err << "quarlent: " << jobs.lowered << "\n";
    {
      // A terminating signal now ends the simulators and leaves no work
      // folder; the program then ends by it, here.
      InterruptionScope interruptible;
      parallelFor(points.size(), jobs.jobs, [&](std::size_t i) {
        points[i].simulation = simulateCircuit(oscillatorCircuit(points[i].state), request.simulation);
      });
    }
    for (const SweepPoint& p : points) {
      if (p.simulation->verdict != SimulationVerdict::kFailed) continue;
      err << "quarlent: at " << plainDigits(p.state.inputs.frequencyHz) << " Hz the simulation failed: "
          << p.simulation->error << "\n";
      status = 1;
    }
  }

  if (request.csvFile) {
    std::ostringstream csv;
    writeSweepCsv(points, request.simulate, csv);
    if (auto reason = writeFileAtomically(*request.csvFile, csv.view())) {
      err << "quarlent: cannot write " << request.csvFile->string() << ": " << *reason << "\n";
      return 1;
    }
    if (request.report) writeReadableTable(points, request.simulate, out);
  } else if (request.report) {
    writeSweepCsv(points, request.simulate, out);
  }

  if (request.pngFile) {
    std::vector<SweepPlotPoint> plot;
    for (const SweepPoint& p : points) {
      SweepPlotPoint q;
      q.targetHz = shortestDecimal(p.state.inputs.frequencyHz);
      q.simulated = p.simulation && p.simulation->verdict != SimulationVerdict::kFailed;
      q.oscillates = p.simulation && p.simulation->oscillates();
      if (q.oscillates) {
        q.simulatedHz = p.simulation->frequencyHz;
        q.amplitudeVrms = p.simulation->amplitudeVrms;
      }
      plot.push_back(q);
    }
    std::string error;
    if (!writeSweepPlot(plot, networkSamples(request, points, tables), plotTitle(request, points), *request.pngFile,
                       &error)) {
      err << "quarlent: cannot write " << request.pngFile->string() << ": " << error << "\n";
      return 1;
    }
  }
  return out.good() ? status : 1;
}

}  // namespace quarlent
