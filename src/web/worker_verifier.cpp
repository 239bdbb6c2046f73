#include "web/worker_verifier.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Sends the design to the worker and waits for its answer, which stays in
// Module.quarlentTrimAnswer; gives its length in bytes.
EM_ASYNC_JS(int, quarlent_trim_in_worker, (double frequencyHz, double loadOhms, int polarity, const char* part), {
  const text = new TextDecoder().decode(HEAPU8.subarray(part, HEAPU8.indexOf(0, part)));
  let answer;
  try {
    answer = String(await Module.quarlentSimulator.trim(frequencyHz, loadOhms, polarity, text));
  } catch (e) {
    answer = "";
  }
  Module.quarlentTrimAnswer = new TextEncoder().encode(answer);
  return Module.quarlentTrimAnswer.length;
});

EM_JS(void, quarlent_trim_answer, (char* into, int size),
      { HEAPU8.set(Module.quarlentTrimAnswer.subarray(0, size), into); });

namespace quarlent {

Verification readTrimAnswer(const std::string& answer) {
  // Its lines: the kind, then the kind's own.
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= answer.size();) {
    const std::size_t end = std::min(answer.find('\n', from), answer.size());
    lines.push_back(answer.substr(from, end - from));
    from = end + 1;
  }
  const std::string& kind = lines.front();
  if (kind == "not verified" || kind == "table fault") {
    if (lines.size() != 3) return simulatorNotRun();
    if (kind == "table fault") throw TableFault(lines[1], lines[2]);
    // The stage's two lines, each within the 44 columns it gives them.
    if (lines[1].size() > 44 || lines[2].size() > 44) return simulatorNotRun();
    return Verification{std::nullopt, lines[1], lines[2]};
  }
  if (lines.size() != 1 || kind.rfind("trimmed ", 0) != 0) return simulatorNotRun();
  TrimmedValues t;
  float* const values[] = {&t.rc, &t.r1, &t.r2, &t.r3, &t.r4, &t.re, &t.res, &t.c1, &t.c2, &t.cPhase, &t.outputVrms};
  const char* at = kind.c_str() + std::strlen("trimmed");
  for (float* value : values) {
    if (*at != ' ') return simulatorNotRun();
    ++at;
    char* end = nullptr;
    const float number = std::strtof(at, &end);
    // Outside data: a positive finite number, ended by a space or the end.
    if (end == at || (*end != ' ' && *end != '\0') || !std::isfinite(number) || !(number > 0)) return simulatorNotRun();
    *value = number;
    at = end;
  }
  if (*at == ' ') t.transistorPart = at + 1;
  if (*at != ' ' && *at != '\0') return simulatorNotRun();
  return Verification{t, {}, {}};
}

Verification WorkerVerifier::verify(const DesignState& state, const TableLocation&) {
  const DesignInputs& in = state.inputs;
  const int length = quarlent_trim_in_worker(in.frequencyHz, in.loadOhms, in.polarity == 1 ? 1 : 0,
                                             in.transistorPart.c_str());
  std::string answer(static_cast<std::size_t>(length > 0 && length < 4096 ? length : 0), '\0');
  if (!answer.empty()) quarlent_trim_answer(answer.data(), static_cast<int>(answer.size()));
  return readTrimAnswer(answer);
}

}  // namespace quarlent
