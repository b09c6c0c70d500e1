// Both programs run as children the way an adversary would run them: given outputs that cannot
// be written, files that are no files, names that the program writes itself, a recording that
// another program holds, scripts whose numbers ask for more than any run needs. Each must end
// with a status and a message that say what happened, never with a signal, a hang, or a file
// written where it must not be, and the replay tool's memory must not grow with the script's
// numbers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/sanitizer.h"
#include "support/scratch_directory.h"

namespace {

using test_process::ChildResult;
using test_process::Output;
using test_process::RunChild;

using Names = std::vector<std::string>;

constexpr const char* kReplay = QUOR_REPLAY_TOOL;
#ifdef QUOR_APPGEN
constexpr const char* kWindow = QUOR_APPGEN;
#else
constexpr const char* kWindow = nullptr;
#endif

// A test's own hold on a file, as a second program recording into it would have.
int HeldLock = -1;

void HoldLockOn(const char* name) {
  HeldLock = open(name, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(HeldLock, 0);
  ASSERT_EQ(flock(HeldLock, LOCK_EX | LOCK_NB), 0);
}

struct Case {
  const char* what;
  const char* const* program;  // which of the two, or nullptr when it was not built
  std::vector<std::string> arguments;
  std::function<void()> prepare;  // in the directory the program runs in
  int status;
  std::string says;  // what standard error holds, or with toOutput standard output
  Names files;       // the directory's names after the run
  std::function<void()> expect = nullptr;
  bool toOutput = false;
};

const Case kCases[] = {
    // ---- quor-appgen, refused before any window opens ----
    {"a recording on a full disk",
     &kWindow,
     {"--record", "/dev/full"},
     nullptr,
     2,
     "quor-appgen: cannot record into /dev/full: No space left on device\n",
     {}},
    {"a recording into a directory",
     &kWindow,
     {"--record-force", "--record", "dir"},
     [] { mkdir("dir", 0755); },
     2,
     "quor-appgen: cannot record into dir: Is a directory\n",
     {"dir"}},
    {"a recording into a FIFO nobody reads",
     &kWindow,
     {"--record-force", "--record", "fifo"},
     [] { mkfifo("fifo", 0644); },
     2,
     "quor-appgen: cannot record into fifo: no program reads from it\n",
     {"fifo"}},
    {"a recording into a file the system will not take",
     &kWindow,
     {"--record-force", "--record", "/proc/version"},
     nullptr,
     2,
     "quor-appgen: cannot record into /proc/version: ",
     {}},
    {"a recording under an application's name",
     &kWindow,
     {"--record", "sub/CODER.app"},
     [] { mkdir("sub", 0755); },
     2,
     "quor-appgen: cannot record into sub/CODER.app: the program saves its applications under "
     "that name\n",
     {"sub"}},
    {"a recording through a link to an application",
     &kWindow,
     {"--record-force", "--record", "session.script"},
     [] {
       WriteWholeFile("WRITER.app", "mine");
       symlink("WRITER.app", "session.script");
     },
     2,
     "quor-appgen: cannot record into session.script: the program saves its applications "
     "under that name\n",
     {"WRITER.app", "session.script"},
     [] { EXPECT_EQ(ReadWholeFile("WRITER.app"), "mine"); }},
    {"a recording under a save's temporary name",
     &kWindow,
     {"--record", ".TRACKER.app.a1B2c3"},
     nullptr,
     2,
     "quor-appgen: cannot record into .TRACKER.app.a1B2c3: a save of TRACKER.app may take that "
     "name for its temporary file\n",
     {}},
    {"a recording under a screenshot's name",
     &kWindow,
     {"--record", "quor-appgen-7.png"},
     nullptr,
     2,
     "quor-appgen: cannot record into quor-appgen-7.png: F12 saves its pictures under that "
     "name\n",
     {}},
    {"a recording another program holds",
     &kWindow,
     {"--record-force", "--record", "session.script"},
     [] {
       WriteWholeFile("session.script", "theirs");
       HoldLockOn("session.script");
     },
     2,
     "quor-appgen: cannot record into session.script: another program records into it\n",
     {"session.script"},
     [] { EXPECT_EQ(ReadWholeFile("session.script"), "theirs"); }},
    {"a recording into its own standard error",
     &kWindow,
     {"--record-force", "--record", "/dev/stderr"},
     nullptr,
     2,
     "quor-appgen: cannot record into /dev/stderr: it is where the program's standard error "
     "goes\n",
     {}},
    {"help among other arguments",
     &kWindow,
     {"--date", "1996-01-01", "--help", "--bogus"},
     nullptr,
     0,
     "usage: quor-appgen ",
     {},
     nullptr,
     true},
    {"the version after a bad argument",
     &kWindow,
     {"--scaling", "blurry", "--version"},
     nullptr,
     0,
     "quor-appgen ",
     {},
     nullptr,
     true},

    // ---- quor-appgen-replay ----
    {"a directory as the script",
     &kReplay,
     {"dir"},
     [] { mkdir("dir", 0755); },
     2,
     "dir: cannot read: Is a directory\n",
     {"dir"}},
    {"a path through a file as the script",
     &kReplay,
     {"run.script/more"},
     [] { WriteWholeFile("run.script", "key Esc\n"); },
     2,
     "run.script/more: cannot read: Not a directory\n",
     {"run.script"}},
    {"the screen text written over the script",
     &kReplay,
     {"--screen-text", "./run.script", "run.script"},
     [] { WriteWholeFile("run.script", "key Esc\n"); },
     2,
     "quor-appgen-replay: --screen-text ./run.script is the script, which it would write over\n",
     {"run.script"},
     [] { EXPECT_EQ(ReadWholeFile("run.script"), "key Esc\n"); }},
    {"a shot written over the script",
     &kReplay,
     {"take.png"},
     [] { WriteWholeFile("take.png", "shot ./take.png\nkey Esc\n"); },
     4,
     "take.png:1: shot ./take.png is the script, which it would write over\nreplay: frames=",
     {"take.png"},
     [] { EXPECT_EQ(ReadWholeFile("take.png"), "shot ./take.png\nkey Esc\n"); }},
    {"the screen text on a full disk",
     &kReplay,
     {"--screen-text", "/dev/full", "run.script"},
     [] { WriteWholeFile("run.script", "key Esc\n"); },
     4,
     "/dev/full: cannot write: No space left on device\nreplay: frames=",
     {"run.script"}},
    {"a NUL in a script line",
     &kReplay,
     {"run.script"},
     [] { WriteWholeFile("run.script", std::string("key a\nwig\0gle 3\n", 16)); },
     2,
     "run.script:2: unknown command 'wig\\x00gle'\n",
     {"run.script"}},
    {"twenty million waits that nothing reaches",
     &kReplay,
     {"run.script"},
     [] {
       std::string script = "key Esc\n";
       for (int i = 0; i < 20; ++i) script += "idle 1000000\n";
       WriteWholeFile("run.script", script);
     },
     0,
     " left=20000000\n",
     {"run.script"}},
    {"ten million characters on one type line",
     &kReplay,
     {"run.script"},
     [] { WriteWholeFile("run.script", "key Esc\ntype " + std::string(10'000'000, 'a') + "\n"); },
     0,
     " left=10000000\n",
     {"run.script"}},
    {"help among other arguments",
     &kReplay,
     {"--date", "bad", "--no-mouse", "-h", "--bogus"},
     nullptr,
     0,
     "usage: quor-appgen-replay ",
     {},
     nullptr,
     true},
    {"the version before a missing script",
     &kReplay,
     {"--version", "missing.script"},
     nullptr,
     0,
     "quor-appgen-replay ",
     {},
     nullptr,
     true},
};

// What a run of the tool holds at most however small its script, for the memory it may add.
long SmallRunPeakKb(const std::string& directory) {
  WriteWholeFile("small.script", "key Esc\n");
  const ChildResult run =
      RunChild({kReplay, "small.script"}, directory, Output::Captured, std::chrono::seconds(60));
  std::remove("small.script");
  return run.peakKb;
}

TEST(HostileRuns, EachEndsWithWhatHappenedAndNothingWrittenWhereItMustNotBe) {
  long smallPeakKb = 0;
  {
    ScratchDirectory directory;
    smallPeakKb = SmallRunPeakKb(directory.path().string());
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (*c.program == nullptr) continue;
    ScratchDirectory directory;
    if (c.prepare) c.prepare();
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<std::string> argv = {*c.program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // No display: a program that got past what it must refuse fails without a window.
    const ChildResult run = RunChild(argv, directory.path().string(), Output::Captured,
                                     std::chrono::seconds(120), {"DISPLAY", "WAYLAND_DISPLAY"});
    if (HeldLock >= 0) close(HeldLock);
    HeldLock = -1;
    EXPECT_FALSE(run.timedOut);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, c.status) << run.errors;
    const std::string& said = c.toOutput ? run.out : run.errors;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(DirectoryNames(directory.path()), c.files);
    if (c.expect) c.expect();
    // The tool holds the script's text and what the program holds, whatever its numbers say.
    EXPECT_LT(run.peakKb, smallPeakKb + 128 * 1024) << "kB at the peak";
  }
}

// Out of memory, the tool says so and ends as for any failure of its own.
TEST(HostileRuns, TheReplayToolOutOfMemoryEndsWithStatusTwo) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more address space";
  ScratchDirectory directory;
  WriteWholeFile("run.script", "key Esc\n# " + std::string(32'000'000, 'x') + "\n");
  const ChildResult run =
      RunChild({"/bin/sh", "-c", std::string("ulimit -v 24000 && exec ") + kReplay + " run.script"},
               directory.path().string(), Output::Captured, std::chrono::seconds(60));
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "quor-appgen-replay: out of memory\n");
}

}  // namespace
