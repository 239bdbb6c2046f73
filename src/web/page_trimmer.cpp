// The page's trim, run in the simulator's worker beside the engine: the
// trim's verifier of `quarlent --trim`, the same code, with the page's
// simulator (page_simulator.cpp), so that neither the trim's search nor
// its waits are on the page's own thread. The page's verifier
// (worker_verifier.cpp) asks for one design at a time and reads the answer:
//
//   trimmed RC R1 R2 R3 R4 RE RES C1 C2 CPHASE VOUT [PART]   (one line)
//   not verified\nFIRST\nSECOND                              (the stage's two lines)
//   table fault\nMESSAGE\nFILE
//
// The values are binary32 in nine significant digits, which read back as
// themselves. A trimmed design's downloads, its netlist and its record as
// JSON, are made here beside the answer by the code of `quarlent design
// --trim --netlist` and `--json` (quarlent_trim_download), from the
// trimmed circuit itself.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <string>

#include "design/compute_design.h"
#include "design/design_state.h"
#include "design/table_range.h"
#include "present/design_record.h"
#include "present/trimmed_record.h"
#include "simulation/netlist.h"
#include "design/standard_value_table.h"
#include "screens/trim_verifier.h"

namespace {

quarlent::TrimVerifier& verifier() {
  static quarlent::TrimVerifier the;
  return the;
}

// The answer for a design not verified: the stage's two lines.
std::string notVerifiedAnswer(const quarlent::Verification& v) { return "not verified\n" + v.first + "\n" + v.second; }

// The last trimmed design's downloads; empty when it was not trimmed.
std::string netlistText;
std::string recordJson;

void makeDownloads(quarlent::DesignState state, const quarlent::TableLocation& tables,
                   const quarlent::TrimResult& trim) {
  using namespace quarlent;
  computeDesign(state, tables);
  const auto outside = targetsOutsideTables(state.values, readTableRanges(tables));
  netlistText = writeNetlist(trim.circuit);
  recordJson = recordText(designRecord(state, outside).add("trimmed", trimmedPartsRecord(trim))) + "\n";
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* quarlent_trim(double frequencyHz, double loadOhms, int polarity,
                                                          const char* transistorPart) {
  using namespace quarlent;
  static std::string answer;
  DesignState state;
  state.inputs.frequencyHz = static_cast<float>(frequencyHz);
  state.inputs.loadOhms = static_cast<float>(loadOhms);
  state.inputs.polarity = static_cast<float>(polarity);
  state.inputs.transistorPart = transistorPart;
  netlistText.clear();
  recordJson.clear();
  const TableLocation tables{"/tables"};
  try {
    const Verification v = verifier().verify(state, tables);
    if (v.trimmed) {
      makeDownloads(state, tables, *verifier().last);
      const TrimmedValues& t = *v.trimmed;
      char line[320];
      std::snprintf(line, sizeof line, "trimmed %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", t.rc, t.r1,
                    t.r2, t.r3, t.r4, t.re, t.res, t.c1, t.c2, t.cPhase, t.outputVrms);
      answer = line;
      if (!t.transistorPart.empty()) answer += " " + t.transistorPart;
    } else {
      answer = notVerifiedAnswer(v);
    }
  } catch (const TableFault& fault) {
    answer = std::string("table fault\n") + fault.what() + "\n" + fault.file().string();
  } catch (const std::exception&) {
    // Whatever else stopped the trim: the design is not shown as working.
    answer = notVerifiedAnswer(simulatorNotRun());
  }
  return answer.c_str();
}

// The last trimmed design's download (0: the netlist, 1: the JSON).
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarlent_trim_download(int which) {
  return which == 0 ? netlistText.c_str() : recordJson.c_str();
}

int main() { return 0; }
