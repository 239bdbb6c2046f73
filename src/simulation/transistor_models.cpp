#include "simulation/transistor_models.h"

#include <cstdio>

namespace quarlent {

namespace {

// Rules for turning the datasheet into parameters: where the datasheet
// gives a range, the model takes its geometric middle; where it gives only
// a limit (a guaranteed minimum fT, a maximum capacitance), the model takes
// that limit; what it does not give is marked as our assumption. At
// ngspice's default 27 degrees C the model then measures:
//   2N5089: hFE 907 / 898 / 820 at 0.1 / 1 / 10 mA (VCE 5 V), fT 50 MHz at
//           0.5 mA, Ccb 4.1 pF at VCB 5 V, Ceb 10.1 pF at VEB 0.5 V.
//   2N5087: hFE 480 / 478 / 458, fT 40 MHz, the same capacitances.

constexpr TransistorModel kNpn{
    "Q2N5089",
    "* Q1: 2N5089, NPN, low-noise high-gain amplifier transistor. Parameters\n"
    "* worked out from the figures of the 2N5088/2N5089 datasheet (TO-92,\n"
    "* 25 C):\n"
    "*   hfe 450 to 1800 at 1 mA, 5 V, 1 kHz; hFE 450 min at 1 mA, 400 min at\n"
    "*     10 mA -> BF 870 (hFE 900 at 1 mA, 5 V, the geometric middle),\n"
    "*     IKF 90 mA (hFE falls about 10 % from 1 mA to 10 mA)\n"
    "*   VBE(on) 0.8 V max at 10 mA -> IS 10 fA (0.65 V at 1 mA, 0.72 V at 10 mA)\n"
    "*   VCE(sat) 0.5 V max at 10 mA / 1 mA -> RC 2 ohm, RE 0.5 ohm, RB 50 ohm\n"
    "*   Ccb 4.0 pF max at VCB 5 V -> CJC 8 pF, VJC 0.75 V, MJC 0.33\n"
    "*   Ceb 10 pF max at VEB 0.5 V -> CJE 12 pF, VJE 0.75 V, MJE 0.33\n"
    "*   fT 50 MHz min at 0.5 mA, 5 V -> TF 2.0 ns\n"
    "*   VCEO 25 V, VCBO 30 V, VEBO 3 V: ratings; the circuit stays within\n"
    "*     them at 12 V and breakdown is not modelled\n"
    "*   not on the datasheet, our assumptions: VAF 100 V, BR 4\n",
    ".model Q2N5089 NPN (IS=10f BF=870 VAF=100 IKF=90m BR=4 RB=50 RE=0.5 RC=2\n"
    "+ CJE=12p VJE=0.75 MJE=0.33 CJC=8p VJC=0.75 MJC=0.33 TF=2n)\n",
    450, 1800, 900, 0.5, 2,
};

constexpr TransistorModel kPnp{
    "Q2N5087",
    "* Q1: 2N5087, PNP, low-noise high-gain amplifier transistor. Parameters\n"
    "* worked out from the figures of the 2N5086/2N5087 datasheet (TO-92,\n"
    "* 25 C):\n"
    "*   hfe 250 to 900 at 1 mA, 5 V, 1 kHz; hFE 250 min at 0.1, 1 and 10 mA\n"
    "*     -> BF 460 (hFE 475 at 1 mA, 5 V, the geometric middle), IKF 200 mA\n"
    "*     (hFE nearly flat up to 10 mA)\n"
    "*   VBE(on) 0.85 V max at 1 mA -> IS 10 fA (0.65 V at 1 mA)\n"
    "*   VCE(sat) 0.3 V max at 10 mA / 1 mA -> RC 2 ohm, RE 0.5 ohm, RB 50 ohm\n"
    "*   Ccb 4.0 pF max at VCB 5 V -> CJC 8 pF, VJC 0.75 V, MJC 0.33\n"
    "*   Ceb: taken as the 10 pF of the NPN part -> CJE 12 pF, VJE 0.75 V, MJE 0.33\n"
    "*   fT 40 MHz min at 0.5 mA, 5 V -> TF 2.8 ns\n"
    "*   VCEO 50 V, VCBO 50 V, VEBO 3 V: ratings; the circuit stays within\n"
    "*     them at 12 V and breakdown is not modelled\n"
    "*   not on the datasheet, our assumptions: VAF 100 V, BR 4\n",
    ".model Q2N5087 PNP (IS=10f BF=460 VAF=100 IKF=200m BR=4 RB=50 RE=0.5 RC=2\n"
    "+ CJE=12p VJE=0.75 MJE=0.33 CJC=8p VJC=0.75 MJC=0.33 TF=2.8n)\n",
    250, 900, 475, 0.5, 2,
};

}  // namespace

const TransistorModel& transistorModel(bool pnp) { return pnp ? kPnp : kNpn; }

std::string modelLine(const TransistorModel& model, double gainScale) {
  std::string line(model.model);
  if (gainScale == 1) return line;
  // BF is the one parameter that scales the current gain alone: the
  // transistor's capacitances, fT and VBE stay as they are.
  const std::size_t at = line.find(" BF=") + 4;
  const std::size_t end = line.find(' ', at);
  const double gain = std::stod(line.substr(at, end - at)) * gainScale;
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", gain);
  return line.replace(at, end - at, text);
}

}  // namespace quarlent
