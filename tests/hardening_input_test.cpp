// Answers at the edges of what the prompts take: lines longer than the 255
// characters a line holds, control characters, characters the terminal
// sends as several UTF-8 bytes, and pasted text with commas and quotes, at
// every prompt of the title and entry screens. The line keeps at most 255
// characters and rings the bell for each one more; keys without a meaning
// ring it and are not taken; a comma outside quotes is "Redo from start";
// what is taken is judged as any answer is.
#include <string>
#include <vector>

#include "console/headless_device.h"
#include "console/program_exit.h"
#include "console/text_console.h"
#include "design/design_state.h"
#include "graphics/font.h"
#include "hardening_support.h"
#include "screens/design_loop.h"
#include "screens/design_session.h"
#include "screens/title_screen.h"
#include "support/console_checks.h"

namespace quarlent::testing::hardening {
namespace {

// ---- One pass, headless --------------------------------------------------------------

// The title screen and one design pass on the real tables, with `keys`
// typed ahead; the pass ends at "Do another Y/N " with the "Y" that the
// script is given at its end.
struct Pass {
  HeadlessDevice device;
  TextConsole console{device, Font8x16::builtIn()};
  DesignState state;
  DesignSession session{console, state, TableLocation{kDataDir}};

  // Gives the exit status when the program ended instead.
  std::optional<int> run(const std::string& keys) {
    device.type(keys + "Y");
    const std::optional<ProgramExit> exit = exitOf([&] {
      startUp(console);
      runDesignPass(session);
    });
    return exit ? std::optional<int>(exit->status) : std::nullopt;
  }
};

std::string times(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

struct PromptCase {
  const char* name;
  std::string keys;  // from the title screen to the end of the polarity answer
  float frequency;
  float load;
  const char* part;
  int beeps;
};

// 255 characters fill a line; each one beyond rings the bell and is lost.
// A rejected answer rings once more.
std::vector<PromptCase> longAnswers(int length) {
  const int over = length > 255 ? length - 255 : 0;
  const std::string filler = times(length - 4, 'x');
  return {
      {"title", times(length, 'x') + "\r" + "1000\r\r\r", 1000, 5000, "2N5089", over},
      {"frequency", "\r1000" + filler + "\r\r\r", 1000, 5000, "2N5089", over},
      {"frequency acknowledgement", "\r-5\r" + times(length, 'x') + "\r1000\r\r\r", 1000, 5000, "2N5089", 1 + over},
      {"load", "\r1000\r2200" + filler + "\r\r", 1000, 2200, "2N5089", over},
      {"load acknowledgement", "\r1000\r-1\r" + times(length, 'x') + "\r2200\r\r", 1000, 2200, "2N5089", 1 + over},
      {"short load acknowledgement", "\r1000\r999\r" + times(length, 'x') + "\r2200\r\r", 1000, 2200, "2N5089",
       1 + over},
      {"polarity", "\r1000\r\rp" + times(length - 1, 'x') + "\r", 1000, 5000, "2N5087", over},
  };
}

void expectPass(const PromptCase& c) {
  SCOPED_TRACE(c.name);
  Pass pass;
  ASSERT_EQ(pass.run(c.keys), std::nullopt) << "the program ended";
  EXPECT_EQ(pass.device.pendingKeys(), 0u);
  EXPECT_EQ(pass.state.inputs.frequencyHz, c.frequency);
  EXPECT_EQ(pass.state.inputs.loadOhms, c.load);
  EXPECT_EQ(pass.state.inputs.transistorPart, c.part);
  EXPECT_EQ(pass.device.beeps(), c.beeps);
}

TEST(EdgeInputs, LongAnswersAtEveryPromptKeep255Characters) {
  for (int length : {255, 256, 300, 1000}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    for (const PromptCase& c : longAnswers(length)) expectPass(c);
  }
}

// What the line keeps of a long answer is its first 255 characters: the
// number typed at their end counts, one typed after them does not.
TEST(EdgeInputs, OnlyTheFirst255CharactersOfALongAnswerCount) {
  const std::string zeros = "1" + times(254, ' ');  // 255 characters: "1" and blanks
  expectPass({"digit after the 255th lost", "\r" + zeros + "0\r\r\r", 1, 5000, "2N5089", 1});
  expectPass({"digit as the 255th kept", "\r" + times(250, ' ') + "1000.\r\r\r", 1000, 5000, "2N5089", 0});
}

// Every control character but the editing ones, Enter and Ctrl+C rings the
// bell and leaves the line as it was; so do the keys without a meaning.
TEST(EdgeInputs, ControlCharactersAtEveryPromptRingAndAreNotTaken) {
  std::string controls;
  for (int code = 1; code < 32; ++code) {
    if (code == 3 || code == 8 || code == 9 || code == 13 || code == 27) continue;
    controls += static_cast<char>(code);
  }
  controls += '\x7f';
  const int n = static_cast<int>(controls.size());
  const std::vector<PromptCase> cases{
      {"title", controls + "\r1000\r\r\r", 1000, 5000, "2N5089", n},
      {"frequency", "\r1" + controls + "000\r\r\r", 1000, 5000, "2N5089", n},
      {"frequency acknowledgement", "\r0\r" + controls + "\r1000\r\r\r", 1000, 5000, "2N5089", 1 + n},
      {"load", "\r1000\r22" + controls + "00\r\r", 1000, 2200, "2N5089", n},
      {"load acknowledgement", "\r1000\r-1\r" + controls + "\r2200\r\r", 1000, 2200, "2N5089", 1 + n},
      {"polarity", "\r1000\r\r" + controls + "p\r", 1000, 5000, "2N5087", n},
  };
  for (const PromptCase& c : cases) expectPass(c);
}

TEST(EdgeInputs, KeysWithoutAMeaningRingAndAreNotTaken) {
  Pass pass;
  pass.device.type("\r1");
  for (std::uint8_t scan : {scancode::kUp, scancode::kDown, scancode::kPageUp, scancode::kPageDown, scancode::kF1,
                            scancode::kF12, scancode::kShiftTab}) {
    pass.device.pressExtended(scan);
  }
  ASSERT_EQ(pass.run("000\r\r\r"), std::nullopt);
  EXPECT_EQ(pass.state.inputs.frequencyHz, 1000.0f);
  EXPECT_EQ(pass.device.beeps(), 7);
}

// Commas and quotes, as a paste brings them: a comma outside quotes refuses
// the line and the answer is asked for again; quotes keep a comma in the
// answer; text after the closing quote refuses the line too.
TEST(EdgeInputs, CommasAndQuotesAtEveryPrompt) {
  const std::vector<PromptCase> cases{
      {"title: comma", "1,2\r\r1000\r\r\r", 1000, 5000, "2N5089", 0},
      {"frequency: comma, then quoted", "\r1,000\r\"1,000\"\r\r\r", 1, 5000, "2N5089", 0},
      {"frequency: text after the quote", "\r\"1000\" Hz\r2000\r\r\r", 2000, 5000, "2N5089", 0},
      {"frequency: unclosed quote", "\r\"4700\r\r\r", 4700, 5000, "2N5089", 0},
      {"frequency: only quotes", "\r\"\"\r\r1000\r\r\r", 1000, 5000, "2N5089", 1},
      {"load: comma", "\r1000\r2,200\r2200\r\r", 1000, 2200, "2N5089", 0},
      {"load: quoted with blanks", "\r1000\r\"  2200  \"\r\r", 1000, 2200, "2N5089", 0},
      {"polarity: quoted list", "\r1000\r\r\"p, n\"\r", 1000, 5000, "2N5087", 0},
      {"polarity: comma", "\r1000\r\rp,n\rn\r", 1000, 5000, "2N5089", 0},
      {"acknowledgement: comma", "\r0\r,\r\r1000\r\r\r", 1000, 5000, "2N5089", 1},
  };
  for (const PromptCase& c : cases) expectPass(c);
}

// Characters of code page 437 above 127 (as the terminal turns UTF-8 into
// them) are characters like any other: typed, shown and judged.
TEST(EdgeInputs, CharactersAbove127AreTakenAndJudgedAsText) {
  const std::vector<PromptCase> cases{
      {"frequency: ohm sign after the number", "\r1000\xEA\r\r\r", 1000, 5000, "2N5089", 0},
      {"frequency: letter first", "\r\x82" "1000\r\r1000\r\r\r", 1000, 5000, "2N5089", 1},
      {"load: no number is the default", "\r1000\r\x94\r\r", 1000, 5000, "2N5089", 0},
      {"polarity: neither letter", "\r1000\r\r\xE1\r", 1000, 5000, "2N5089", 0},
  };
  for (const PromptCase& c : cases) expectPass(c);
}

// ---- The same through the terminal ----------------------------------------------

// UTF-8 from the terminal: characters of code page 437 are taken and shown
// as typed; others (a wide character, an emoji, a character the code page
// lacks) ring the bell and are not taken; a byte that is no UTF-8 is read
// as Latin-1.
TEST(EdgeInputsInTheTerminal, MultibyteCharactersAreTakenOrRefusedWhole) {
  PtySession s(programArguments(), kRows, kColumns);
  ASSERT_TRUE(reach(s, Screen::kEntry)) << s.screenText();
  s.send("1\xE4\xB8\xAD\xF0\x9F\x98\x80\xE2\x82\xAC" "000\xCE\xA9");  // 1, 中, 😀, €, 000, Ω
  EXPECT_TRUE(s.waitUntil([&] { return s.rowText(8).find("1000Ω") != std::string::npos; })) << s.screenText();
  s.send("\r");
  EXPECT_TRUE(s.waitUntil([&] { return s.screenText().find("Load resistance (in ohms)=") != std::string::npos; }))
      << "1000 followed by the ohm sign is 1000 Hz:\n"
      << s.screenText();
  s.send("\xC3\xA9\xFF");  // é and a stray byte, read as ÿ
  EXPECT_TRUE(s.waitUntil([&] { return s.rowText(10).find("éÿ") != std::string::npos; })) << s.screenText();
  s.send("\r");  // no number: the default load, echoed
  EXPECT_TRUE(s.waitUntil([&] { return s.rowText(10).find("5000") != std::string::npos; })) << s.screenText();
  s.send("\r");
  EXPECT_TRUE(s.waitUntil([&] { return showing(s, Screen::kResults); })) << s.screenText();
  s.send("n");
  EXPECT_EQ(s.waitExit(), std::optional<int>(0));
}

// Control sequences that are no key, as a terminal sends them when another
// program left a report switched on or an answer comes late, are dropped
// whole: the answer typed so far stays, and nothing of them is typed. A
// lone Esc still erases the answer.
TEST(EdgeInputsInTheTerminal, ControlSequencesThatAreNoKeyLeaveTheAnswerAlone) {
  const struct {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"focus in", "\x1b[I"},
      {"mouse report, SGR form", "\x1b[<0;10;10M"},
      {"mouse report, X10 form", "\x1b[M *+"},
      {"cursor report", "\x1b[12;40R"},
      {"kitty key", "\x1b[97;5u"},
      {"paste end", "\x1b[201~"},
      {"F20", "\x1b[34~"},
      {"OSC reply", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
      {"DCS reply", "\x1bP1$r0m\x1b\\"},
      {"device attributes", "\x1b[?62;4c"},
  };
  PtySession s(programArguments(), kRows, kColumns);
  ASSERT_TRUE(reach(s, Screen::kEntry)) << s.screenText();
  const std::string prompt = "Frequency (in Hertz)=";
  const auto answer = [&] {
    const std::string row = s.rowText(8);
    const std::size_t at = row.find(prompt);
    if (at == std::string::npos) return std::string("(no prompt)");
    const std::string rest = row.substr(at + prompt.size());
    const std::size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start, rest.find_last_not_of(' ') + 1 - start);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.send("7");
    s.send(c.bytes);
    s.send("0");
    EXPECT_TRUE(s.waitUntil([&] { return answer() == "70"; })) << s.screenText();
    s.send("\x1b");  // alone: erases the answer
    EXPECT_TRUE(s.waitUntil([&] { return answer().empty(); })) << s.screenText();
  }
  s.send("1000\r\r\r");
  EXPECT_TRUE(s.waitUntil([&] { return showing(s, Screen::kResults); })) << s.screenText();
  s.send("n");
  EXPECT_EQ(s.waitExit(), std::optional<int>(0));
}

// A whole session pasted at once, with the commas and quotes of a list
// copied from elsewhere: every refused line is asked again, and what the
// quotes hold is the answer.
TEST(EdgeInputsInTheTerminal, APastedSessionWithCommasAndQuotes) {
  PtySession s(programArguments(), kRows, kColumns);
  ASSERT_TRUE(reach(s, Screen::kEntry)) << s.screenText();
  s.send("1,000\r\"1,000\"\r\"5000\" ohms\r\"5000\"\r\"p, n\"\r");
  ASSERT_TRUE(s.waitUntil([&] { return showing(s, Screen::kResults); })) << s.screenText();
  const std::string results = s.screenText();
  EXPECT_NE(results.find("2N5087"), std::string::npos) << results;
  EXPECT_NE(results.find("Freq\u2502 1 Hz"), std::string::npos) << results;
  EXPECT_NE(results.find("Load\u2502  5 K\u03A9"), std::string::npos) << results;
  s.send("n");
  EXPECT_EQ(s.waitExit(), std::optional<int>(0));
  expectTerminalRestored(s);
}

}  // namespace
}  // namespace quarlent::testing::hardening
