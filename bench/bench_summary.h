#pragma once
// The closing table of a run: every figure beside the peer it was measured
// with in the same run, the ratio of their medians, the spread of the
// repetitions, the goal and whether it was met. The console reporter
// prints the runs as they come (only the aggregates where a benchmark was
// repeated) and keeps every repetition.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarlent::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override;

  // By benchmark name (function name and arguments, without the run
  // options): the repetitions of each, in the order they ran.
  const std::map<std::string, std::vector<Run>>& runs() const { return runs_; }

 private:
  std::map<std::string, std::vector<Run>> runs_;
};

// The repetitions of one quantity: their median and their range.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
  int count = 0;
};

struct Results {
  const std::map<std::string, std::vector<benchmark::BenchmarkReporter::Run>>& runs;

  // Wall-clock seconds per iteration over the repetitions; nothing when
  // the benchmark did not run or failed.
  std::optional<Spread> seconds(const std::string& name) const;
  std::optional<Spread> counter(const std::string& name, const std::string& counter) const;
  // Whether the benchmark was run at all (failed or not).
  bool ran(const std::string& name) const { return runs.contains(name); }
};

enum class Verdict { kMet, kNotMet, kReported, kMissing };

struct SummaryRow {
  std::string figure;
  std::string figureValue;  // the median
  std::string figureSpread;  // lowest to highest repetition, and how many
  std::string peer;
  std::string peerValue;
  std::string peerSpread;
  std::string ratio;
  std::string goal;
  Verdict verdict = Verdict::kMissing;
  bool leftOut = false;  // a benchmark it needs was not run (a filter)
};

// The rows of every figure the suite knows, in the order of the table.
std::vector<SummaryRow> summarize(const Results& results);

// Prints the rows as a table; gives the number of figures that could not be
// measured (a benchmark that failed). Rows left out are only counted.
int printSummary(const std::vector<SummaryRow>& rows, std::ostream& out);

}  // namespace quarlent::bench
