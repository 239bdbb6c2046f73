#include "batch/sweep_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "batch/sweep_plot.h"
#include "console/program_exit.h"
#include "graphics/font.h"
#include "graphics/graphics_surface.h"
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

// With --csv the CSV goes to the file, the same bytes as on the output, and
// the output gets the readable table; a file that cannot be written is
// told with its reason, once.
TEST(SweepCommand, CsvToAFile) {
  const std::filesystem::path directory = testing::uniqueTestPath("sweep-csv");
  std::filesystem::create_directories(directory);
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
  std::filesystem::remove_all(directory);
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

// The picture: points that oscillate as squares in the simulation colour,
// points that do not as crosses in the failure colour, on white.
TEST(SweepPlot, MarksWhatOscillatesAndWhatDoesNot) {
  auto font = Font8x16::load(std::filesystem::path(QUARLENT_TEST_DATA_DIR) / kFontFileName);
  ASSERT_TRUE(font.has_value());
  std::vector<SweepPlotPoint> points;
  for (double f : {1.0, 10.0, 100.0}) {
    SweepPlotPoint p;
    p.targetHz = f;
    p.networkHz = f * 0.9;
    p.simulated = true;
    p.oscillates = f < 50;
    if (p.oscillates) {
      p.simulatedHz = f * 0.88;
      p.amplitudeVrms = 1.0;
    }
    points.push_back(p);
  }
  GraphicsSurface surface;
  drawSweepPlot(surface, *font, points, "test");
  auto count = [&](int colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) n += surface.pixel(x, y) == colour;
    }
    return n;
  };
  EXPECT_EQ(surface.pixel(639, 479), 15) << "white paper";
  // The axis spans the decades 1 Hz .. 100 Hz: x = 64, 346, 628.
  EXPECT_EQ(count(1, 62, 66, 306, 410), 25) << "one square in the amplitude panel at 1 Hz";
  EXPECT_EQ(count(4, 340, 352, 300, 410), 0) << "no cross where it oscillates";
  EXPECT_GT(count(4, 620, 636, 395, 408), 10) << "a cross at 100 Hz above the amplitude panel's bottom";
  EXPECT_EQ(count(1, 620, 636, 300, 410), 0);
}

}  // namespace
}  // namespace quarlent
