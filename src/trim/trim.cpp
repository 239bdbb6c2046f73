#include "trim/trim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/parallel_for.h"
#include "simulation/transistor_models.h"
#include "trim/bias.h"
#include "trim/gain.h"
#include "trim/no_design.h"
#include "trim/search.h"
#include "trim/stock_rounding.h"

namespace quarlent {

namespace {

// The first round tries two circuits, one for each end of the usual range
// of the large signal's pull; later rounds use what the first measured.
// (At the margin of 1.3 the pull runs some 22 % to 27 % of the loop gain
// above 1: -0.20 and -0.25 left the nearer of the two 0.5 % to 0.6 % low
// from 0.1 Hz to 100 kHz.)
constexpr double kFirstPulls[] = {-0.22, -0.27};
// A circuit that starts in time has settled well before the simulation
// check's 400 periods: the trim's transients run this many (the last 100
// of them measured, as always), a quarter less.
constexpr double kQuickCheckPeriods = 300;
// The corners of a circuit that starts in time: the run is judged as any
// other (a corner still growing or falling at its end runs again, longer),
// and most have settled within this many.
constexpr double kCornerCheckPeriods = 200;
// Rounds stop when the frequency is this close (inside the aim, so that a
// part of the pull not foreseen does not carry it out) and the amplitude
// within kAmplitudeStop.
constexpr double kFrequencyStop = 0.004;
constexpr double kAmplitudeStop = 0.12;
// The output level is an aim only into loads this light or lighter.
constexpr double kLightestLoadForLevel = 5000;

double startUpPeriodsOf(const OscillatorCircuit& c, const TransistorOperatingPoint& q, const LoopCrossing& crossing) {
  const auto natural = naturalFrequency(c, q, crossing);
  return natural ? startUpPeriods(natural->nepersPerPeriod) : INFINITY;
}

// Step 4 for each pull tried in a round (side by side): the stock
// circuits, each pair of R3 and R4 once.
std::vector<StockCircuit> stockCandidates(const OscillatorCircuit& solved, const TransistorOperatingPoint& q,
                                          double targetHz, const std::vector<double>& pulls, double margin,
                                          const StockValues& stock, unsigned threads) {
  std::vector<std::optional<StockCircuit>> rounded(pulls.size());
  parallelFor(pulls.size(), threads,
              [&](std::size_t i) { rounded[i] = roundToStock(solved, q, targetHz, pulls[i], margin, stock, threads); });
  std::vector<StockCircuit> candidates;
  for (const std::optional<StockCircuit>& c : rounded) {
    if (!c) continue;
    const bool again = std::any_of(candidates.begin(), candidates.end(), [&](const StockCircuit& o) {
      return o.circuit.r3 == c->circuit.r3 && o.circuit.r4 == c->circuit.r4;
    });
    if (!again) candidates.push_back(*c);
  }
  return candidates;
}

// The corners' runs after a round run with `runOptions`: the same, but
// shorter for a circuit that starts in time.
SimulationOptions cornerOptionsFor(const SimulationOptions& runOptions) {
  SimulationOptions cornerOptions = runOptions;
  if (cornerOptions.first.periods == kQuickCheckPeriods) cornerOptions.first.periods = kCornerCheckPeriods;
  return cornerOptions;
}

// Transients of several circuits at once: their results in order, or the
// error of the first that failed.
struct Transients {
  std::vector<SimulationResult> results;
  std::string error;
};

// The circuits from `later` on run with `laterOptions`.
Transients runTransients(const std::vector<OscillatorCircuit>& circuits, const SimulationOptions& options,
                         unsigned threads, std::size_t later = SIZE_MAX,
                         const SimulationOptions* laterOptions = nullptr) {
  Transients t;
  t.results.resize(circuits.size());
  parallelFor(circuits.size(), threads, [&](std::size_t i) {
    t.results[i] = simulateCircuit(circuits[i], i >= later && laterOptions ? *laterOptions : options);
  });
  for (const SimulationResult& s : t.results) {
    if (s.verdict == SimulationVerdict::kFailed) {
      t.error = s.error;
      break;
    }
  }
  return t;
}

// The candidate that ran nearest the target, and the pull measured on all
// of them (nothing where none could be measured).
struct Nearest {
  std::size_t index = 0;
  std::optional<double> pull;
};

Nearest nearestCandidate(const std::vector<StockCircuit>& candidates, const std::vector<SimulationResult>& checks,
                         double targetHz) {
  Nearest nearest;
  double measuredPull = 0;
  int measured = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const SimulationResult& s = checks[i];
    if (!s.oscillates() || !s.frequencyHz) continue;
    const LoopCrossing& crossing = candidates[i].crossing;
    if (crossing.gain > 1) {
      measuredPull += (*s.frequencyHz / crossing.frequencyHz - 1) / (crossing.gain - 1);
      ++measured;
    }
    const SimulationResult& best = checks[nearest.index];
    if (!best.oscillates() || !best.frequencyHz ||
        std::fabs(*s.frequencyHz / targetHz - 1) < std::fabs(*best.frequencyHz / targetHz - 1)) {
      nearest.index = i;
    }
  }
  if (measured > 0) nearest.pull = measuredPull / measured;
  return nearest;
}

// The reported aims the trimmed design misses.
std::vector<TrimShortfall> shortfallsOf(const TrimResult& result, const TrimTarget& target) {
  std::vector<TrimShortfall> shortfalls;
  const SimulationResult& s = result.check.simulation;
  const bool levelIsAnAim = target.loadOhms >= kLightestLoadForLevel;
  const double amplitude = *s.amplitudeVrms;
  if (levelIsAnAim && std::fabs(amplitude / kTargetAmplitudeVrms - 1) > kAmplitudeAim) {
    shortfalls.push_back({TrimShortfallKind::kOutputLevel, amplitude});
  }
  const auto spread = cornerSpread(result.check.corners, target.frequencyHz);
  if (levelIsAnAim && spread &&
      (spread->lowestVrms < kTargetAmplitudeVrms * (1 - kAmplitudeAim) ||
       spread->highestVrms > kTargetAmplitudeVrms * (1 + kAmplitudeAim))) {
    shortfalls.push_back({TrimShortfallKind::kOutputRange, spread->lowestVrms, spread->highestVrms});
  }
  if (s.distortion && *s.distortion > kDistortionAim) shortfalls.push_back({TrimShortfallKind::kDistortion, *s.distortion});
  return shortfalls;
}

// The first corner a checked design fails at: the typical one when its
// frequency misses kFrequencyAim, otherwise the first that stops or
// leaves kCornerAim; nothing when it holds everywhere.
std::optional<FailedCorner> failedCornerOf(const CircuitCheck& check, double targetHz) {
  for (const CornerCheck& c : check.corners) {
    const bool typical = &c == &check.corners.front();
    const double aim = typical ? kFrequencyAim : kCornerAim;
    const SimulationResult& s = c.simulation;
    const bool runs = s.oscillates() && s.frequencyHz;
    const double error = runs ? *s.frequencyHz / targetHz - 1 : 0;
    if (runs && std::fabs(error) <= aim) continue;
    FailedCorner failed{c.corner, s.verdict, std::nullopt, aim};
    if (runs) failed.error = error;
    return failed;
  }
  return std::nullopt;
}

// `result` with the verdict and the reason of no design here.
TrimResult& noDesign(TrimResult& result, const TrimTarget& target, const StockValues& stock,
                     const TrimOptions& options) {
  const NoDesign why = explainNoDesign(target, stock, options);
  result.verdict = why.verdict;
  result.noDesign = why.reason;
  return result;
}

}  // namespace

const char* trimVerdictName(TrimVerdict verdict) {
  switch (verdict) {
    case TrimVerdict::kTrimmed: return "trimmed";
    case TrimVerdict::kAboveCeiling: return "above the ceiling";
    case TrimVerdict::kLoadTooHeavy: return "load too heavy";
    case TrimVerdict::kDoesNotHold: return "does not hold";
    case TrimVerdict::kFailed: break;
  }
  return "trim failed";
}

// Measured by trims into 5 kohm: the 2N5089's designs hold at every corner
// of the board to 1.3 MHz and the 2N5087's to 1 MHz; the BC856BM's from
// there to 2.6 MHz (not at 2.5 MHz into 5 kohm, none at 2.8 MHz). The
// BFR92P's frequency spreads 3.5 to 4.7 % over the corners, against the aim
// of 2 % either side: of 1.5 to 10 MHz in steps of 0.5 MHz, designs into
// 5 kohm hold at 3, 5, 5.5, 6, 6.5 and 8 MHz (into 100 kohm at 1.5, 2.5,
// 3.5, 5.5, 6, 6.5, 7.5 and 8 MHz), and at none above 8 MHz.
double trimCeilingHz(bool pnp, bool fast) {
  if (fast) return pnp ? 2.6e6 : 8e6;
  return pnp ? 1e6 : 1.3e6;
}

namespace {

// What one attempt at a margin gave: a checked design (its corners run),
// no design at all here (the search's circuit found no stock values that
// start), or the simulator's failure.
struct Attempt {
  TrimResult result;
  bool noDesign = false;
  double loopGain = 0;  // the small-signal gain the attempt set at the aim
  std::optional<FailedCorner> failed;
};

// The corners of `circuit` other than the typical one, as circuits.
std::vector<OscillatorCircuit> cornerCircuits(const OscillatorCircuit& circuit,
                                              const std::vector<BoardCorner>& corners) {
  std::vector<OscillatorCircuit> circuits;
  for (std::size_t i = 1; i < corners.size(); ++i) circuits.push_back(atCorner(circuit, corners[i]));
  return circuits;
}

// Steps 3 to 5 at `level` for `margin`, round by round, then the chosen
// circuit at every corner of the board.
Attempt trimAtMargin(const TrimTarget& target, const ChosenLevel& level, double margin, const StockValues& stock,
                     const TrimOptions& options) {
  Attempt attempt;
  TrimResult& result = attempt.result;
  const double frequencyHz = target.frequencyHz;
  const double leastRes = stock.resistors.front();
  const double taper = level.network.taper;
  BiasPoint bias = level.bias;
  GainSet start = setGain(level.network.circuit, bias.q1,
                          crossingAimHz(frequencyHz, kPullPerExcessGain, margin), taper, margin, leastRes);
  // Short of the margin the pull is smaller: the aim for the gain there is.
  const double reach = std::min(margin, start.loopGain);
  if (reach < margin) {
    start = setGain(level.network.circuit, bias.q1, crossingAimHz(frequencyHz, kPullPerExcessGain, reach),
                    taper, margin, leastRes);
  }
  attempt.loopGain = start.loopGain;
  if (start.loopGain < kLeastLoopGain) {
    attempt.noDesign = true;
    return attempt;
  }
  OscillatorCircuit solved = start.circuit;
  std::vector<BoardCorner> corners = boardCorners(solved);
  if (!options.allCorners) corners.resize(3);
  std::vector<SimulationResult> atCorners;  // the corners other than the typical one

  double pull = kPullPerExcessGain;
  // A new emitter total for an output `amplitudeError` off, and a new
  // operating point (the gain is then set again at it); false when the
  // simulator failed.
  auto correctCurrent = [&](double amplitudeError) {
    const BiasPoints fresh = correctedBias(bias, amplitudeError, stock, options);
    if (!fresh.error.empty()) {
      result.error = fresh.error;
      return false;
    }
    bias = fresh.points[0];
    solved.res = bias.circuit.res;
    solved.re = bias.circuit.re;
    return true;
  };
  // With the 2N5089 or 2N5087, a level with extra current for its gain
  // gives about that much more than 1 V (1.55 to 1.66 V near their
  // ceilings): the first round starts from the current a round that
  // measured it would set, with the gain set again at it, which saves that
  // round. (The faster parts' designs that hold at every corner, some
  // frequencies only, held less often so: theirs start as they are.)
  if (bias.currentFactor > 1 && !bias.circuit.fastTransistor) {
    if (!correctCurrent(bias.currentFactor - 1)) return attempt;
    solved = setGain(solved, bias.q1, crossingAimHz(frequencyHz, pull, reach), taper, margin, leastRes).circuit;
  }
  SimulationOptions runOptions;
  for (int round = 1; round <= options.rounds; ++round) {
    // Step 4 for each pull tried this round (two in the first, one later),
    // then their transients with the typical transistor, at once.
    const std::vector<double> pulls = round == 1
                                          ? std::vector<double>(std::begin(kFirstPulls), std::end(kFirstPulls))
                                          : std::vector<double>{pull};
    const std::vector<StockCircuit> candidates =
        stockCandidates(solved, bias.q1, frequencyHz, pulls, reach, stock, options.threads);
    if (candidates.empty()) {
      attempt.noDesign = true;
      return attempt;
    }
    // After the first round the corners run beside the typical transistor:
    // that round is expected to be the last. In the first round they run
    // beside the candidates where the cores allow, for as many candidates
    // as there are cores for, in their order (the first is the one most
    // often chosen): the first round is most often the last too. In every
    // round they are the very runs the corners would have after it (the
    // corners' plan, shorter than the candidates' for a circuit that starts
    // in time), and serve only when their candidate is chosen and the round
    // is the last.
    const std::size_t perCandidate = corners.size() - 1;
    const std::size_t cores = poolSize(options.threads);
    const std::size_t withCorners =
        round > 1 ? 1
                  : (perCandidate == 0 || cores <= candidates.size()
                         ? 0
                         : std::min(candidates.size(), (cores - candidates.size()) / perCandidate));
    std::vector<OscillatorCircuit> runs;
    for (const StockCircuit& c : candidates) runs.push_back(c.circuit);
    for (std::size_t k = 0; k < withCorners; ++k) {
      for (OscillatorCircuit& c : cornerCircuits(candidates[k].circuit, corners)) runs.push_back(c);
    }
    // A circuit that starts slowly gets a first run long enough for it.
    double slowest = 0;
    for (const StockCircuit& c : candidates) {
      slowest = std::max(slowest, startUpPeriodsOf(c.circuit, bias.q1, c.crossing));
    }
    runOptions = optionsForStartUp(options.simulation, slowest);
    if (slowest <= kLongestStartUpPeriods) runOptions.first.periods = kQuickCheckPeriods;
    // The corners as they would run after the round, in every round.
    const SimulationOptions cornerOptions = cornerOptionsFor(runOptions);
    const Transients checks =
        runTransients(runs, runOptions, options.threads, candidates.size(), &cornerOptions);
    if (!checks.error.empty()) {
      result.error = checks.error;
      return attempt;
    }
    const Nearest nearest = nearestCandidate(candidates, checks.results, frequencyHz);
    const StockCircuit& chosen = candidates[nearest.index];
    result.rounds = round;
    result.circuit = chosen.circuit;
    result.check.loop = chosen.crossing;
    result.check.startUpPeriods = startUpPeriodsOf(chosen.circuit, bias.q1, chosen.crossing);
    result.check.simulation = checks.results[nearest.index];
    atCorners.clear();
    if (nearest.index < withCorners) {
      const auto from = checks.results.begin() + static_cast<long>(candidates.size() + nearest.index * perCandidate);
      atCorners.assign(from, from + static_cast<long>(perCandidate));
    }

    const SimulationResult& s = checks.results[nearest.index];
    const bool last = round == options.rounds;
    bool done = last || !s.oscillates() || !s.frequencyHz || !s.amplitudeVrms;
    double amplitudeError = 0;
    if (!done) {
      amplitudeError = *s.amplitudeVrms / kTargetAmplitudeVrms - 1;
      done = std::fabs(*s.frequencyHz / frequencyHz - 1) <= kFrequencyStop &&
             std::fabs(amplitudeError) <= kAmplitudeStop;
    }
    if (done) break;
    if (nearest.pull) pull = *nearest.pull;
    const double aimHz = crossingAimHz(frequencyHz, pull, reach);
    if (std::fabs(amplitudeError) > kAmplitudeStop && !correctCurrent(amplitudeError)) return attempt;
    solved = setGain(solved, bias.q1, aimHz, taper, margin, leastRes).circuit;
  }

  const SimulationResult& s = result.check.simulation;
  if (!s.oscillates() || !s.frequencyHz || !s.amplitudeVrms) {
    attempt.failed = FailedCorner{corners.front(), s.verdict, std::nullopt, kFrequencyAim};
    return attempt;
  }
  // Step 5 at the corners, unless the last round ran them beside.
  if (atCorners.empty()) {
    const Transients more =
        runTransients(cornerCircuits(result.circuit, corners), cornerOptionsFor(runOptions), options.threads);
    if (!more.error.empty()) {
      result.error = more.error;
      return attempt;
    }
    atCorners = more.results;
  }
  result.check.corners.push_back({corners.front(), s, holdsAt(s, frequencyHz)});
  for (std::size_t i = 0; i < atCorners.size(); ++i) {
    result.check.corners.push_back({corners[i + 1], atCorners[i], holdsAt(atCorners[i], frequencyHz)});
  }
  // The first two other corners are the ends of the gain spread on the
  // bench.
  result.check.gainEnds = {{corners[1].currentGain, atCorners[0]}, {corners[2].currentGain, atCorners[1]}};
  attempt.failed = failedCornerOf(result.check, frequencyHz);
  return attempt;
}

// Where an attempt runs off the aim at a corner only because its corners
// sit off-centre about the target (their spread would fit the aim): the
// same margin again, aimed by the middle of that spread (so that the
// typical corner moves no further than kFrequencyAim allows), its corners
// judged against the real target. Nothing where re-aiming cannot help.
std::optional<Attempt> centredAttempt(const Attempt& attempt, const TrimTarget& target, const ChosenLevel& level,
                                      double margin, const StockValues& stock, const TrimOptions& options) {
  double lowest = INFINITY, highest = -INFINITY;
  for (const CornerCheck& c : attempt.result.check.corners) {
    const SimulationResult& s = c.simulation;
    if (!s.oscillates() || !s.frequencyHz) return std::nullopt;
    const double error = *s.frequencyHz / target.frequencyHz - 1;
    lowest = std::min(lowest, error);
    highest = std::max(highest, error);
  }
  // Room to spare either side after centring, and a typical corner that
  // stays within its own aim.
  constexpr double kCentredFill = 0.995;
  const double middle = (lowest + highest) / 2;
  if (highest - lowest > 2 * kCornerAim * kCentredFill || std::fabs(middle) > kFrequencyAim) return std::nullopt;
  TrimTarget aimed = target;
  aimed.frequencyHz = target.frequencyHz * (1 - middle);
  Attempt again = trimAtMargin(aimed, level, margin, stock, options);
  if (!again.result.error.empty() || again.noDesign) return again;
  again.result.circuit.frequencyHz = target.frequencyHz;
  for (CornerCheck& c : again.result.check.corners) c.holds = holdsAt(c.simulation, target.frequencyHz);
  again.failed = failedCornerOf(again.result.check, target.frequencyHz);
  return again;
}

// The levels to try after the chosen one fails a corner, at most
// kOtherLevels: where a corner stopped, those with more loop gain, the
// most first; where one ran off the aim, those whose frequency moves less
// over the current-gain spread, the least first. The chosen one stays
// first in the list.
std::vector<const ChosenLevel*> otherLevels(const DesignSearch& search, bool stops) {
  const ChosenLevel& chosen = *search.chosen;
  std::vector<const ChosenLevel*> levels;
  for (const ChosenLevel& l : search.others) {
    if (stops ? l.network.loopGain > chosen.network.loopGain : l.gainEndShift < chosen.gainEndShift) {
      levels.push_back(&l);
    }
  }
  std::stable_sort(levels.begin(), levels.end(), [&](const ChosenLevel* a, const ChosenLevel* b) {
    return stops ? a->network.loopGain > b->network.loopGain : a->gainEndShift < b->gainEndShift;
  });
  levels.resize(std::min(levels.size(), kOtherLevels));
  levels.insert(levels.begin(), &chosen);
  return levels;
}

// The trim with the transistor the target names.
TrimResult trimWith(const TrimTarget& target, const StockValues& stock, const TrimOptions& options) {
  TrimResult result;
  const DesignSearch search = searchDesign(target, stock, options);
  result.bestLoopGain = search.bestLoopGain;
  if (!search.error.empty()) {
    result.error = search.error;
    return result;
  }
  if (!search.chosen) return noDesign(result, target, stock, options);

  // The chosen level, then others the search offers, until a design holds
  // at every corner.
  std::optional<Attempt> first;
  std::vector<const ChosenLevel*> levels{&*search.chosen};
  for (std::size_t l = 0; l < levels.size(); ++l) {
    // The first margin, then more where a corner stopped (while the
    // circuit has more to give) or less where one ran off the aim; then
    // the middle between the two, where both happened.
    double margin = kTargetLoopGain;
    const int margins = l == 0 ? kMarginsTried : kOtherLevelMargins;
    // The margins tried that stopped a corner and that ran one off.
    std::vector<double> stopped, ranOff;
    for (int tried = 0; tried <= margins; ++tried) {
      if (tried == margins) {
        // Past the steps: the middle between the most margin that stopped a
        // corner and the least that ran one off, unless near one tried.
        if (stopped.empty() || ranOff.empty()) break;
        const double most = *std::max_element(stopped.begin(), stopped.end());
        const double least = *std::min_element(ranOff.begin(), ranOff.end());
        if (least - most < 2 * kLeastMarginStep) break;
        margin = (most + least) / 2;
        bool near = false;
        for (const std::vector<double>* seen : {&stopped, &ranOff}) {
          for (double m : *seen) near = near || std::fabs(m - margin) < kLeastMarginStep;
        }
        if (near) break;
      }
      Attempt attempt = trimAtMargin(target, *levels[l], margin, stock, options);
      if (!attempt.result.error.empty()) return attempt.result;
      if (attempt.failed && attempt.failed->error) {
        if (auto centred = centredAttempt(attempt, target, *levels[l], margin, stock, options)) {
          if (!centred->result.error.empty()) return centred->result;
          if (!centred->noDesign && !centred->failed) attempt = std::move(*centred);
        }
      }
      if (attempt.noDesign) {
        if (!first) return noDesign(result, target, stock, options);
        break;
      }
      if (!attempt.failed) {
        attempt.result.verdict = TrimVerdict::kTrimmed;
        attempt.result.bestLoopGain = search.bestLoopGain;
        attempt.result.shortfalls = shortfallsOf(attempt.result, target);
        return attempt.result;
      }
      const bool stops = !attempt.failed->error.has_value();
      const double gainSet = attempt.loopGain;
      if (!first) first = std::move(attempt);
      // No more to give: the gain set already fell short of the margin asked.
      if (stops && gainSet < margin * 0.99) break;
      (stops ? stopped : ranOff).push_back(margin);
      const double next = margin + (stops ? kMoreMargin : -kLessMargin);
      if (!stops && next < kLeastLoopGain) break;
      if (tried + 1 < margins) margin = next;
    }
    if (l == 0) levels = otherLevels(search, !first->failed->error.has_value());
  }
  // Nothing holds everywhere: the first attempt's design and the corner it
  // failed at.
  result = first->result;
  result.bestLoopGain = search.bestLoopGain;
  result.verdict = TrimVerdict::kDoesNotHold;
  result.noDesign = NoDesignReason{};
  result.noDesign->frequencyHz = target.frequencyHz;
  result.noDesign->loadOhms = target.loadOhms;
  result.noDesign->pnp = target.pnp;
  describeLimit(*result.noDesign, target);
  result.noDesign->failedCorner = first->failed;
  return result;
}

}  // namespace

TrimResult trimDesign(double frequencyHz, double loadOhms, bool pnp, const StockValues& stock,
                      const TrimOptions& options) {
  const bool aboveTheCeiling = frequencyHz > trimCeilingHz(pnp);
  TrimResult result = trimWith({frequencyHz, loadOhms, pnp, aboveTheCeiling}, stock, options);
  // Below that ceiling, where the 2N5089 or 2N5087 has no design that
  // holds, the faster part may have one; where it has none either, the
  // first answer stands unless that was only the ceiling.
  const bool another = result.verdict == TrimVerdict::kAboveCeiling || result.verdict == TrimVerdict::kDoesNotHold;
  if (!aboveTheCeiling && another) {
    TrimResult fast = trimWith({frequencyHz, loadOhms, pnp, true}, stock, options);
    if (fast.verdict == TrimVerdict::kTrimmed || result.verdict == TrimVerdict::kAboveCeiling) result = fast;
  }
  return result;
}

TrimmedValues trimmedValues(const TrimResult& trim) {
  const OscillatorCircuit& c = trim.circuit;
  TrimmedValues v;
  v.rc = static_cast<float>(c.rc);
  v.r1 = static_cast<float>(c.r1);
  v.r2 = static_cast<float>(c.r2);
  v.r3 = static_cast<float>(c.r3);
  v.r4 = static_cast<float>(c.r4);
  v.re = static_cast<float>(c.re);
  v.res = static_cast<float>(c.res);
  v.c1 = static_cast<float>(c.c1);
  v.c2 = static_cast<float>(c.c2);
  v.cPhase = static_cast<float>(c.c3);
  v.outputVrms = static_cast<float>(trim.check.simulation.amplitudeVrms.value_or(0));
  v.transistorPart = std::string(transistorModel(c).part);
  return v;
}

}  // namespace quarlent
