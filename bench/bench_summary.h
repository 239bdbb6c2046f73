#pragma once
// The closing table of a run: every figure beside the peer it was measured
// with in the same run, the ratio of the two, the goal and whether it was
// met. The console reporter prints the runs as they come and keeps them.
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
  // options); with repetitions the median stands for the benchmark.
  const std::map<std::string, Run>& runs() const { return runs_; }

 private:
  std::map<std::string, Run> runs_;
};

struct Results {
  const std::map<std::string, benchmark::BenchmarkReporter::Run>& runs;

  // Wall-clock seconds per iteration; nothing when the benchmark did not
  // run or failed.
  std::optional<double> seconds(const std::string& name) const;
  std::optional<double> counter(const std::string& name, const std::string& counter) const;
  // Whether the benchmark was run at all (failed or not).
  bool ran(const std::string& name) const { return runs.contains(name); }
};

enum class Verdict { kMet, kNotMet, kReported, kMissing };

struct SummaryRow {
  std::string figure;
  std::string figureValue;
  std::string peer;
  std::string peerValue;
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
