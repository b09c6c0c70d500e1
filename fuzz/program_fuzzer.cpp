// The whole program on the headless machine, driven by the fuzzer's bytes turned into keys,
// pointer moves and button changes. Each run must end or be cut off within its bound, raise
// no sanitizer report, leave no stray file, and any application file it wrote must be well
// formed and hold exactly the answers the form ended with.
//
// The first byte sets the scene: bits 0-2 choose a role at once (n for role n + 1, so that
// most inputs reach the form; a value past the roles, 7 always, leaves the role menu to the
// bytes), bits 3-4 put a fault into the file calls (none, a create refused once, the disk full
// after a number of bytes given by the next byte, a close that fails once), bit 5 runs without
// a mouse driver, bit 6 puts earlier application files in the directory, bit 7 makes the names
// symbolic links to another file instead. Both bits together put earlier files there and make
// the machine fail: the next byte 0 refuses the back buffer, 1..255 makes that console write
// and every later one fail. Every later byte starts one event:
//   0x00..0x1F  a key from a table of the keys that move around the form and answer prompts
//   0x20..0x7E  that printable character
//   0x7F        a burst: the next byte gives 1..32, then that many keys typed ahead at once
//   0x80..0xBF  the pointer to (next byte + 64 * bit 0, the byte after that mod 200)
//   0xC0..0xCF  button (bits 0-1: left, right, middle, left) goes down (bit 2) or up
//   0xD0..0xDF  a left click: down, then up at the next wait
//   0xE0..0xEF  the pointer onto the field of page-1 row (low bits + 1), in the click zone
//   0xF0..0xFF  the next byte as a key: a character for even, a scan code for odd
// Each wait of the program takes the next event; when none is left the run is cut off.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "application_check.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/roles.h"
#include "form/row_geometry.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "platform/platform.h"
#include "support/file_text.h"
#include "support/test_date.h"

namespace {

using Key = headless::ScriptKey;
using headless::ButtonStep;
using headless::KeysStep;
using headless::MouseStep;
using headless::Step;

// Weighted towards what reaches the editor, the other page and the save. fuzz/make-seeds reads
// this table to encode named keys, one entry a line; of equal entries it uses the first.
// clang-format off
constexpr Key kKeyTable[32] = {
    {false, platform::kEnterKey},
    {false, platform::kEnterKey},
    {false, platform::kEnterKey},
    {false, platform::kEnterKey},
    {true, platform::kDownKey},
    {true, platform::kDownKey},
    {true, platform::kDownKey},
    {true, platform::kUpKey},
    {true, platform::kUpKey},
    {false, platform::kEscKey},
    {false, platform::kEscKey},
    {true, platform::kPgUpKey},
    {true, platform::kPgDnKey},
    {false, 'I'},
    {false, 'Q'},
    {false, 'Y'},
    {false, 'y'},
    {false, 'N'},
    {false, 'R'},
    {false, platform::kBackspaceKey},
    {true, platform::kLeftKey},
    {true, platform::kRightKey},
    {true, platform::kHomeKey},
    {true, platform::kEndKey},
    {true, platform::kInsKey},
    {true, platform::kDelKey},
    {false, platform::kTabKey},
    {false, platform::kSpaceKey},
    {false, 'A'},
    {false, '7'},
    {false, 0xC4},
    {true, 0},
};
// clang-format on

// Where an event puts the pointer onto a page-1 row: a few lines below its pointer line, in the
// click zone.
constexpr int kRowPointerX = 150;
constexpr int kRowPointerBelowLine = 3;
static_assert(kRowPointerX >= form::kClickZoneLeft && kRowPointerX <= form::kClickZoneRight);
static_assert(form::InHoverBand(0, kRowPointerBelowLine));

struct Bytes {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

Key KeyFromByte(uint8_t byte) {
  if (byte < 0x20) return kKeyTable[byte];
  return {false, byte};
}

void Decode(Bytes& in, std::vector<Step>& steps) {
  while (in.More()) {
    const uint8_t op = in.Next();
    if (op < 0x7F) {
      steps.push_back(KeysStep({KeyFromByte(op)}));
    } else if (op == 0x7F) {
      const int count = in.Next() % 32 + 1;
      std::vector<Key> keys;
      for (int k = 0; k < count && in.More(); ++k) keys.push_back(KeyFromByte(in.Next()));
      steps.push_back(KeysStep(std::move(keys)));
    } else if (op < 0xC0) {
      const int x = in.Next() + 64 * (op & 1);
      steps.push_back(MouseStep(x, in.Next() % 200));
    } else if (op < 0xD0) {
      steps.push_back(ButtonStep((op & 3) == 3 ? 0 : op & 3, (op & 4) != 0));
    } else if (op < 0xE0) {
      steps.push_back(ButtonStep(0, true));
      steps.push_back(ButtonStep(0, false));
    } else if (op < 0xF0) {
      steps.push_back(
          MouseStep(kRowPointerX, form::GeneralPointerLine((op & 15) + 1) + kRowPointerBelowLine));
    } else {
      steps.push_back(KeysStep({{(op & 1) != 0, in.Next()}}));
    }
  }
}

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "quor-appgen-fuzz: %s\n", what.c_str());
  std::abort();
}

void WriteWhole(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file) Fault("cannot prepare " + path);
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) Fault("cannot list " + directory);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

constexpr std::string_view kEarlier = "an earlier application\r\n";
constexpr std::string_view kElsewhere = "a file the links point to\r\n";
constexpr int kMaxFrames = 10 + 64 + 10 + 25 + 64;

struct SceneDirectories {
  std::string home;     // where the fuzzer was started: its artifacts go there
  std::string scratch;  // where the program runs
};
SceneDirectories Scene;

void Empty() {
  for (const std::string& name : Entries(Scene.scratch)) {
    const std::string path = Scene.scratch + "/" + name;
    if (unlink(path.c_str()) != 0 && rmdir(path.c_str()) != 0) Fault("cannot remove " + path);
  }
}

// libFuzzer ends its processes without exit handlers when time is up or a fault was found, so
// their scratch directories stay; each run takes away those whose process is gone.
void RemoveLeftScratchDirectories(const std::string& base) {
  const std::string prefix = "quor-fuzz-";
  for (const std::string& name : Entries(base)) {
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string directory = base + "/" + name;
    for (const std::string& entry : Entries(directory)) {
      unlink((directory + "/" + entry).c_str());
    }
    rmdir(directory.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) Fault("no current directory");
  Scene.home = here;
  // Memory-backed where there is such a place: every save ends with an fsync.
  std::string base = "/tmp";
  if (const char* temporary = std::getenv("TMPDIR")) base = temporary;
  if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
  RemoveLeftScratchDirectories(base);
  std::string pattern = base + "/quor-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fault("cannot make a scratch directory");
  Scene.scratch = pattern;
  std::atexit([] {
    Empty();
    rmdir(Scene.scratch.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  Bytes in{data, size};
  const uint8_t setup = in.Next();
  static_assert(form::kRoleCount <= 7, "the scene's value 7 leaves the role menu to the bytes");
  const int prefixRole = (setup & 7) < form::kRoleCount ? (setup & 7) + 1 : 0;
  const int fileFault = (setup >> 3) & 3;
  const bool mouse = (setup & 0x20) == 0;
  const bool machineFault = (setup & 0xC0) == 0xC0;
  const bool earlier = (setup & 0x40) != 0;
  const bool links = (setup & 0x80) != 0 && !machineFault;
  const long fullAfter = fileFault == 2 ? 16L * in.Next() : -1;
  const int failingConsoleWrite = machineFault ? in.Next() : -1;

  headless::Steps steps;
  if (prefixRole > 0) {
    for (int k = 1; k < prefixRole; ++k) steps.Add(headless::ExtendedKeyStep(platform::kDownKey));
    steps.Add(headless::KeyStep(platform::kEnterKey));
  }
  Decode(in, steps.list);

  if (chdir(Scene.scratch.c_str()) != 0) Fault("cannot enter " + Scene.scratch);
  Empty();
  if (links) WriteWhole("elsewhere.txt", kElsewhere);
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    const std::string name = fuzz::ApplicationFileNameFor(role);
    if (links) {
      if (symlink("elsewhere.txt", name.c_str()) != 0) Fault("cannot link " + name);
    } else if (earlier) {
      WriteWhole(name, kEarlier);
    }
  }

  headless::MachineOptions options;
  options.mouseInstalled = mouse;
  options.dateFixed = true;
  options.date = kTestDate;
  headless::StartMachine(options);
  headless::ResetFileState();
  if (fileFault == 1) headless::FailNextFileCreate(EACCES);
  if (fileFault == 2) headless::FailFileWritesAfter(fullAfter, ENOSPC);
  if (fileFault == 3) headless::FailNextFileClose(EIO);
  if (failingConsoleWrite == 0) headless::FailNextAllocation();
  if (failingConsoleWrite > 0) headless::FailConsoleWritesFrom(failingConsoleWrite);

  const headless::ReplayResult result = headless::RunSteps(steps, app::RunProgram);
  const bool caught = result.cutOff;
  const int status = result.status;
  if (result.waitsAfterEnd > 1) Fault("the program went on waiting after its run was cut off");
  if (caught != (result.waitsAfterEnd == 1)) {
    Fault("a cut-off that did not come from the end of the input");
  }
  long inputs = 0;  // steps used and the keys they brought
  for (std::size_t k = 0; k + result.left < steps.list.size(); ++k) {
    inputs += 1 + static_cast<long>(steps.list[k].keys.size());
  }
  // A failing machine ends the program with its run-time error, and only then.
  const int faultStatus = failingConsoleWrite == 0 ? 203 : failingConsoleWrite > 0 ? 101 : 0;
  if (!caught && status != 0 && status != faultStatus) {
    Fault("exit status " + std::to_string(status));
  }
  if (failingConsoleWrite == 0 && (caught || status != 203 || headless::RetraceCount() != 0)) {
    Fault("the program went on without its back buffer");
  }
  if (headless::RetraceCount() > kMaxFrames) {
    Fault(std::to_string(headless::RetraceCount()) + " frames in one run");
  }
  // The program waits only after an edit: 200 ms, or 600 for the sysop toggle. Each key can
  // open one edit, and a held button one more on each pass, which polls and so takes an event.
  if (headless::WaitedMilliseconds() > 600L * inputs) {
    Fault(std::to_string(headless::WaitedMilliseconds()) + " ms waited for " +
          std::to_string(inputs) + " keys and events");
  }

  const int16_t role = form::Loop.ChosenRole;
  const std::string saved = fuzz::ApplicationFileNameFor(role);
  for (const std::string& name : Entries(Scene.scratch)) {
    struct stat entry;
    if (lstat(name.c_str(), &entry) != 0) Fault("cannot look at " + name);
    const std::string content = ReadWholeFile(name);
    if (name == "elsewhere.txt") {
      if (!links || content != kElsewhere) Fault("the file behind the links changed");
      continue;
    }
    bool applicationName = false;
    for (int16_t r = 1; r <= form::kRoleCount; ++r) {
      applicationName = applicationName || name == fuzz::ApplicationFileNameFor(r);
    }
    if (!applicationName || (!earlier && !links && name != saved)) {
      Fault("a stray file " + name);
    }
    if (S_ISLNK(entry.st_mode)) {
      if (!links) Fault(name + " became a link");
      continue;
    }
    if (!S_ISREG(entry.st_mode)) Fault(name + " is not a plain file");
    if (earlier && content == kEarlier) continue;
    if (name != saved) Fault("the application of another role, " + name + ", was replaced");
    const std::string problem = fuzz::ApplicationFileProblem(content, role, kTestDate, &form::Form);
    if (!problem.empty()) Fault(name + ": " + problem);
  }

  app::ResetProgramState();
  headless::ResetFileState();
  if (chdir(Scene.home.c_str()) != 0) Fault("cannot go back to " + Scene.home);
  return 0;
}
