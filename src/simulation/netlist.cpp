#include "simulation/netlist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "arithmetic/library_gaps.h"
#include "numbers/number_text.h"
#include "simulation/transistor_models.h"

namespace quarlent {

namespace {

// The kick that starts the oscillation: a current pulse into the base of a
// quarter period. Without it the transient would sit at the operating point
// for ever, since a simulated circuit has no noise.
constexpr double kKickAmps = 10e-6;

std::string spiceTime(double seconds) { return spiceNumber(netlistTime(seconds)); }

std::string partLine(const char* name, const char* from, const char* to, double value) {
  return std::string(name) + " " + from + " " + to + " " + spiceNumber(value) + "\n";
}

}  // namespace

// Times need no exact round trip: six significant digits read better.
double netlistTime(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", seconds);
  return std::strtod(buffer, nullptr);
}

OscillatorCircuit oscillatorCircuit(const DesignState& state) {
  const DesignInputs& in = state.inputs;
  const ComponentValues& v = state.values;
  OscillatorCircuit c;
  c.pnp = in.polarity == 1;
  c.frequencyHz = shortestDecimal(in.frequencyHz);
  c.loadOhms = shortestDecimal(in.loadOhms);
  c.r1 = shortestDecimal(v.r1);
  c.r2 = shortestDecimal(v.r2);
  c.res = shortestDecimal(v.res);
  c.re = shortestDecimal(v.re);
  c.c1 = shortestDecimal(v.c1);
  c.c2 = shortestDecimal(v.c2);
  c.c3 = c.c4 = c.c5 = shortestDecimal(v.cPhase);
  c.r3 = c.r4 = shortestDecimal(v.rPhase);
  return c;
}

std::string spiceNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "nan";
  // Shortest scientific form, then the decimal point moved to an
  // engineering exponent with its SPICE suffix. "meg", not "M": SPICE reads
  // M as milli.
  char buffer[40];
  std::string text(buffer, shortestScientific(buffer, buffer + sizeof buffer, std::fabs(value)));
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::atoi(text.c_str() + e + 1);

  static constexpr struct {
    int exponent;
    const char* suffix;
  } kSuffixes[] = {{-15, "f"}, {-12, "p"}, {-9, "n"}, {-6, "u"}, {-3, "m"},
                   {0, ""},    {3, "k"},   {6, "meg"}, {9, "g"}, {12, "t"}};
  int engineering = static_cast<int>(std::floor(exponent / 3.0)) * 3;
  if (engineering < -15) engineering = -15;
  if (engineering > 12) engineering = 12;
  const char* suffix = "";
  for (const auto& s : kSuffixes) {
    if (s.exponent == engineering) suffix = s.suffix;
  }
  // value = 0.digits x 10^(exponent + 1); the point goes after `whole` digits.
  const int whole = exponent - engineering + 1;
  std::string mantissa;
  if (whole <= 0) {
    mantissa = "0." + std::string(-whole, '0') + digits;
  } else if (whole >= static_cast<int>(digits.size())) {
    mantissa = digits + std::string(whole - digits.size(), '0');
  } else {
    mantissa = digits.substr(0, whole) + "." + digits.substr(whole);
  }
  return (value < 0 ? "-" : "") + mantissa + suffix;
}

const TransistorModel& transistorModel(const OscillatorCircuit& circuit) {
  return transistorModel(circuit.pnp, circuit.fastTransistor);
}

std::string writeNetlist(const DesignState& state, const NetlistOptions& options) {
  return writeNetlist(oscillatorCircuit(state), options);
}

std::string writeNetlist(const OscillatorCircuit& c, const NetlistOptions& options) {
  const TransistorModel& q1 = transistorModel(c);
  const TransientPlan& plan = options.transient;
  const double period = plan.period(c.frequencyHz);
  const double step = plan.step(c.frequencyHz);
  const double keptFrom = plan.keptFrom(c.frequencyHz);
  const double stop = plan.stopTime(c.frequencyHz);

  std::ostringstream out;
  out.precision(9);
  out << "* QUARLENT RC phase-shift oscillator: " << c.frequencyHz << " Hz into " << c.loadOhms << " ohm, "
      << (c.pnp ? "PNP " : "NPN ") << q1.part << "\n";
  out << "*\n";
  if (c.trimmed) {
    out << "* The circuit of the schematic with the trimmed design's standard\n"
           "* values. Nodes: vcc the supply terminal, out the output\n";
  } else {
    out << "* The circuit of the schematic with the design's standard values;\n"
           "* R3 = R4 as computed. Nodes: vcc the supply terminal, out the output\n";
  }
  out << 
         "* terminal, 0 ground; collector, base and emitter of Q1; bypass the\n"
         "* junction of RES, RE and C1; phase1 and phase2 the junctions of R3\n"
         "* and R4 in the phase network.\n";
  if (options.dataFile.empty() && options.control.empty() && !options.deckOnly) {
    out << "*\n"
           "* Run on its own:  ngspice -b <this file>\n"
           "* The transient runs "
        << plan.periods << " periods of the design frequency; the measurements\n"
        << "* at the end print the frequency over 30 whole periods and the rms\n"
        << "* output over the last " << plan.keptPeriods << " design periods.\n";
  }
  out << "\n";
  out << "VCC vcc 0 DC " << spiceNumber(c.pnp ? -c.supplyVolts : c.supplyVolts) << "\n";
  out << "Q1 collector base emitter " << q1.name << "\n";
  out << partLine("RC", "vcc", "collector", c.rc);
  out << partLine("R1", "vcc", "base", c.r1);
  out << partLine("R2", "base", "0", c.r2);
  out << partLine("RES", "emitter", "bypass", c.res);
  out << partLine("RE", "bypass", "0", c.re);
  out << partLine("C1", "bypass", "0", c.c1);
  out << partLine("C2", "collector", "out", c.c2);
  out << partLine("RLOAD", "out", "0", c.loadOhms);
  out << partLine("C3", "collector", "phase1", c.c3);
  out << partLine("R3", "phase1", "0", c.r3);
  out << partLine("C4", "phase1", "phase2", c.c4);
  out << partLine("R4", "phase2", "0", c.r4);
  out << partLine("C5", "phase2", "base", c.c5);
  if (c.temperatureC != kRoomTemperatureC) {
    out << "\n* The transistor at " << c.temperatureC << " degrees C.\n.options temp=" << spiceNumber(c.temperatureC)
        << "\n";
  }
  if (options.deckOnly && !options.withTransient) {
    out << "\n" << q1.comment << modelLine(q1, c.currentGainScale);
    return out.str();
  }
  if (!options.control.empty() && !options.deckOnly) {
    out << "\n" << q1.comment << modelLine(q1, c.currentGainScale) << options.control << ".end\n";
    return out.str();
  }
  out << "\n"
         "* Start-up kick: "
      << spiceNumber(kKickAmps) << "A into the base for a quarter period. A simulated\n"
      << "* circuit has no noise to start from; the source is open after the pulse.\n";
  out << "IKICK 0 base PWL(0 0 " << spiceTime(period / 100) << " " << spiceNumber(kKickAmps) << " "
      << spiceTime(period / 4) << " " << spiceNumber(kKickAmps) << " " << spiceTime(period / 4 + period / 100)
      << " 0)\n\n";
  out << q1.comment;
  if (c.currentGainScale != 1) {
    out << "* This circuit's transistor: the current gain " << c.currentGainScale * q1.typicalGain
        << " at 1 mA in place of " << q1.typicalGain << " (BF scaled by " << c.currentGainScale << ")\n";
  }
  out << modelLine(q1, c.currentGainScale) << "\n";
  out << "* Transient from the operating point: step and largest step one " << plan.pointsPerPeriod
      << "th of a\n* period; only the last " << plan.keptPeriods << " periods are kept.\n";
  out << ".tran " << spiceTime(step) << " " << spiceTime(stop) << " " << spiceTime(keptFrom) << " " << spiceTime(step)
      << "\n";
  if (options.deckOnly) return out.str();
  if (!options.dataFile.empty()) return out.str() + batchEnding("", options.dataFile);
  out << ".meas tran first WHEN v(out)=0 RISE=1 TD=" << spiceTime(keptFrom) << "\n";
  out << ".meas tran last WHEN v(out)=0 RISE=31 TD=" << spiceTime(keptFrom) << "\n";
  out << ".meas tran frequency PARAM='30/(last-first)'\n";
  out << ".meas tran vout_rms RMS v(out) FROM=" << spiceTime(keptFrom) << " TO=" << spiceTime(stop) << "\n";
  out << ".end\n";
  return out.str();
}

std::string batchEnding(const std::string& commands, const std::filesystem::path& dataFile) {
  std::string text = ".control\n" + (commands.empty() ? std::string("run\n") : commands);
  // The simulator's command language splits words at blanks and expands
  // $, quotes and backquotes; a name of other characters is no word of it.
  const std::string name = dataFile.string();
  if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-") !=
      std::string::npos) {
    throw std::invalid_argument("a data file name the simulator cannot take as one word: " + name);
  }
  if (!dataFile.empty()) text += "wrdata " + name + " v(out)\n";
  return text + "quit\n.endc\n.end\n";
}

}  // namespace quarlent
