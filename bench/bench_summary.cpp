#include "bench_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace quarlent::bench {

// ============================================================================
// Collecting the runs
// ============================================================================

namespace {

std::string nameOf(const benchmark::BenchmarkReporter::Run& run) {
  const auto& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

}  // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    const std::string name = nameOf(run);
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") runs_[name] = run;
    } else if (!runs_.contains(name) || runs_[name].run_type != Run::RT_Aggregate) {
      runs_[name] = run;
    }
  }
}

std::optional<double> Results::seconds(const std::string& name) const {
  const auto found = runs.find(name);
  if (found == runs.end() || found->second.error_occurred) return std::nullopt;
  const auto& run = found->second;
  return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

std::optional<double> Results::counter(const std::string& name, const std::string& counter) const {
  const auto found = runs.find(name);
  if (found == runs.end() || found->second.error_occurred) return std::nullopt;
  const auto value = found->second.counters.find(counter);
  if (value == found->second.counters.end()) return std::nullopt;
  return value->second.value;
}

// ============================================================================
// The figures
// ============================================================================

namespace {

std::string printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string duration(double seconds) {
  if (seconds < 1e-6) return printed("%.1f ns", seconds * 1e9);
  if (seconds < 1e-3) return printed("%.2f us", seconds * 1e6);
  if (seconds < 1) return printed("%.2f ms", seconds * 1e3);
  return printed("%.2f s", seconds);
}

std::string bytes(double count) { return printed("%.0f B", count); }

std::string times(double ratio) { return printed("%.2fx", ratio); }

// A figure that is a time, against a peer that is a time; met when the
// ratio is at most `limit`.
SummaryRow timeRatio(const Results& r, std::string figure, const std::string& figureRun, std::string peer,
                     const std::string& peerRun, double limit, std::string goal) {
  SummaryRow row{std::move(figure), "-", std::move(peer), "-", "-", std::move(goal), Verdict::kMissing};
  row.leftOut = !r.ran(figureRun) || !r.ran(peerRun);
  const auto a = r.seconds(figureRun);
  const auto b = r.seconds(peerRun);
  if (a) row.figureValue = duration(*a);
  if (b) row.peerValue = duration(*b);
  if (a && b && *b > 0) {
    const double ratio = *a / *b;
    row.ratio = times(ratio);
    row.verdict = ratio <= limit ? Verdict::kMet : Verdict::kNotMet;
  }
  return row;
}

SummaryRow typedCharacter(const Results& r) {
  SummaryRow row{"bytes to the terminal for one typed character (frequency prompt)", "-",
                 "the one byte typed", "-", "-", "at most 32x", Verdict::kMissing};
  row.leftOut = !r.ran("TypedCharacter");
  const auto written = r.counter("TypedCharacter", "bytes");
  const auto typed = r.counter("TypedCharacter", "typed");
  if (written) row.figureValue = bytes(*written);
  if (typed) row.peerValue = bytes(*typed);
  if (written && typed && *typed > 0) {
    row.ratio = times(*written / *typed);
    row.verdict = *written / *typed <= 32 ? Verdict::kMet : Verdict::kNotMet;
  }
  return row;
}

SummaryRow graphicsScreen(const Results& r, const std::string& mode) {
  const std::string run = "GraphicsScreen/" + mode;
  const bool cells = mode == "cells";
  SummaryRow row{"bytes for the whole graphics screen, " + mode + " mode", "-", "the 80 x 30 text grid", "-", "-",
                 cells ? "at most 24 KB (24576 B)" : "reported", Verdict::kMissing};
  row.leftOut = !r.ran(run);
  const auto written = r.counter(run, "bytes");
  const auto grid = r.counter(run, "cells");
  const auto picture = r.counter(run, "picture_bytes");
  if (written) {
    row.figureValue = bytes(*written);
    if (!cells && picture) row.figureValue += " (image " + bytes(*picture) + ", 640 x 480)";
  }
  if (grid) row.peerValue = printed("%.0f cells", *grid);
  if (written && grid && *grid > 0) {
    row.ratio = printed("%.2f B/cell", *written / *grid);
    row.verdict = !cells ? Verdict::kReported : *written <= 24576 ? Verdict::kMet : Verdict::kNotMet;
  }
  return row;
}

SummaryRow waiting(const Results& r, const std::string& step) {
  const std::string run = "Waiting/" + step;
  SummaryRow row{"processor time waiting at " + step, "-", "wake-ups", "-", "-",
                 "0 ticks, at most 10 wake-ups/s", Verdict::kMissing};
  row.leftOut = !r.ran(run);
  const auto ticks = r.counter(run, "cpu_ticks");
  const auto onCpu = r.counter(run, "cpu_us_per_s");
  const auto wakeups = r.counter(run, "wakeups_per_s");
  if (ticks) {
    row.figureValue = printed("%.0f ticks", *ticks);
    if (onCpu && *onCpu >= 0) row.figureValue += printed(" (%.1f us/s)", *onCpu);
  }
  if (wakeups) row.peerValue = printed("%.1f /s", *wakeups);
  if (ticks && wakeups) row.verdict = *ticks == 0 && *wakeups <= 10.0 ? Verdict::kMet : Verdict::kNotMet;
  return row;
}

}  // namespace

std::vector<SummaryRow> summarize(const Results& r) {
  std::vector<SummaryRow> rows;
  rows.push_back(timeRatio(r, "parseNumber, a mix of typical answers", "ParseNumber", "strtod, the same texts",
                           "Strtod", 1.0, "no slower"));
  rows.push_back(timeRatio(r, "formatNumber, random binary32 values", "FormatNumber",
                           "snprintf(\"%.7g\"), the same values", "SnprintfG7", 1.0, "no slower"));
  rows.push_back(timeRatio(r, "one whole design (compute, split, 7 selections)", "WholeDesign",
                           "reading both table files once", "ReadBothTables", 2.0, "at most 2x"));
  rows.push_back(timeRatio(r, "schematic and panel drawn on the surface", "SchematicAndPanel",
                           "filling the 640 x 480 surface once", "FillSurface", 20.0, "at most 20x"));
  rows.push_back(typedCharacter(r));
  for (const char* mode : {"cells", "sixel", "kitty"}) rows.push_back(graphicsScreen(r, mode));
  rows.push_back(timeRatio(r, "start to the title screen, in a pty", "StartToTitle", "/bin/true, in a pty",
                           "TrueInPty", 5.0, "at most 5x"));
  rows.push_back(timeRatio(r, "one `quarlent design --json` process", "DesignJsonProcess", "/bin/true",
                           "TrueProcess", 8.0, "at most 8x"));
  for (const char* step : {"title", "frequency", "frequency acknowledgement", "load", "load acknowledgement",
                           "polarity", "do another"}) {
    rows.push_back(waiting(r, step));
  }
  return rows;
}

int printSummary(const std::vector<SummaryRow>& rows, std::ostream& out) {
  auto verdictText = [](Verdict v) {
    switch (v) {
      case Verdict::kMet: return "met";
      case Verdict::kNotMet: return "NOT MET";
      case Verdict::kReported: return "reported";
      case Verdict::kMissing: return "NO FIGURE";
    }
    return "";
  };
  std::size_t widths[7] = {6, 6, 4, 5, 5, 4, 6};
  auto widen = [&](const SummaryRow& row) {
    const std::string* cells[6] = {&row.figure, &row.figureValue, &row.peer, &row.peerValue, &row.ratio, &row.goal};
    for (int i = 0; i < 6; ++i) widths[i] = std::max(widths[i], cells[i]->size());
  };
  for (const SummaryRow& row : rows) widen(row);
  auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                  const std::string& e, const std::string& f, const std::string& g) {
    const std::string* cells[7] = {&a, &b, &c, &d, &e, &f, &g};
    for (int i = 0; i < 7; ++i) {
      out << *cells[i];
      if (i < 6) out << std::string(widths[i] - cells[i]->size() + 2, ' ');
    }
    out << "\n";
  };
  out << "\nFigures and their peers, measured in the same run\n\n";
  line("Figure", "Value", "Peer", "Value", "Ratio", "Goal", "Result");
  int notMet = 0;
  int missing = 0;
  int goals = 0;
  int unmeasured = 0;
  for (const SummaryRow& row : rows) {
    if (row.leftOut) {
      ++unmeasured;
      continue;
    }
    line(row.figure, row.figureValue, row.peer, row.peerValue, row.ratio, row.goal, verdictText(row.verdict));
    if (row.verdict != Verdict::kReported) ++goals;
    if (row.verdict == Verdict::kNotMet) ++notMet;
    if (row.verdict == Verdict::kMissing) ++missing;
  }
  out << "\n" << (goals - notMet - missing) << " of " << goals << " goals met";
  if (missing > 0) out << "; " << missing << " figures failed to be measured";
  if (unmeasured > 0) out << "; " << unmeasured << " figures left out of this run";
  out << "\n";
  return missing;
}

}  // namespace quarlent::bench
