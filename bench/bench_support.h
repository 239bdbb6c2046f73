#pragma once
// What the benchmarks share: where the built program and its data are, the
// real tables, the design and results picture the entry script makes, a
// child process run to its end, the program driven in a pseudo-terminal,
// and what the kernel says a process has used.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "design/standard_value_table.h"

namespace quarlent::testing {
class PtySession;
}

namespace quarlent::bench {

// The built program and its data directory (the build tree's stage).
const std::string& programPath();
const std::filesystem::path& dataDirectory();
TableLocation realTables();
// The program that prints a file's bytes to its terminal (print_bytes.c).
const std::string& printerPath();

// The design the entry script makes: 1000 Hz, the default load of 5
// kilohms, NPN; computed on the real tables.
DesignState scriptedDesign();
// The results screen of `design` as the program makes it for a terminal in
// `mode` ("cells", "sixel" or "kitty"), without one: the schematic and the
// panel drawn on a headless console, then the terminal's frame of it (the
// picture as drawn). Gives the frame's image; nothing for cells, whose
// picture is the frame's cells.
std::string resultsPicture(const DesignState& design, const std::string& mode);

// Runs `argv` with standard output into a pipe that is read to its end and
// standard input and error on /dev/null; gives the bytes read. Throws when
// the program cannot be started or does not exit with status 0.
std::string runToEnd(const std::vector<std::string>& argv);

// --- The program in a pseudo-terminal --------------------------------------

// Reads output until `text` (UTF-8) stands anywhere on the emulated screen
// and, when `absent` is given, `absent` stands nowhere; throws after
// `limit`.
void awaitScreen(testing::PtySession& session, std::string_view text, std::string_view absent = {},
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
// Reads output until none has come for `quiet`; throws after `limit`.
void awaitQuiet(testing::PtySession& session, std::chrono::milliseconds quiet,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// One stop on the way through the entry screen: the keys that lead to it
// and what the screen shows once the program waits there.
struct ScriptStep {
  const char* name;
  const char* keys;
  const char* shows;
  const char* gone = "";  // must have left the screen (a redrawn panel)
};

// From the title screen through every question, both kinds of rejected
// answer and the acknowledgement prompts, to "Do another Y/N ".
const std::vector<ScriptStep>& entryScript();
// Drives `session` through entryScript() up to and including `name`.
void driveTo(testing::PtySession& session, std::string_view name);
// The program in the graphics `mode` driven to its last question and left
// to fall quiet there.
std::unique_ptr<testing::PtySession> atLastQuestion(const std::string& mode);
// What the program writes from the Enter that completes the entry until it
// waits at "Do another Y/N " (read until the output falls quiet): the whole
// results screen in the graphics `mode`.
std::size_t resultsScreenBytes(const std::string& mode);

// --- What a process has used -------------------------------------------------

struct ProcessUse {
  long long cpuTicks = 0;         // user + system, clock ticks (/proc/<pid>/stat)
  long long cpuNanoseconds = -1;  // time on a processor (/proc/<pid>/schedstat); -1 unknown
  long long voluntarySwitches = 0;    // each one a sleep: a wake-up follows
  long long involuntarySwitches = 0;
};

// Summed over the threads of `pid`. Throws when the process is gone.
ProcessUse processUse(int pid);
long clockTicksPerSecond();

}  // namespace quarlent::bench
