// Runs a program on the headless machine from a list of steps: the engine of
// quor-appgen-replay, and the one way the tests script input into the machine.
//
// A script has one command a line; blank lines and lines starting with # are skipped:
//   date YYYY-MM-DD     the date the program reads, as --date gives it; before every other
//                       command, once. A --date given to the run wins over it.
//   key NAME            one key: a printable character, Enter Esc Backspace Tab Space Up Down
//                       Left Right Home End PgUp PgDn Ins Del, or Ctrl+A..Ctrl+Z (the control
//                       characters those type)
//   type TEXT           one key per character of everything after "type ", each a key line
//   keys NAME NAME ...  several keys into the keyboard buffer at once, as if typed ahead
//   paste TEXT          everything after "paste " pasted into the open line editor
//   mouse X Y           the pointer to Screen pixel (X, Y), X 0..319, Y 0..199
//   mouse away          the pointer off the picture, as when a finger lifts
//   press B, release B  B is left, right or middle
//   click B             press B, then release B as the next line
//   close               the window's close button (what it means at each state is the
//                       program's to say: platform::SayScreen)
//   idle [N]            nothing comes at this wait (N waits, 1 without N): the program goes on
//                       as it does when a button is held down and time passes
//   shot FILE.png       what the applicant sees now, as an indexed PNG
// The script moves on only when the program waits for input (see headless_machine.h): then
// the steps up to and including the next input step (all but shot and the checks) take
// effect, and a shot or a check among them is taken at that moment. When no step is left at a
// wait, the run is cut off. Each input step is the one unit of input its wait takes
// (platform/session/input_queue.h), which is how a recorded session, one line a wait, replays
// exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"

struct stat;

namespace headless {

// A script that cannot be read; line is 0 for a problem with the arguments.
struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

struct ScriptKey {
  bool extended;
  uint8_t code;  // the character, or the scan code of an extended key
};

enum class StepKind {
  Keys,
  Paste,
  Mouse,
  MouseAway,
  Press,
  Release,
  Close,
  Idle,
  Shot,
  Call,
  Lines
};

// One step as it takes effect: a type line is one step per character, a click two steps and
// idle N is N steps. Keys, Paste, Mouse, MouseAway, Press, Release, Close and Idle are input
// and use up the wait they fall on; a Shot or a Call is taken at that wait and the run goes on
// to the next step. Lines are a script's text, read whole before anything runs and made into
// those steps one at a time as the run reaches them, so that a run holds no more than the text
// whatever the numbers in it say.
struct Step {
  StepKind kind = StepKind::Keys;
  int line = 0;                   // in the script, 0 for a step made in code
  std::vector<ScriptKey> keys{};  // Keys: more than one are typed ahead at once
  int x = 0, y = 0;               // Mouse: Screen pixel
  int button = 0;                 // Press, Release: 0 left, 1 right, 2 middle
  std::string file{};             // Shot; Paste: the text
  std::function<void()> call{};   // Call
  std::string script{};           // Lines: their text
  long steps = 0;                 // Lines: how many steps they make
};

// Steps read from script text and made in code, in the order they take effect.
struct Steps {
  std::vector<Step> list;
  // A date line: the date a replay fixes unless its options fix one.
  bool dateGiven = false;
  platform::Date date{};

  // The lines of a script (throwing ScriptError).
  Steps& Lines(std::string_view script);
  Steps& Add(Step step);
  // A test's look at the machine or the program at the wait it falls on, after everything
  // before it was handled.
  Steps& Check(std::function<void()> check);
  // Something done to the world at the wait it falls on, such as a fault put into the file
  // calls or taken away. The same step as a check; the name says what it is for.
  Steps& Do(std::function<void()> action);
};
Steps Lines(std::string_view script);

// Every step in the order it takes effect, the lines of a script made into steps one at a time
// as a run makes them: for a test that looks at each, or puts a check before each.
void ForEachStep(const Steps& steps, const std::function<void(const Step&)>& visit);

// Input steps made in code, as the script lines key, keys, mouse, press and release make them.
Step KeyStep(uint8_t character);
Step ExtendedKeyStep(uint8_t scanCode);
Step KeysStep(std::vector<ScriptKey> keys);
Step MouseStep(int x, int y);
Step ButtonStep(int button, bool down);

// What the program says about a screen, as quor-appgen-replay --screen-text writes it: a line
// "[MEANING, typing, unsaved] KEY KEY ..." (the close meaning as later, esc, enter-then-esc or
// nothing; typing while a line editor is open, unsaved while answers are not saved; the keys
// the screen takes by their names), the screen's words a line of meaning a line in UTF-8, a
// line "said: REMARK" when the change came with a remark on the key just taken, and an empty
// line.
std::string ScreenWords(const ScreenView& view);

// A replay starts the machine afresh with these.
using ReplayOptions = MachineOptions;

inline constexpr int kCutOffStatus = 3;

struct ReplayResult {
  int status;     // the program's own exit status, or 3 when the run was cut off
  long frames;    // retrace waits since the machine was started
  long waitedMs;  // milliseconds waited by the program since the machine was started
  long left;      // steps never used (each key of a type line, each half of a click and
                  // each wait of an idle line counts as its own line)
  // One "SCRIPT:LINE: cannot write shot FILE: reason" for each shot that could not be written.
  std::vector<std::string> failedShots;
  bool cutOff;  // the run ended at a wait with no step left, not by the program's return
  // Waits with no step left: 1 for a run cut off, more when the program went on waiting
  // after it was cut off.
  int waitsAfterEnd;
};

// Whether path names the file that `file` describes, by whatever name: what a run writes (a shot,
// the screen text) may not be its own script.
bool NamesFile(const char* path, const struct stat& file);

// The program to run: the whole of quor-appgen is app::RunProgram; tests may pass another.
using Program = std::function<int()>;

// Runs the program on the machine as it stands, the steps taking effect at its waits.
ReplayResult RunSteps(const Steps& steps, const Program& program,
                      std::string_view scriptName = "steps");

// Starts a fresh machine with the options (and the steps' date, unless the options fix one) and
// runs the program with the steps. A script's text comes as Lines(text), which reads the whole
// script (throwing ScriptError) before anything runs; shots are written relative to the
// current directory, and scriptName names the script in their failures.
ReplayResult Replay(const Steps& steps, const ReplayOptions& options, const Program& program,
                    std::string_view scriptName = "steps");

}  // namespace headless
