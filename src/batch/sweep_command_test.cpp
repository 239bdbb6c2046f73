#include "batch/sweep_command.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "batch/sweep_plot.h"
#include "batch/batch_design.h"
#include "batch/value_text.h"
#include "console/program_exit.h"
#include "design/compute_design.h"
#include "design/design_test_support.h"
#include "graphics/font.h"
#include "graphics/graphics_surface.h"
#include "simulation/netlist.h"
#include "support/temp_path.h"

namespace quarlent {
namespace {

const TableLocation kTables{QUARLENT_TEST_DATA_DIR};

TEST(SweepFrequencies, LogSpacedWithBothEndsExact) {
  const std::vector<double> f = sweepFrequencies(0.1, 1e7, 9);
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f.front(), 0.1);
  EXPECT_EQ(f.back(), 1e7);
  for (std::size_t i = 1; i < f.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f[i] / f[i - 1], 10, 1e-9);
  }
  EXPECT_EQ(sweepFrequencies(1000, 1000, 3), (std::vector<double>{1000, 1000, 1000}));
  EXPECT_EQ(sweepFrequencies(50, 7000, 1), (std::vector<double>{50}));
  const std::vector<double> down = sweepFrequencies(1000, 10, 3);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_NEAR(down[1], 100, 1e-9) << "a falling range is swept downward";
  EXPECT_TRUE(sweepFrequencies(0, 100, 3).empty());
  EXPECT_TRUE(sweepFrequencies(1, 100, 0).empty());
  EXPECT_TRUE(sweepFrequencies(1, INFINITY, 2).empty());
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

TEST(SweepCommand, CsvOfTheInputsAndEveryPartValue) {
  SweepRequest request;
  request.fromHz = 10;
  request.toHz = 1000;
  request.points = 3;
  request.loadOhms = 10000;
  request.pnp = true;
  std::ostringstream out, err;
  ASSERT_EQ(runSweepCommand(request, kTables, out, err), kExitNormal) << err.str();
  const auto rows = csvRows(out.str());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"frequencyHz", "loadOhms", "polarity", "transistorPart", "rPhase",
                                               "cPhase", "r1", "r2", "c1", "c2", "res", "re"}));
  // The 1 kHz design into 10 kohm, as `quarlent design` gives it.
  EXPECT_EQ(rows[3], (std::vector<std::string>{"1000", "10000", "PNP", "2N5087", "15400", "4.7e-09", "100000", "18200",
                                               "4.7e-05", "3.3e-07", "63.4", "1050"}));
  EXPECT_EQ(rows[1][0], "10");
  EXPECT_EQ(rows[2][0], "100");
  EXPECT_EQ(rows[2][5], "4.7e-08");
}

SweepRequest sweep(double from, double to, int points) {
  SweepRequest r;
  r.fromHz = from;
  r.toHz = to;
  r.points = points;
  return r;
}

TEST(SweepCommand, RejectionsBeforeAnythingRuns) {
  SweepRequest lowLoad = sweep(1e5, 1e7, 3);
  lowLoad.loadOhms = 1000;
  SweepRequest pictureOnly = sweep(1, 100, 3);
  pictureOnly.pngFile = "plot.png";
  const struct Case {
    const char* name;
    SweepRequest request;
    const char* message;
  } cases[] = {
      {"no points", sweep(1, 100, 0), "quarlent: a sweep needs --from and --to above zero and at least one point\n"},
      {"zero frequency", sweep(0, 100, 3),
       "quarlent: a sweep needs --from and --to above zero and at least one point\n"},
      {"beyond the design's range", sweep(1e6, 2e7, 2), "quarlent: at 20000000 Hz: Beyond the range of this design.\n"},
      {"the first refused point in sweep order", sweep(4e7, 2e7, 5),
       "quarlent: at 40000000 Hz: Beyond the range of this design.\n"},
      {"beyond single precision", sweep(1e300, 1, 3), "quarlent: at 1e+300 Hz: Beyond the range of this design.\n"},
      {"an end beyond any number", sweep(1, std::numeric_limits<double>::infinity(), 3),
       "quarlent: at inf Hz: Beyond the range of this design.\n"},
      {"the other end beyond any number", sweep(std::numeric_limits<double>::infinity(), 1, 1),
       "quarlent: at inf Hz: Beyond the range of this design.\n"},
      {"an end beyond any number, negative", sweep(-std::numeric_limits<double>::infinity(), 1, 3),
       "quarlent: a sweep needs --from and --to above zero and at least one point\n"},
      {"a load the design refuses above 1 MHz", lowLoad,
       "quarlent: at 1000000 Hz: Above 1 mhz the load must be 5 K or greater for proper operation.\n"},
      {"picture without simulation", pictureOnly, "quarlent: --png plots the simulation; it needs --simulate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    EXPECT_EQ(runSweepCommand(c.request, kTables, out, err), kExitUsage);
    EXPECT_EQ(err.str(), c.message);
    EXPECT_TRUE(out.str().empty());
  }
}

// The points are designed side by side; the output is the same, byte for
// byte, as one point after the other.
TEST(SweepCommand, PointsDesignedAtOnceGiveTheSameOutputAsOneByOne) {
  for (const bool pnp : {false, true}) {
    SCOPED_TRACE(pnp ? "PNP" : "NPN");
    std::string outputs[2];
    for (const unsigned threads : {1u, 8u}) {
      SweepRequest request = sweep(0.1, 1e7, 3001);
      request.pnp = pnp;
      request.loadOhms = 22000;
      request.designThreads = threads;
      std::ostringstream out, err;
      ASSERT_EQ(runSweepCommand(request, kTables, out, err), kExitNormal) << err.str();
      outputs[threads == 1 ? 0 : 1] = out.str();
    }
    EXPECT_EQ(std::count(outputs[0].begin(), outputs[0].end(), '\n'), 3002);
    EXPECT_TRUE(outputs[0] == outputs[1]) << "the outputs differ";
  }
}

// A sweep reads each table once and designs every point from what it read:
// a bad record stops it at the first point, in sweep order, whose design
// from the files meets the record, with the same words, and a sweep whose
// scans all end before it runs through.
TEST(SweepCommand, TablesReadOnceFaultWhereTheFilesWould) {
  fixtures::TableDirectory dir;
  dir.copyInstalled(kCapacitorTableName);
  const TableLocation installed{QUARLENT_TEST_DATA_DIR};
  StandardValueTable resistors(installed.resistorTable(), kResistorRecordLength);
  int stops = 0;
  for (long bad : {2L, 97L, 300L, 420L, 500L, 640L, resistors.recordCount()}) {
    SCOPED_TRACE(bad);
    std::vector<double> values;
    for (long n = 1; n <= resistors.recordCount(); ++n) values.push_back(resistors.readValue(n));
    values[static_cast<std::size_t>(bad - 1)] = bad % 2 ? 0.0 : values[static_cast<std::size_t>(bad - 2)] / 2;
    dir.writeResistors(values);
    const SweepRequest request = sweep(0.1, 1e7, 97);
    std::string expected;
    for (double hz : sweepFrequencies(request.fromHz, request.toHz, request.points)) {
      DesignRequest design;
      design.frequencyHz = hz;
      design.loadOhms = request.loadOhms;
      DesignState state;
      ASSERT_FALSE(prepareDesignInputs(design, state.inputs));
      try {
        computeDesign(state, dir.location());
      } catch (const TableFault& fault) {
        expected = "quarlent: " + fault.file().string() + ": " + fault.what() + "\n";
        break;
      }
    }
    std::ostringstream out, err;
    const int status = runSweepCommand(request, dir.location(), out, err);
    if (expected.empty()) {
      EXPECT_EQ(status, kExitNormal) << err.str();
    } else {
      ++stops;
      EXPECT_EQ(status, kExitFailure);
      EXPECT_EQ(err.str(), expected);
    }
  }
  EXPECT_GE(stops, 4) << "the bad records lie where the sweep's scans meet them";
}

// The resistor table cut to 100 ohm .. 50 kohm: the RES target lies below
// it and the R1 target above it at most points.
std::vector<double> narrowResistors() {
  StandardValueTable resistors(TableLocation{QUARLENT_TEST_DATA_DIR}.resistorTable(), kResistorRecordLength);
  std::vector<double> values;
  for (long n = 1; n <= resistors.recordCount(); ++n) {
    const double v = resistors.readValue(n);
    if (v >= 100 && v <= 50000) values.push_back(v);
  }
  return values;
}

// Each point is checked against the tables' ranges beside its design: what
// lies outside them is told point by point in sweep order, as each point
// swept alone tells it, with the CSV on the output or in a file (with the
// readable table printed or nothing), on one thread or on all.
TEST(SweepCommand, TargetsOutsideTheTablesToldInSweepOrder) {
  fixtures::TableDirectory dir;
  dir.copyInstalled(kCapacitorTableName);
  dir.writeResistors(narrowResistors());
  const testing::ScratchDirectory scratch("quarlent-sweep-outside");
  for (const bool pnp : {false, true}) {
    SweepRequest request = sweep(pnp ? 1e7 : 0.1, pnp ? 0.1 : 1e7, 1500);
    request.pnp = pnp;
    std::string expected;
    for (const double hz : sweepFrequencies(request.fromHz, request.toHz, request.points)) {
      SweepRequest alone = request;
      alone.fromHz = alone.toHz = hz;
      alone.points = 1;
      std::ostringstream out, err;
      ASSERT_EQ(runSweepCommand(alone, dir.location(), out, err), kExitNormal);
      expected += err.str();
    }
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 2000) << "targets outside at most points";
    for (const int toFile : {0, 1, 2}) {
      for (const unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(std::string(pnp ? "PNP, falling" : "NPN") + (toFile == 1 ? ", CSV file" : "") +
                     (toFile == 2 ? ", CSV file and table" : "") + ", threads " + std::to_string(threads));
        SweepRequest whole = request;
        whole.designThreads = threads;
        if (toFile) whole.csvFile = scratch.path() / "sweep.csv";
        whole.report = toFile != 1;
        std::ostringstream out, err;
        ASSERT_EQ(runSweepCommand(whole, dir.location(), out, err), kExitNormal);
        EXPECT_TRUE(err.str() == expected) << "told otherwise than point by point";
      }
    }
  }
}

// What stops a sweep is told for its first point in sweep order that does
// not start, a refusal or a table fault, as designing the points one by
// one from the files finds it, wherever the runs of points designed
// together begin and end; a table whose last record cannot be read (its
// range) only once every point has started.
TEST(SweepCommand, TheFirstPointThatDoesNotStartIsTold) {
  fixtures::TableDirectory dir;
  dir.copyInstalled(kCapacitorTableName);
  StandardValueTable installed(TableLocation{QUARLENT_TEST_DATA_DIR}.resistorTable(), kResistorRecordLength);
  std::vector<double> values;
  for (long n = 1; n <= installed.recordCount(); ++n) values.push_back(installed.readValue(n));
  auto expectTold = [&](const SweepRequest& request, int status, const std::string& told) {
    for (const unsigned threads : {1u, 3u, 0u}) {
      SCOPED_TRACE(threads);
      SweepRequest run = request;
      run.designThreads = threads;
      std::ostringstream out, err;
      EXPECT_EQ(runSweepCommand(run, dir.location(), out, err), status);
      EXPECT_EQ(err.str(), told);
      EXPECT_EQ(out.str(), "");
    }
  };
  // Just above the design's range: only the end is refused.
  constexpr double kRefused = 1.005e7;
  int faults = 0, refusals = 0;
  for (const long bad : {2L, 300L, 420L, 500L, 640L}) {
    std::vector<double> table = values;
    table[static_cast<std::size_t>(bad - 1)] = 0;
    dir.writeResistors(table);
    for (const bool rising : {true, false}) {
      for (const int points : {97, 3001}) {
        SCOPED_TRACE("record " + std::to_string(bad) + (rising ? ", rising, " : ", falling, ") +
                     std::to_string(points) + " points");
        const SweepRequest request = rising ? sweep(0.1, kRefused, points) : sweep(kRefused, 0.1, points);
        std::string told;
        int status = kExitNormal;
        for (const double hz : sweepFrequencies(request.fromHz, request.toHz, request.points)) {
          DesignRequest design;
          design.frequencyHz = hz;
          DesignState state;
          if (auto rejection = prepareDesignInputs(design, state.inputs)) {
            told = "quarlent: at " + measuredText(hz, 9) + " Hz: " + *rejection + "\n";
            status = kExitUsage;
            break;
          }
          try {
            computeDesign(state, dir.location());
          } catch (const TableFault& fault) {
            told = "quarlent: " + fault.file().string() + ": " + fault.what() + "\n";
            status = kExitFailure;
            break;
          }
        }
        ASSERT_NE(status, kExitNormal) << "the end is refused";
        (status == kExitUsage ? refusals : faults)++;
        expectTold(request, status, told);
      }
    }
  }
  EXPECT_GE(faults, 6) << "faults before the refused end";
  EXPECT_GE(refusals, 6) << "the refused end before faults";

  std::vector<double> lastBad = values;
  lastBad.back() = 0;
  const std::filesystem::path file = dir.writeResistors(lastBad);
  for (const int points : {97, 3001}) {
    SCOPED_TRACE(points);
    expectTold(sweep(0.1, 1e7, points), kExitFailure, "quarlent: " + file.string() + ": Bad table value\n");
    expectTold(sweep(0.1, kRefused, points), kExitUsage, "quarlent: at 10050000 Hz: Beyond the range of this design.\n");
  }
}

// The sweep runs more threads than simulators, so that the next simulator
// starts while one's data is read: still no more simulators at once than
// --jobs. A stand-in simulator logs its start and end.
TEST(SweepCommand, NoMoreSimulatorsAtOnceThanJobs) {
  const testing::ScratchDirectory scratch("quarlent-sweep-jobs");
  const std::filesystem::path log = scratch.path() / "log";
  const std::filesystem::path standIn = scratch.path() / "simulator";
  std::ofstream(standIn) << "#!/bin/sh\necho \"+ $(date +%s%N)\" >> '" << log.string()
                         << "'\nsleep 0.1\necho \"- $(date +%s%N)\" >> '" << log.string() << "'\n";
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove(log);
    SweepRequest request = sweep(100, 1000, 4 * static_cast<int>(jobs));
    request.simulate = true;
    request.jobs = jobs;
    request.simulation.program = standIn.string();
    std::ostringstream out, err;
    EXPECT_EQ(runSweepCommand(request, kTables, out, err), 1) << "the stand-in writes no data";
    std::ifstream in(log);
    std::vector<std::pair<long long, int>> events;
    char sign = 0;
    for (long long at = 0; in >> sign >> at;) events.emplace_back(at, sign == '+' ? 1 : -1);
    ASSERT_EQ(events.size(), 8u * jobs) << "a start and an end for every point";
    // Sorted by time, an end before a start at the same moment.
    std::sort(events.begin(), events.end());
    int running = 0, most = 0;
    for (const auto& e : events) most = std::max(most, running += e.second);
    EXPECT_EQ(most, static_cast<int>(jobs));
  }
}

// With --csv the CSV goes to the file, the same bytes as on the output, and
// the output gets the readable table; a file that cannot be written is
// told with its reason, once.
TEST(SweepCommand, CsvToAFile) {
  const testing::ScratchDirectory scratch("quarlent-sweep-csv");
  const std::filesystem::path& directory = scratch.path();
  std::ostringstream direct, ignored;
  ASSERT_EQ(runSweepCommand(sweep(10, 1000, 3), kTables, direct, ignored), kExitNormal);

  SweepRequest request = sweep(10, 1000, 3);
  request.csvFile = directory / "sweep.csv";
  std::ostringstream out, err;
  ASSERT_EQ(runSweepCommand(request, kTables, out, err), kExitNormal) << err.str();
  std::ifstream file(*request.csvFile);
  std::ostringstream written;
  written << file.rdbuf();
  EXPECT_EQ(written.str(), direct.str());
  EXPECT_EQ(out.str().rfind("Target Hz   C3-C5 F   RES ohm   RE ohm   \n10          4.7e-07", 0), 0u) << out.str();
  EXPECT_EQ(err.str(), "");

  request.csvFile = directory / "no-such-folder" / "sweep.csv";
  std::ostringstream out2, err2;
  EXPECT_EQ(runSweepCommand(request, kTables, out2, err2), 1);
  EXPECT_EQ(err2.str(), "quarlent: cannot write " + request.csvFile->string() + ": No such file or directory\n");
}

// Only a run that oscillates has a frequency: the last cycles of one that
// dies away, or of one that failed to settle, are no frequency of the
// design. Its amplitude is still what was measured.
TEST(SweepCsv, AFrequencyOnlyWhereTheCircuitOscillates) {
  SweepPoint point;
  point.state.inputs.frequencyHz = 1000;
  point.state.inputs.loadOhms = 10000;
  point.state.inputs.transistorPart = "2N5089";
  const struct Case {
    SimulationVerdict verdict;
    const char* measured;
  } cases[] = {
      {SimulationVerdict::kOscillates, "oscillates,true,881.5,-0.1185,1.25"},
      {SimulationVerdict::kDecays, "decays,false,,,1.25"},
      {SimulationVerdict::kNotSettled, "does not settle,false,,,1.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    SimulationResult r;
    r.verdict = c.verdict;
    r.frequencyHz = 881.5;
    r.amplitudeVrms = 1.25;
    point.simulation = r;
    std::ostringstream out;
    writeSweepCsv({point}, true, out);
    const std::string line = out.str().substr(out.str().find('\n') + 1);
    EXPECT_EQ(line.substr(line.size() - std::string(c.measured).size() - 1), std::string(c.measured) + "\n");
  }
}

// The lines of a long sweep are made in runs side by side: the CSV is the
// heading and each point's own line, in sweep order, whatever the threads,
// with a simulation and a trim of every kind or none among the points.
TEST(SweepCsv, ALongSweepIsItsPointsLinesInOrder) {
  std::vector<SweepPoint> points;
  const TrimVerdict trims[] = {TrimVerdict::kTrimmed, TrimVerdict::kAboveCeiling, TrimVerdict::kFailed};
  const SimulationVerdict runs[] = {SimulationVerdict::kOscillates, SimulationVerdict::kDecays,
                                    SimulationVerdict::kFailed};
  const std::vector<double> frequencies = sweepFrequencies(0.1, 1e7, 1501);
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    SweepPoint p;
    DesignRequest design;
    design.frequencyHz = frequencies[i];
    design.pnp = i % 2 == 1;
    ASSERT_FALSE(prepareDesignInputs(design, p.state.inputs));
    computeDesign(p.state, kTables);
    if (i % 5 != 0) {
      SimulationResult r;
      r.verdict = runs[i % 3];
      r.frequencyHz = frequencies[i] * 0.97;
      if (i % 7 != 0) r.amplitudeVrms = 0.5 + static_cast<double>(i) / 1000;
      p.simulation = r;
    }
    if (i % 4 != 0) {
      TrimResult t;
      t.verdict = trims[i % 3];
      t.circuit = oscillatorCircuit(p.state);
      if (p.simulation) t.check.simulation = *p.simulation;
      p.trim = std::make_shared<const TrimResult>(std::move(t));
    }
    points.push_back(std::move(p));
  }
  for (const bool simulated : {false, true}) {
    for (const bool trimmed : {false, true}) {
      SCOPED_TRACE(std::string(simulated ? "simulated" : "designs") + (trimmed ? ", trimmed" : ""));
      std::ostringstream heading;
      writeSweepCsv({}, simulated, heading, trimmed);
      std::string expected = heading.str();
      for (const SweepPoint& p : points) {
        std::ostringstream one;
        writeSweepCsv({p}, simulated, one, trimmed);
        ASSERT_EQ(one.str().compare(0, heading.str().size(), heading.str()), 0);
        expected += one.str().substr(heading.str().size());
      }
      EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1502);
      for (const unsigned threads : {1u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        std::ostringstream out;
        writeSweepCsv(points, simulated, out, trimmed, threads);
        EXPECT_TRUE(out.str() == expected) << "the CSV differs from its points' lines";
      }
    }
  }
}

// The sweep's CSV is, line for line, that of each point designed on its own
// from the table files.
TEST(SweepCommand, CsvOfEachPointDesignedFromTheFiles) {
  const SweepRequest request = sweep(0.1, 1e7, 4000);
  std::ostringstream heading;
  writeSweepCsv({}, false, heading);
  std::string expected = heading.str();
  for (const double hz : sweepFrequencies(request.fromHz, request.toHz, request.points)) {
    SweepPoint p;
    DesignRequest design;
    design.frequencyHz = hz;
    design.loadOhms = request.loadOhms;
    ASSERT_FALSE(prepareDesignInputs(design, p.state.inputs));
    computeDesign(p.state, kTables);
    std::ostringstream one;
    writeSweepCsv({p}, false, one);
    expected += one.str().substr(heading.str().size());
  }
  std::ostringstream out, err;
  ASSERT_EQ(runSweepCommand(request, kTables, out, err), kExitNormal) << err.str();
  EXPECT_TRUE(out.str() == expected) << "the sweep's CSV differs from its points designed one by one";
  // The same lines in a file, nothing printed.
  const testing::ScratchDirectory scratch("quarlent-sweep-lines");
  SweepRequest toFile = request;
  toFile.csvFile = scratch.path() / "sweep.csv";
  toFile.report = false;
  std::ostringstream quiet;
  ASSERT_EQ(runSweepCommand(toFile, kTables, quiet, err), kExitNormal) << err.str();
  EXPECT_EQ(quiet.str(), "");
  std::ifstream file(*toFile.csvFile);
  std::ostringstream written;
  written << file.rdbuf();
  EXPECT_TRUE(written.str() == expected) << "the CSV file differs from its points designed one by one";
}

// The picture.
class SweepPlot : public ::testing::Test {
 protected:
  static SweepPlotPoint point(double hz, std::optional<double> simulatedHz, double volts = 1) {
    SweepPlotPoint p;
    p.targetHz = hz;
    p.simulated = true;
    p.oscillates = simulatedHz.has_value();
    if (p.oscillates) {
      p.simulatedHz = simulatedHz;
      p.amplitudeVrms = volts;
    }
    return p;
  }
  void draw(const std::vector<SweepPlotPoint>& points, const std::vector<NetworkSample>& network = {}) {
    drawSweepPlot(surface_, Font8x16::builtIn(), points, network, "test");
  }
  int count(int colour, int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) n += surface_.pixel(x, y) == colour;
    }
    return n;
  }
  // Rows of the picture (the axis spans 1 Hz .. 100 Hz: x = 64, 346, 628).
  static constexpr int kFrequencyTop = 40, kErrorTop = 176, kErrorBottom = 270, kAmplitudeTop = 296,
                       kAmplitudeBottom = 376, kBandTop = 382, kBandBottom = 398, kLegendTop = 440;
  static constexpr int kSimulated = 1, kNetwork = 2, kFailure = 4, kReference = 8;

  GraphicsSurface surface_;
};

// Points that oscillate are squares in the simulation colour; those that
// do not are crosses on a band of their own under the panels, never inside
// a panel's data, where they would read as measurements.
TEST_F(SweepPlot, RunsThatDoNotOscillateOnABandOfTheirOwn) {
  draw({point(1, 0.88), point(10, 8.8), point(100, std::nullopt)});
  EXPECT_EQ(surface_.pixel(639, 479), 15) << "white paper";
  EXPECT_EQ(count(kSimulated, 62, 66, kAmplitudeTop, kAmplitudeBottom), 25) << "one square at 1 Hz";
  EXPECT_EQ(count(kFailure, 0, 639, kFrequencyTop, kAmplitudeBottom), 0) << "no cross inside a panel";
  EXPECT_GT(count(kFailure, 620, 636, kBandTop + 1, kBandBottom - 1), 20) << "the cross at 100 Hz on the band";
  EXPECT_EQ(count(kFailure, 0, 610, kBandTop, kBandBottom), 0) << "no cross where it oscillates";
  EXPECT_EQ(count(kSimulated, 620, 636, kFrequencyTop, kAmplitudeBottom), 0);
}

// A measurement beyond a panel's scale is an arrowhead on the edge it
// lies beyond (7 + 5 + 3 + 1 pixels), not a square on the edge that reads
// as +50 %.
TEST_F(SweepPlot, PointsBeyondTheScaleAreMarked) {
  const struct Case {
    double simulatedHz;
    int tipY, direction;  // where the arrowhead's tip is and which way it widens
  } cases[] = {{19.16, kErrorTop + 1, 1}, {3.0, kErrorBottom - 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.simulatedHz);
    draw({point(1, std::nullopt), point(10, c.simulatedHz), point(100, std::nullopt)});
    const int x = 346;
    EXPECT_EQ(count(kSimulated, x - 8, x + 8, kErrorTop, kErrorBottom), 16);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(count(kSimulated, x - 8, x + 8, c.tipY + c.direction * row, c.tipY + c.direction * row), 2 * row + 1);
    }
  }
  draw({point(10, 10.0)});
  EXPECT_EQ(count(kSimulated, 0, 639, kErrorTop, kErrorBottom), 25) << "a point on the scale is a square";
}

// The legend names every kind of line and mark: the simulated points, the
// series' relation, the dashed target, the arrowheads and the crosses.
TEST_F(SweepPlot, TheLegendShowsTheDashedTarget) {
  draw({point(1, 0.88), point(100, 90.0)});
  const int legendDashes = count(kReference, 0, 639, kLegendTop, 479);
  EXPECT_GE(legendDashes, 8);
  EXPECT_LT(legendDashes, 20) << "dashed, not solid";
  EXPECT_GT(count(kNetwork, 0, 639, kLegendTop, 479), 15);
  EXPECT_GT(count(kFailure, 0, 639, kLegendTop, 479), 20);
  EXPECT_EQ(count(kSimulated, 0, 639, kLegendTop, 479), 25 + 16);
}

// Where the trimmed designs' Q1 changes (the faster part above the
// ceiling), a dashed line in the trimmed colour between the two points,
// through the three panels; none while Q1 stays the same.
TEST_F(SweepPlot, AChangeOfTheTrimmedDesignsTransistorIsMarked) {
  auto trimmed = [](double hz, const char* part) {
    SweepPlotPoint p = point(hz, hz);
    p.trimmed = p.trimOscillates = true;
    p.trimmedHz = hz;
    p.trimmedAmplitudeVrms = 1;
    p.trimPart = part;
    return p;
  };
  constexpr int kTrimmed = 5;
  // Columns 205 and 487 lie between 1 Hz and 10 Hz and between 10 Hz and
  // 100 Hz; the series' own segments cross them too, so count the rows
  // above and below them: the dashed line alone fills them.
  auto marked = [&](int x) { return count(kTrimmed, x, x, kErrorTop + 1, kErrorTop + 40); };
  draw({trimmed(1, "2N5089"), trimmed(10, "2N5089"), trimmed(100, "2N5089")});
  EXPECT_EQ(marked(205) + marked(487), 0);
  draw({trimmed(1, "2N5089"), trimmed(10, "BFR92P"), trimmed(100, "BFR92P")});
  EXPECT_GT(marked(205), 10) << "the line between 1 Hz and 10 Hz";
  EXPECT_LT(marked(205), 40) << "dashed, not solid";
  EXPECT_EQ(marked(487), 0);
  EXPECT_GT(count(kTrimmed, 210, 260, kFrequencyTop + 2, kFrequencyTop + 18), 20) << "the new part named right of it";
  EXPECT_GT(count(kTrimmed, 150, 200, kFrequencyTop + 2, kFrequencyTop + 18), 20) << "the old part left of it";
}

// The series' error is a sawtooth: smooth while the capacitor stays (the
// network's frequency constant while R3 is fixed, so the error falls as
// 1/f), and a step where the capacitor changes, not a straight line across.
TEST_F(SweepPlot, TheSeriesErrorStepsWhereTheCapacitorChanges) {
  // 0.898 Hz x 4.7 uF / C: the network of R3 = 15.4 kohm.
  draw({point(1, std::nullopt), point(100, std::nullopt)},
       {{3, 4, 4.7e-6}, {5, 4, 4.7e-6}, {6, 7, 3.3e-6}, {9, 7, 3.3e-6}});
  const auto x = [](double hz) { return 64 + static_cast<int>(std::lround(std::log10(hz) / 2 * 564)); };
  const auto errorRow = [&](double percent) {
    return kErrorBottom - static_cast<int>(std::lround((percent + 50) / 100 * (kErrorBottom - kErrorTop)));
  };
  const auto rowOf = [&](int column) {
    for (int y = kErrorTop + 1; y < kErrorBottom; ++y) {
      if (surface_.pixel(column, y) == kNetwork) return y;
    }
    return -1;
  };
  EXPECT_EQ(rowOf(x(3)), errorRow(100.0 / 3));
  EXPECT_NEAR(rowOf(x(4)), errorRow(0), 1) << "4 Hz against 4 Hz, on the curve, not on a chord";
  EXPECT_NEAR(rowOf(x(7)), errorRow(0), 1);
  // The step at the middle between 5 Hz and 6 Hz (5.48 Hz), from -27 % to
  // +28 %: every row between in one column or its neighbours.
  const int middle = x(std::sqrt(30.0));
  for (int y = errorRow(25); y <= errorRow(-25); ++y) {
    SCOPED_TRACE(y);
    EXPECT_GT(count(kNetwork, middle - 1, middle + 1, y, y), 0);
  }
}

}  // namespace
}  // namespace quarlent
