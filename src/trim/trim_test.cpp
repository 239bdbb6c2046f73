// The trim and the small-signal loop behind it, against the simulator. A
// trim runs a few transients of 400 periods (a second or two); the designs
// are checked again by ngspice's own measurements on the exported netlist,
// which share nothing with the trim's measuring code.
#include "trim/trim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "batch/trim_words.h"
#include "platform/child_process.h"
#include "platform/parallel_for.h"
#include "simulation/simulator_run.h"
#include "simulation/tolerance_analysis.h"
#include "simulation/transistor_models.h"
#include "simulation/waveform_measurement.h"
#include "trim/board_needs.h"
#include "support/temp_path.h"
#include "trim/bias.h"
#include "trim/operating_point.h"
#include "trim/search.h"

namespace quarlent {
namespace {

const StockValues& stock() {
  static const StockValues values = readStockValues(TableLocation{QUARLENT_TEST_DATA_DIR});
  return values;
}

bool inStock(const std::vector<double>& list, double value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The frequency and rms output that ngspice's .meas lines print for the
// netlist as it is exported (the circuit run on its own).
struct Measured {
  double frequencyHz = 0;
  double outputVrms = 0;
};

std::optional<Measured> measureOnItsOwn(const OscillatorCircuit& circuit, const std::string& name) {
  const auto directory = testing::uniqueTestPath(name);
  std::filesystem::create_directories(directory);
  const SimulatorRun run = runSimulator(writeNetlist(circuit), directory, "own", SimulatorProgram{});
  std::optional<Measured> m;
  if (run.error.empty()) {
    std::istringstream in(run.output);
    std::string line;
    Measured found;
    int seen = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string quantity, equals;
      double value = 0;
      if (!(words >> quantity >> equals >> value) || equals != "=") continue;
      if (quantity == "frequency") found.frequencyHz = value, ++seen;
      if (quantity == "vout_rms") found.outputVrms = value, ++seen;
    }
    if (seen == 2) m = found;
  }
  std::filesystem::remove_all(directory);
  return m;
}

struct TrimCase {
  const char* name;
  double frequencyHz, loadOhms;
  bool pnp;
  bool nearTheCeiling;  // the start-up and the amplitude may fall short there
  const char* part;     // Q1 of the trimmed design
};

// Each circuit's netlist as exported, measured by ngspice itself, at once.
std::vector<std::optional<Measured>> measureEachOnItsOwn(const std::vector<OscillatorCircuit>& circuits,
                                                         const std::string& name) {
  std::vector<std::optional<Measured>> measured(circuits.size());
  parallelFor(circuits.size(), 0, [&](std::size_t i) {
    measured[i] = measureOnItsOwn(circuits[i], name + "-" + std::to_string(i));
  });
  return measured;
}

// From the bottom of the range to near its top, both transistors, light
// and heavy loads; at the typical corner within the frequency aim, at
// every other corner of the board within the corners' aim, as ngspice's own
// measurements of the exported netlists show.
TEST(Trim, DesignsAcrossTheRangeOscillateAtTheirTargetOnTheirOwn) {
  const TrimCase cases[] = {
      {"0.5 Hz into 5 kohm, NPN", 0.5, 5000, false, false, "2N5089"},
      {"20 kHz into 100 kohm, PNP", 20000, 100000, true, false, "2N5087"},
      {"400 kHz into 1 kohm, NPN", 400000, 1000, false, false, "2N5089"},
      {"1.3 MHz into 5 kohm, NPN, near the ceiling", 1.3e6, 5000, false, true, "2N5089"},
      // Above the ceilings of the 2N5089 and 2N5087 the faster part of
      // each polarity, a few megahertz and the top of its range.
      {"6 MHz into 5 kohm, NPN", 6e6, 5000, false, false, "BFR92P"},
      {"8 MHz into 5 kohm, NPN, the top of its range", 8e6, 5000, false, true, "BFR92P"},
      {"1.5 MHz into 5 kohm, PNP", 1.5e6, 5000, true, false, "BC856BM"},
      {"2.6 MHz into 5 kohm, PNP, the top of its range", 2.6e6, 5000, true, true, "BC856BM"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TrimResult t = trimDesign(c.frequencyHz, c.loadOhms, c.pnp, stock());
    ASSERT_EQ(t.verdict, TrimVerdict::kTrimmed) << trimVerdictName(t.verdict) << ": " << noDesignReasonText(t) << t.error;
    const OscillatorCircuit& circuit = t.circuit;
    EXPECT_EQ(transistorModel(circuit).part, c.part);
    EXPECT_EQ(trimmedValues(t).transistorPart, c.part);
    // Every part can be bought; C3 = C4 = C5.
    for (double r : {circuit.rc, circuit.r1, circuit.r2, circuit.r3, circuit.r4, circuit.res, circuit.re}) {
      EXPECT_TRUE(inStock(stock().resistors, r)) << r;
    }
    for (double f : {circuit.c1, circuit.c2, circuit.c3}) EXPECT_GT(stock().capacitorTolerance(f), 0) << f;
    EXPECT_EQ(circuit.c3, circuit.c4);
    EXPECT_EQ(circuit.c3, circuit.c5);
    ASSERT_TRUE(t.check.loop.has_value());
    EXPECT_GE(t.check.loop->gain, kLeastLoopGain);

    // The netlist as exported, measured by ngspice itself.
    const auto own = measureOnItsOwn(circuit, "trim-own");
    ASSERT_TRUE(own.has_value());
    EXPECT_NEAR(own->frequencyHz / c.frequencyHz, 1, kFrequencyAim) << own->frequencyHz;
    ASSERT_TRUE(t.check.simulation.frequencyHz.has_value());
    // The trim's own measurement agrees (it counts the last 50 periods, the
    // netlist's 30 from 300 on).
    EXPECT_NEAR(*t.check.simulation.frequencyHz / own->frequencyHz, 1, 2e-4);
    if (!c.nearTheCeiling) {
      EXPECT_LE(t.check.startUpPeriods, kLongestStartUpPeriods);
      EXPECT_NEAR(own->outputVrms, 1, kAmplitudeAim);
    }
    // At every corner of the board it keeps oscillating, within 2 % of the
    // target: the trim's check says so, and so does ngspice on the netlist
    // of the circuit at that corner.
    const std::vector<BoardCorner> corners = boardCorners(circuit);
    ASSERT_EQ(t.check.corners.size(), corners.size());
    std::vector<OscillatorCircuit> atCorners;
    for (const BoardCorner& corner : corners) atCorners.push_back(atCorner(circuit, corner));
    const auto measured = measureEachOnItsOwn(atCorners, "trim-corner");
    for (std::size_t i = 0; i < corners.size(); ++i) {
      SCOPED_TRACE(cornerText(corners[i]));
      const CornerCheck& check = t.check.corners[i];
      EXPECT_EQ(check.corner.currentGain, corners[i].currentGain);
      EXPECT_EQ(check.corner.temperatureC, corners[i].temperatureC);
      EXPECT_EQ(check.corner.supplyVolts, corners[i].supplyVolts);
      ASSERT_TRUE(check.holds) << verdictName(check.simulation.verdict);
      ASSERT_TRUE(measured[i].has_value());
      EXPECT_NEAR(measured[i]->frequencyHz / c.frequencyHz, 1, kCornerAim) << measured[i]->frequencyHz;
      // Near a ceiling the weakest corner settles slowly: its level after
      // the trim's 300 periods and the netlist's 400 differ more there,
      // and one that is still growing (a few tenths of a volt) is not
      // compared at all.
      if (!c.nearTheCeiling || *check.simulation.amplitudeVrms > 0.3) {
        EXPECT_NEAR(measured[i]->outputVrms / *check.simulation.amplitudeVrms, 1, c.nearTheCeiling ? 0.1 : 0.05);
      }
    }
  }
}

// Where the search's level fails a corner at every margin stepped to, the
// trim looks further: the margin between one that stopped a corner and one
// that ran one off, and other levels. These targets had no design that
// held before it did; ngspice's own measurements of the exported netlists
// at every corner agree that the design found holds.
TEST(Trim, WhereTheFirstLevelFailsACornerAnotherMarginOrLevelHolds) {
  struct Case {
    const char* name;
    double frequencyHz, loadOhms;
  };
  const Case cases[] = {
      {"5 MHz into 5 kohm", 5e6, 5000},
      {"6 MHz into 100 kohm", 6e6, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrimResult t = trimDesign(c.frequencyHz, c.loadOhms, false, stock());
    ASSERT_EQ(t.verdict, TrimVerdict::kTrimmed) << trimVerdictName(t.verdict) << ": " << noDesignReasonText(t) << t.error;
    EXPECT_EQ(trimmedValues(t).transistorPart, "BFR92P");
    const std::vector<BoardCorner> corners = boardCorners(t.circuit);
    ASSERT_EQ(t.check.corners.size(), corners.size());
    std::vector<OscillatorCircuit> atCorners;
    for (const BoardCorner& corner : corners) atCorners.push_back(atCorner(t.circuit, corner));
    const auto measured = measureEachOnItsOwn(atCorners, "trim-further");
    for (std::size_t i = 0; i < corners.size(); ++i) {
      SCOPED_TRACE(cornerText(corners[i]));
      EXPECT_TRUE(t.check.corners[i].holds);
      ASSERT_TRUE(measured[i].has_value());
      EXPECT_NEAR(measured[i]->frequencyHz / c.frequencyHz, 1, i == 0 ? kFrequencyAim : kCornerAim)
          << measured[i]->frequencyHz;
    }
  }
}

// Either side of the ceilings: below those of the 2N5089 and 2N5087 a
// design with them that holds at every corner; above the faster parts'
// own ceilings none. The best design tried there is refused with the
// corner it fails at, and ngspice's own measurement of that circuit at
// that corner agrees that it fails there.
TEST(Trim, NearEachCeilingADesignThatFailsACornerIsRefused) {
  struct Case {
    const char* name;
    double frequencyHz;
    bool pnp;
    bool holds;
  } cases[] = {
      {"2N5089 below its ceiling", 1.3e6, false, true},
      {"2N5087 below its ceiling", 1e6, true, true},
      // Above those the faster parts hold (DesignsAcrossTheRange...), up
      // to their own ceilings.
      {"BFR92P above its ceiling", 10e6, false, false},
      {"BC856BM above its ceiling", 2.8e6, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrimResult t = trimDesign(c.frequencyHz, 5000, c.pnp, stock());
    ASSERT_TRUE(t.error.empty()) << t.error;
    if (c.holds) {
      EXPECT_EQ(t.verdict, TrimVerdict::kTrimmed) << noDesignReasonText(t);
      EXPECT_TRUE(std::all_of(t.check.corners.begin(), t.check.corners.end(),
                              [](const CornerCheck& k) { return k.holds; }));
      continue;
    }
    ASSERT_NE(t.verdict, TrimVerdict::kTrimmed);
    ASSERT_TRUE(t.noDesign && t.noDesign->failedCorner) << trimVerdictName(t.verdict);
    const FailedCorner& failed = *t.noDesign->failedCorner;
    const std::string reason = noDesignReasonText(t);
    EXPECT_NE(reason.find(cornerText(failed.corner)), std::string::npos) << reason;
    const auto measured = measureOnItsOwn(atCorner(t.circuit, failed.corner), "trim-refused");
    const bool holdsOnItsOwn = measured && measured->outputVrms > kOscillationThresholdVrms &&
                               std::fabs(measured->frequencyHz / c.frequencyHz - 1) <= failed.aim;
    EXPECT_FALSE(holdsOnItsOwn) << cornerText(failed.corner);
  }
}

// The ceiling an above-the-ceiling answer names is where the search itself
// stops finding a design into that load: a little below it the search
// finds one, a little above it none, and the trim there is refused as
// above the ceiling with the same ceiling (or, where an unloaded circuit
// would still run, as too heavy a load).
TEST(Trim, TheCeilingIsWhereTheSearchStopsFindingADesign) {
  struct Case {
    const char* name;
    bool pnp;
    double loadOhms;
  } cases[] = {{"BC856BM into 5 kohm", true, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Far above every ceiling of the polarity: the faster part's is named.
    const TrimResult far = trimDesign(10e6, c.loadOhms, c.pnp, stock());
    ASSERT_EQ(far.verdict, TrimVerdict::kAboveCeiling) << trimVerdictName(far.verdict);
    ASSERT_TRUE(far.noDesign->fastTransistor);
    const double ceiling = far.noDesign->ceilingHz;
    EXPECT_GT(ceiling, 2e6);
    EXPECT_LT(ceiling, 8e6);
    char named[32];
    std::snprintf(named, sizeof named, "above about %.3g MHz", ceiling / 1e6);
    EXPECT_NE(noDesignReasonText(far).find(named), std::string::npos) << noDesignReasonText(far);
    const TrimOptions options;
    EXPECT_TRUE(searchDesign({0.97 * ceiling, c.loadOhms, c.pnp, true}, stock(), options).chosen.has_value());
    EXPECT_FALSE(searchDesign({1.03 * ceiling, c.loadOhms, c.pnp, true}, stock(), options).chosen.has_value());
    const TrimResult above = trimDesign(1.03 * ceiling, c.loadOhms, c.pnp, stock());
    const bool unloadedRuns = searchDesign({1.03 * ceiling, 1e9, c.pnp, true}, stock(), options).chosen.has_value();
    EXPECT_EQ(above.verdict, unloadedRuns ? TrimVerdict::kLoadTooHeavy : TrimVerdict::kAboveCeiling)
        << trimVerdictName(above.verdict);
    if (!unloadedRuns) {
      EXPECT_NEAR(above.noDesign->ceilingHz / ceiling, 1, 0.03);
    }
  }
}

// What the report says a faster part's board needs, against ngspice: the
// trimmed design at the top of the part's range, its netlist as exported
// with the lead inductance in the emitter (between Q1 and RES) and with the
// stray capacitance at the base and at the collector, each measured on its
// own against the netlist without it.
TEST(BoardNeeds, WhatTheReportStatesHoldsOnTheSimulator) {
  for (bool pnp : {false, true}) {
    const double topHz = trimCeilingHz(pnp, true);
    const TrimResult t = trimDesign(topHz, 5000, pnp, stock());
    ASSERT_EQ(t.verdict, TrimVerdict::kTrimmed) << noDesignReasonText(t) << t.error;
    const auto board = boardNeeds(t.circuit);
    ASSERT_TRUE(board.has_value());
    SCOPED_TRACE(std::string(board->part));
    EXPECT_EQ(board->part, transistorModel(t.circuit).part);
    EXPECT_EQ(board->package, transistorModel(t.circuit).package);
    EXPECT_EQ(board->measuredAtHz, topHz);
    const std::string netlist = writeNetlist(t.circuit);
    auto withAddition = [&](const std::string& what) {
      std::string text = netlist;
      if (what == "emitter") {
        const std::string q1 = "Q1 collector base emitter ";
        text.replace(text.find(q1), q1.size(), "Q1 collector base lead ");
        text.insert(text.find("\nRC "), "\nLEMITTER lead emitter " + spiceNumber(board->emitterHenries));
      } else {
        text.insert(text.find("\nRC "), "\nCSTRAY " + what + " 0 " + spiceNumber(board->strayFarads));
      }
      return text;
    };
    std::vector<std::string> netlists{netlist, withAddition("emitter"), withAddition("base"),
                                      withAddition("collector")};
    std::vector<std::optional<Measured>> measured(netlists.size());
    parallelFor(netlists.size(), 0, [&](std::size_t i) {
      const auto directory = testing::uniqueTestPath("board-" + std::to_string(i));
      std::filesystem::create_directories(directory);
      const SimulatorRun run = runSimulator(netlists[i], directory, "board", SimulatorProgram{});
      std::istringstream in(run.output);
      Measured m;
      int seen = 0;
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string quantity, equals;
        double value = 0;
        if (!(words >> quantity >> equals >> value) || equals != "=") continue;
        if (quantity == "frequency") m.frequencyHz = value, ++seen;
        if (quantity == "vout_rms") m.outputVrms = value, ++seen;
      }
      if (seen == 2) measured[i] = m;
      std::filesystem::remove_all(directory);
    });
    for (const auto& m : measured) ASSERT_TRUE(m.has_value());
    const double f0 = measured[0]->frequencyHz, v0 = measured[0]->outputVrms;
    // The emitter's lead moves it no more than stated (within 0.01 % of
    // the figure), and the strays no more than the worse of the two, whose
    // output falls no further than stated (within 1 %).
    EXPECT_LE(std::fabs(measured[1]->frequencyHz / f0 - 1), std::fabs(board->emitterShift) + 1e-4);
    double worstShift = 0, worstOutput = 0;
    for (std::size_t i : {2u, 3u}) {
      worstShift = std::max(worstShift, std::fabs(measured[i]->frequencyHz / f0 - 1));
      worstOutput = std::min(worstOutput, measured[i]->outputVrms / v0 - 1);
    }
    EXPECT_NEAR(worstShift, std::fabs(board->strayShift), 1e-4 + 0.1 * std::fabs(board->strayShift));
    EXPECT_GE(worstOutput, board->strayOutputChange - 0.01);
  }
}

// 100 circuits with every part anywhere in its band: at least 99 % of them
// oscillate. The spread of their frequency is the phase capacitors' (10 %
// film here); it is recorded, not bounded.
// With cores to spare the first round runs the candidates' corners beside
// them: on one thread or on many, the trim gives the same design with the
// same figures at every corner.
TEST(Trim, TheSameDesignOnOneThreadAsWithCornersRunBeside) {
  std::vector<TrimResult> results;
  for (unsigned threads : {1u, 32u}) {
    TrimOptions options;
    options.threads = threads;
    results.push_back(trimDesign(3300, 10000, false, stock(), options));
  }
  const TrimResult& one = results[0];
  const TrimResult& many = results[1];
  ASSERT_EQ(one.verdict, TrimVerdict::kTrimmed) << one.error;
  ASSERT_EQ(many.verdict, TrimVerdict::kTrimmed) << many.error;
  EXPECT_EQ(many.rounds, one.rounds);
  for (auto part : {&OscillatorCircuit::r3, &OscillatorCircuit::r4, &OscillatorCircuit::res, &OscillatorCircuit::re,
                    &OscillatorCircuit::rc, &OscillatorCircuit::c1, &OscillatorCircuit::c3}) {
    EXPECT_EQ(many.circuit.*part, one.circuit.*part);
  }
  ASSERT_EQ(many.check.corners.size(), one.check.corners.size());
  ASSERT_GT(one.check.corners.size(), 3u);
  for (std::size_t i = 0; i < one.check.corners.size(); ++i) {
    SCOPED_TRACE(cornerText(one.check.corners[i].corner));
    EXPECT_EQ(many.check.corners[i].simulation.frequencyHz, one.check.corners[i].simulation.frequencyHz);
    EXPECT_EQ(many.check.corners[i].simulation.amplitudeVrms, one.check.corners[i].simulation.amplitudeVrms);
  }
}

// Near the 2N5089's ceiling no level reaches the target margin with the
// current for 1 V, and the search takes one with extra current: the first
// round starts from the current for the output that extra would give, so
// the trim no longer spends a round finding it out (three rounds before).
TEST(Trim, ALevelWithExtraCurrentStartsFromTheCurrentForItsOutput) {
  constexpr double kHz = 1.2e6;
  const DesignSearch search = searchDesign({kHz, 5000, false, false}, stock(), TrimOptions{});
  ASSERT_TRUE(search.chosen.has_value()) << search.error;
  EXPECT_GT(search.chosen->bias.currentFactor, 1);
  const TrimResult t = trimDesign(kHz, 5000, false, stock());
  ASSERT_EQ(t.verdict, TrimVerdict::kTrimmed) << trimVerdictName(t.verdict) << t.error;
  EXPECT_LE(t.rounds, 2);
  ASSERT_TRUE(t.check.simulation.amplitudeVrms.has_value());
  EXPECT_NEAR(*t.check.simulation.amplitudeVrms, kTargetAmplitudeVrms, kAmplitudeAim);
}

TEST(Trim, NearlyEveryCircuitWithinThePartsTolerancesOscillates) {
  const TrimResult t = trimDesign(10000, 5000, false, stock());
  ASSERT_EQ(t.verdict, TrimVerdict::kTrimmed) << noDesignReasonText(t) << t.error;
  PartTolerances tolerances;
  tolerances.c1 = stock().capacitorTolerance(t.circuit.c1);
  tolerances.c2 = stock().capacitorTolerance(t.circuit.c2);
  tolerances.cPhase = stock().capacitorTolerance(t.circuit.c3);
  // The trim's own transients: 300 periods, long enough for a circuit that
  // starts in time.
  SimulationOptions quick;
  quick.first.periods = 300;
  const ToleranceSummary s = runToleranceAnalysis(t.circuit, tolerances, 100, 1, quick);
  EXPECT_EQ(s.simulationFailures, 0);
  EXPECT_LE(s.failedToOscillate, 1);
  ASSERT_TRUE(s.frequency.has_value());
  ::testing::Test::RecordProperty("percentile5", std::to_string(s.frequency->percentile5Hz));
  ::testing::Test::RecordProperty("percentile95", std::to_string(s.frequency->percentile95Hz));
  EXPECT_LT(s.frequency->percentile5Hz, 10000);
  EXPECT_GT(s.frequency->percentile95Hz, 10000);
}

TEST(Trim, WhereNoDesignCanWorkItSaysWhyAndWhatItWouldTake) {
  struct Case {
    const char* name;
    double frequencyHz, loadOhms;
    bool pnp;
    TrimVerdict verdict;
    const char* reason;
    const char* remedy;
  } cases[] = {
      // Above the faster PNP's ceiling: what limits is its collector-base
      // capacitance and its lowest current gain, not fT.
      {"above the ceiling", 10e6, 5000, true, TrimVerdict::kAboveCeiling,
       "the BC856BM's collector-base capacitance (1.7 pF at 10 V) loads the phase network",
       "a PNP transistor with less collector-base capacitance and a narrower current-gain spread than the "
       "BC856BM's; or the NPN design, which reaches 8 MHz with the BFR92P"},
      {"too heavy a load", 1000, 10, false, TrimVerdict::kLoadTooHeavy, "into 10 ohm", "a load of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrimResult t = trimDesign(c.frequencyHz, c.loadOhms, c.pnp, stock());
    EXPECT_EQ(t.verdict, c.verdict) << trimVerdictName(t.verdict);
    const std::string reason = noDesignReasonText(t), remedy = noDesignRemedyText(t);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(remedy.find(c.remedy), std::string::npos) << remedy;
    EXPECT_LT(t.bestLoopGain, kLeastLoopGain);
  }
  TrimOptions missing;
  missing.simulation.program = "quarlent-no-such-simulator";
  const TrimResult t = trimDesign(1000, 5000, false, stock(), missing);
  EXPECT_EQ(t.verdict, TrimVerdict::kFailed);
  EXPECT_NE(t.error.find("could not be started"), std::string::npos) << t.error;
}

// The operating points of the search's levels, each with the gain scaled
// three ways, 108 circuits: the same to the last bit in two runs of 54 as
// in seven of 15 or 16, each point found from the start whichever run it
// falls to and whatever came before it there.
TEST(OperatingPoints, TheSameHoweverTheCircuitsAreSharedAmongRuns) {
  const TrimTarget target{1.2e6, 5000, false, false};
  std::vector<OscillatorCircuit> circuits;
  for (const auto& group : levelGroups()) {
    for (const Level& level : group) {
      const OscillatorCircuit c = biasCircuit(target, level, stock());
      for (double scale : {1.0, 0.5, 2.0}) {
        circuits.push_back(c);
        circuits.back().currentGainScale = scale;
      }
    }
  }
  ASSERT_GT(circuits.size(), 100u);
  const OperatingPoints apart = findOperatingPoints(circuits, SimulatorProgram{}, {}, 1);
  const OperatingPoints beside = findOperatingPoints(circuits, SimulatorProgram{}, {}, 16);
  ASSERT_TRUE(apart.error.empty()) << apart.error;
  ASSERT_TRUE(beside.error.empty()) << beside.error;
  ASSERT_EQ(apart.points.size(), circuits.size());
  ASSERT_EQ(beside.points.size(), circuits.size());
  for (std::size_t i = 0; i < circuits.size(); ++i) {
    SCOPED_TRACE(i);
    const TransistorOperatingPoint& a = apart.points[i];
    const TransistorOperatingPoint& b = beside.points[i];
    for (auto field : {&TransistorOperatingPoint::collectorAmps, &TransistorOperatingPoint::collectorEmitterVolts,
                       &TransistorOperatingPoint::gm, &TransistorOperatingPoint::gpi, &TransistorOperatingPoint::gmu,
                       &TransistorOperatingPoint::gx, &TransistorOperatingPoint::go, &TransistorOperatingPoint::cpi,
                       &TransistorOperatingPoint::cmu, &TransistorOperatingPoint::cbx}) {
      EXPECT_EQ(b.*field, a.*field);
    }
  }
  // Not one point the same as the next: each circuit's own.
  EXPECT_NE(apart.points[0].collectorAmps, apart.points[3].collectorAmps);
}

// The loop gain's model against a transient kept small: the oscillation
// grows at the rate and runs at the frequency the closed loop's natural
// frequency gives.
TEST(LoopGain, PredictsTheSmallSignalTransient) {
  OscillatorCircuit c;
  c.frequencyHz = 1000;
  c.loadOhms = 5000;
  c.rc = 2000;
  c.r1 = 19600;
  c.r2 = 3570;
  c.res = 34;
  c.re = 909;
  c.c1 = 4.7e-6;
  c.c2 = 330e-9;
  c.c3 = c.c4 = c.c5 = 33e-9;
  c.r3 = 2100;
  c.r4 = 2550;
  const OperatingPoints bias = findOperatingPoints({c}, SimulatorProgram{});
  ASSERT_TRUE(bias.error.empty()) << bias.error;
  const auto crossing = findLoopCrossing(c, bias.points[0], 1000);
  ASSERT_TRUE(crossing.has_value());
  EXPECT_GT(crossing->gain, 1.1);
  const auto natural = naturalFrequency(c, bias.points[0], *crossing);
  ASSERT_TRUE(natural.has_value());

  // A kick of a nanoampere: 30 periods later the output is still some
  // tens of millivolts, far from any limiting.
  const auto directory = testing::uniqueTestPath("loop-gain");
  std::filesystem::create_directories(directory);
  const double period = 1.0 / 1000;
  NetlistOptions options;
  std::ostringstream control;
  control << "IKICK 0 base PWL(0 0 10u 1n 250u 1n 260u 0)\n"
          << ".tran 10u " << 40 * period << " 0 10u\n.control\nrun\nwrdata " << (directory / "wave.data").string()
          << " v(out)\nquit\n.endc\n";
  options.control = control.str();
  const SimulatorRun run = runSimulator(writeNetlist(c, options), directory, "small", SimulatorProgram{});
  ASSERT_TRUE(run.error.empty()) << run.error;
  const auto wave = readWaveformData(directory / "wave.data", WaveformBounds{4001, 40 * period});
  ASSERT_TRUE(wave.has_value());
  const auto early = measureWaveform(*wave, 5 * period, 15 * period);
  const auto late = measureWaveform(*wave, 20 * period, 30 * period);
  ASSERT_TRUE(early && late);
  EXPECT_LT(late->rmsVolts, 0.05);
  const double measuredGrowth = std::log(late->rmsVolts / early->rmsVolts) / 15;  // nepers a period
  EXPECT_NEAR(measuredGrowth / natural->nepersPerPeriod, 1, 0.01);
  // Within what the transient's hundred steps a period make of a growing
  // sine's crossings.
  EXPECT_NEAR(late->frequencyHz / natural->frequencyHz, 1, 0.003);
  // That fast growth runs well below the crossing: the large signal then
  // pulls the steady oscillation below the crossing too (the trim aims
  // for that), if by less.
  EXPECT_LT(natural->frequencyHz, 0.97 * crossing->frequencyHz);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace quarlent
