#include "trim/search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/parallel_for.h"
#include "trim/gain.h"
#include "trim/loop_gain.h"

namespace quarlent {

namespace {

// When a collector resistor's levels have this much loop gain (the circuit
// has gain to spare at this frequency), the lower ones are not tried.
constexpr double kPlentyOfGain = 2.0;
// Of two levels whose loop gain is within this of the best, the higher
// impedance wins (less current, smaller capacitors).
constexpr double kNearlyAsGood = 0.92;
// A level that holds its frequency over the gain spread may give up more
// gain than that: down to this much of the best, if it keeps this many
// times the target margin.
constexpr double kEnoughToSpare = 0.6;
constexpr double kSpareGain = 1.4;
// Past the best group, two groups this far behind it end the search.
constexpr double kFallenBehind = 0.8;
// A level whose expected frequency moves more than this at an end of the
// current-gain spread gives way to a lower one.
constexpr double kGainEndShiftLimit = 0.012;
// Short of the target margin, this many of the best levels are tried again.
constexpr std::size_t kAgain = 6;
// The first group has plenty of gain between these frequencies, into the
// usual loads (it falls short at 0.1 Hz, and from some 50 kHz up). Outside
// them, with at least this many cores, the other groups' operating points
// are found beside the first's (walkGroups).
constexpr double kFirstGroupPlentyFromHz = 1;
constexpr double kFirstGroupPlentyToHz = 40e3;
constexpr unsigned kCoresToFindBeside = 4;
// With at least this many cores the networks of all the groups after the
// first are worked out at once, before the walk comes to them.
constexpr unsigned kCoresToChooseAhead = 8;

// The bias points of the levels worked out so far, their groups one after
// another, and where each group starts among them.
struct Family {
  std::vector<BiasPoint> points;
  std::vector<std::size_t> groupStart;

  std::size_t groupEnd(std::size_t g) const { return g + 1 < groupStart.size() ? groupStart[g + 1] : points.size(); }
};

// Step 1 for the groups [from, to): their circuits' bias points, and
// where each group starts among them.
struct GroupsBias {
  BiasPoints found;
  std::vector<std::size_t> starts;
};

GroupsBias groupsBias(const std::vector<std::vector<Level>>& groups, std::size_t from, std::size_t to,
                      const TrimTarget& target, const StockValues& stock, const TrimOptions& options) {
  GroupsBias bias;
  std::vector<OscillatorCircuit> circuits;
  for (std::size_t g = from; g < to; ++g) {
    bias.starts.push_back(circuits.size());
    for (const Level& level : groups[g]) circuits.push_back(biasCircuit(target, level, stock));
  }
  bias.found = findBias(circuits, options);
  if (bias.found.error.empty()) {
    std::size_t i = 0;
    for (std::size_t g = from; g < to; ++g) {
      for (const Level& level : groups[g]) bias.found.points[i++].currentFactor = level.currentFactor;
    }
  }
  return bias;
}

// The groups' bias points after the family's. The simulator's error when
// it failed (the family is then as it was).
std::optional<std::string> extendFamily(Family& family, const GroupsBias& bias) {
  if (!bias.found.error.empty()) return bias.found.error;
  for (std::size_t start : bias.starts) family.groupStart.push_back(family.points.size() + start);
  family.points.insert(family.points.end(), bias.found.points.begin(), bias.found.points.end());
  return std::nullopt;
}

// The networks of the levels, in the family's order; nothing for a level
// not tried or where none was found.
using Networks = std::vector<std::optional<NetworkChoice>>;

double gainOf(const std::optional<NetworkChoice>& n) { return n ? n->loopGain : 0; }

// Step 2 for the family's group `g` at `aimHz`: a network for each of its
// levels, `networks` grown to the group's end; taken from `ahead` where
// the levels' networks were worked out ahead (the same networks). Gives the
// group's best loop gain.
double chooseGroupNetworks(Networks& networks, const Family& family, std::size_t g, double aimHz,
                           const StockValues& stock, unsigned threads, const Networks* ahead = nullptr) {
  const std::size_t from = family.groupStart[g];
  const std::size_t to = family.groupEnd(g);
  networks.resize(to);
  if (ahead) {
    std::copy(ahead->begin() + static_cast<long>(from), ahead->begin() + static_cast<long>(to),
              networks.begin() + static_cast<long>(from));
  } else {
    parallelFor(to - from, threads,
                [&](std::size_t i) { networks[from + i] = chooseNetwork(family.points[from + i], aimHz, stock); });
  }
  double best = 0;
  for (std::size_t i = from; i < to; ++i) best = std::max(best, gainOf(networks[i]));
  return best;
}

// How far the search went: the most loop gain seen (which a later try at
// another aim may not keep), or the simulator's error.
struct Walk {
  double bestGain = 0;
  std::string error;
};

// Steps 1 and 2 down the groups: the first group; the others when it has
// not plenty of gain, while they gain; two that fall well behind a best
// that reaches the target end it. Extra current only when none does.
Walk walkGroups(Family& family, Networks& networks, const std::vector<std::vector<Level>>& groups,
                const TrimTarget& target, double aimHz, const StockValues& stock, const TrimOptions& options) {
  Walk walk;
  const std::size_t extraGroup = groups.size() - 1;
  // Where the first group seldom has plenty of gain and there are cores
  // for it, the other groups' operating points are found beside the
  // first group's and its networks: the same runs as after them, unused
  // when the first has plenty.
  const bool besideFirst = poolSize(options.threads) >= kCoresToFindBeside &&
                           (target.frequencyHz <= kFirstGroupPlentyFromHz || target.frequencyHz >= kFirstGroupPlentyToHz);
  GroupsBias first, others;
  parallelFor(besideFirst ? 2 : 1, 2, [&](std::size_t i) {
    if (i == 0) {
      first = groupsBias(groups, 0, 1, target, stock, options);
      if (first.found.error.empty()) {
        extendFamily(family, first);
        walk.bestGain = chooseGroupNetworks(networks, family, 0, aimHz, stock, options.threads);
      }
    } else {
      others = groupsBias(groups, 1, groups.size(), target, stock, options);
    }
  });
  if (!first.found.error.empty()) {
    walk.error = first.found.error;
    return walk;
  }
  if (walk.bestGain >= kPlentyOfGain * kTargetLoopGain) return walk;
  if (!besideFirst) others = groupsBias(groups, 1, groups.size(), target, stock, options);
  if (auto error = extendFamily(family, others)) {
    walk.error = *error;
    return walk;
  }
  // With cores enough, the networks of all the other groups at once: the
  // walk then takes those of the groups it comes to.
  std::optional<Networks> ahead;
  if (poolSize(options.threads) >= kCoresToChooseAhead) {
    const std::size_t from = family.groupStart[1];
    ahead.emplace(family.points.size());
    parallelFor(family.points.size() - from, options.threads,
                [&](std::size_t i) { (*ahead)[from + i] = chooseNetwork(family.points[from + i], aimHz, stock); });
  }
  const Networks* worked = ahead ? &*ahead : nullptr;
  int behind = 0;
  for (std::size_t g = 1; g < extraGroup && (behind < 2 || walk.bestGain < kTargetLoopGain); ++g) {
    const double groupGain = chooseGroupNetworks(networks, family, g, aimHz, stock, options.threads, worked);
    if (groupGain > walk.bestGain) {
      walk.bestGain = groupGain;
      behind = 0;
    } else if (groupGain < kFallenBehind * walk.bestGain) {
      ++behind;
    }
    if (walk.bestGain >= kPlentyOfGain * kTargetLoopGain) break;
  }
  if (walk.bestGain < kTargetLoopGain) {
    walk.bestGain =
        std::max(walk.bestGain, chooseGroupNetworks(networks, family, extraGroup, aimHz, stock, options.threads, worked));
  }
  return walk;
}

// Step 2 again for the best few levels at `aimHz`. Gives the most loop
// gain among them.
double chooseBestAgain(Networks& networks, const Family& family, double aimHz, const StockValues& stock,
                       unsigned threads) {
  std::vector<std::size_t> order(networks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return gainOf(networks[a]) > gainOf(networks[b]); });
  order.resize(std::min(kAgain, order.size()));
  parallelFor(order.size(), threads,
              [&](std::size_t k) { networks[order[k]] = chooseNetwork(family.points[order[k]], aimHz, stock); });
  double best = 0;
  for (std::size_t i : order) best = std::max(best, gainOf(networks[i]));
  return best;
}

// The larger move of the expected frequency at the two ends of the
// current-gain spread, as a fraction; infinite when the loop at an end has
// no gain left to start with. Most of the move is the large signal's:
// a transistor of less gain leaves the loop less margin, and so less pull.
double gainEndShift(const OscillatorCircuit& c, const BiasPoint& bias, double aimHz) {
  const auto typical = findLoopCrossing(c, bias.q1, aimHz);
  if (!typical) return INFINITY;
  const double expected = expectedHz(*typical, kPullPerExcessGain);
  double shift = 0;
  for (const TransistorOperatingPoint* end : {&bias.lowGain, &bias.highGain}) {
    const auto moved = findLoopCrossing(c, *end, typical->frequencyHz);
    if (!moved || moved->gain < 1) return INFINITY;
    shift = std::max(shift, std::fabs(expectedHz(*moved, kPullPerExcessGain) / expected - 1));
  }
  return shift;
}

// The gain-end shift of each level with its gain set for the target
// margin, worked out when first asked for.
class GainEndShifts {
 public:
  GainEndShifts(const Networks& networks, const Family& family, double aimHz, double leastRes)
      : networks_(networks), family_(family), aimHz_(aimHz), leastRes_(leastRes), shifts_(networks.size()) {}

  double of(std::size_t i) {
    if (!shifts_[i]) {
      const NetworkChoice& n = *networks_[i];
      const GainSet set = setGain(n.circuit, family_.points[i].q1, aimHz_, n.taper, kTargetLoopGain, leastRes_);
      shifts_[i] = gainEndShift(set.circuit, family_.points[i], aimHz_);
    }
    return *shifts_[i];
  }

 private:
  const Networks& networks_;
  const Family& family_;
  double aimHz_;
  double leastRes_;
  std::vector<std::optional<double>> shifts_;
};

// Step 3's choice among the levels whose network has `bestWorth` or near
// it: the first (highest impedance) with at least `least` whose frequency
// holds, for the near-best and then for those with gain to spare; failing
// both, the near-best one that holds best; failing that, the best one.
// Nothing when none has kLeastLoopGain.
std::optional<std::size_t> chooseLevel(const Networks& networks, GainEndShifts& shifts, double bestWorth) {
  auto shortOf = [&](std::size_t i, double least) {
    return gainOf(networks[i]) < least || gainOf(networks[i]) < kLeastLoopGain;
  };
  const double spare = std::max(kSpareGain * kTargetLoopGain, kEnoughToSpare * bestWorth);
  for (double least : {kNearlyAsGood * bestWorth, spare}) {
    for (std::size_t i = 0; i < networks.size(); ++i) {
      if (!shortOf(i, least) && shifts.of(i) <= kGainEndShiftLimit) return i;
    }
  }
  std::optional<std::size_t> chosen;
  double leastShift = INFINITY;
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (shortOf(i, kNearlyAsGood * bestWorth)) continue;
    if (shifts.of(i) < leastShift) {
      leastShift = shifts.of(i);
      chosen = i;
    }
  }
  if (chosen) return chosen;
  // Not one starts at both ends of the spread: the best for the typical
  // transistor, its ends reported.
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (gainOf(networks[i]) >= bestWorth && gainOf(networks[i]) >= kLeastLoopGain) return i;
  }
  return std::nullopt;
}

}  // namespace

DesignSearch searchDesign(const TrimTarget& target, const StockValues& stock, const TrimOptions& options) {
  DesignSearch search;
  search.aimHz = crossingAimHz(target.frequencyHz, kPullPerExcessGain, kTargetLoopGain);
  const std::vector<std::vector<Level>> groups = levelGroups();
  Family family;
  Networks networks;
  Walk walk = walkGroups(family, networks, groups, target, search.aimHz, stock, options);
  if (!walk.error.empty()) {
    search.error = walk.error;
    return search;
  }
  // Short of the target the margin, and so the pull, is smaller: the best
  // few levels again, at the aim for the margin there is.
  if (walk.bestGain < kTargetLoopGain) {
    search.aimHz = crossingAimHz(target.frequencyHz, kPullPerExcessGain, std::max(walk.bestGain, 1.0));
    walk.bestGain = std::max(walk.bestGain, chooseBestAgain(networks, family, search.aimHz, stock, options.threads));
  }
  for (const auto& n : networks) search.bestLoopGain = std::max(search.bestLoopGain, gainOf(n));

  GainEndShifts shifts(networks, family, search.aimHz, stock.resistors.front());
  const auto chosen = chooseLevel(networks, shifts, walk.bestGain);
  if (!chosen) return search;
  search.chosen = ChosenLevel{family.points[*chosen], *networks[*chosen]};
  search.chosen->gainEndShift = shifts.of(*chosen);
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (i == *chosen || gainOf(networks[i]) < std::min(kNearlyAsGood * walk.bestGain, kTargetLoopGain) ||
        gainOf(networks[i]) < kLeastLoopGain ||
        !std::isfinite(shifts.of(i))) {
      continue;
    }
    search.others.push_back({family.points[i], *networks[i], shifts.of(i)});
  }
  return search;
}

}  // namespace quarlent
