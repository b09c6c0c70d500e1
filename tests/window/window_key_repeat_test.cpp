// A key held down in the window, repeating at 200 keys a second for as long as
// QUOR_KEY_REPEAT_SECONDS says (20 by default): on a form page, where each Down moves the bar,
// and in the line editor, first filling the field, then emptying it, then at its end. The
// program must keep up, so that the keys typed after the hold arrive in order and nothing
// else; its memory must not grow with the keys; and the saved application must be whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "application_check.h"
#include "platform/formats/date.h"
#include "support/file_text.h"
#include "support/sanitizer.h"
#include "support/scratch_directory.h"
#include "window/x_session.h"

namespace {

using window_test::CpuSeconds;
using window_test::RunCommand;

long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

class WindowKeyRepeat : public window_test::XSessionTest {
 protected:
  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    NewServer(1024, 768, std::nullopt, PointerStart::kInTheCorner);
  }

  // Holds the key for so long, and says how much processor time the program took meanwhile.
  double Hold(const std::string& key, double seconds) {
    const double before = CpuSeconds(program_.pid);
    Xdo({"keydown", key});
    window_test::Pause(seconds);
    Xdo({"keyup", key});
    return (CpuSeconds(program_.pid) - before) / seconds;
  }
};

TEST_F(WindowKeyRepeat, TheProgramKeepsUpWithAKeyHeldDownAndItsMemoryStaysFlat) {
  const char* configured = std::getenv("QUOR_KEY_REPEAT_SECONDS");
  const double seconds = configured != nullptr ? std::atof(configured) : 20.0;
  ScratchDirectory scratch;
  const std::filesystem::path run = scratch.path() / "run";
  std::filesystem::create_directory(run);
  // The frame log has a line for each key the window takes from the desktop.
  std::vector<std::string> env = env_;
  env.push_back("QUOR_APPGEN_FRAME_LOG=1");
  program_ = window_test::Start(
      {QUOR_APPGEN}, run, env, {"WAYLAND_DISPLAY", "NO_COLOR"},
      {"/dev/null", (scratch.path() / "stdout").string(), (scratch.path() / "stderr").string()});
  ASSERT_GT(program_.pid, 0);
  std::string window;
  ASSERT_TRUE(FindShownWindow(window)) << ReadWholeFile(scratch.path() / "stderr");
  Xdo({"windowfocus", "--sync", window});
  // 200 keys a second after the first 100 ms, set while the program holds the server open.
  ASSERT_EQ(RunCommand({QUOR_X_HELPER, "repeat-rate", "100", "5"}, env_), 0);

  // Each input is sent once the program has taken the one before and waits again, however
  // long a loaded machine makes that take.
  const window_test::FrameLog frames(scratch.path() / "stderr");
  const auto idle = [&](std::size_t before) {
    ASSERT_TRUE(frames.WaitIdleAfter(before)) << ReadWholeFile(scratch.path() / "stderr");
  };
  idle(0);
  std::size_t before = frames.Count();
  Xdo({"key", "Down", "Down", "Return"});
  idle(before);
  const long startKb = StatusKb(program_.pid, "VmRSS");

  // On page 1 the bar runs round the fifteen rows.
  const double pageCpu = Hold("Down", seconds / 4);
  idle(before);
  // The pointer onto HANDLE, Screen pixel (150, 32) in the 960x720 picture, and a click there.
  before = frames.Count();
  Xdo({"mousemove", "--window", window, "451", "117"});
  idle(before);
  before = frames.Count();
  Xdo({"click", "1"});
  idle(before);
  // The editor: the field fills to its 40 places and takes no more, is emptied again, and then
  // the cursor is held at its end.
  const double fillCpu = Hold("x", seconds / 4);
  idle(before);
  const double emptyCpu = Hold("BackSpace", seconds / 4);
  idle(before);
  const double endCpu = Hold("Right", seconds / 4);
  idle(before);
  // Typed right after: each key once, in order, none lost behind the held ones.
  Xdo({"type", "--delay", "20", "kept"});
  before = frames.Count();
  Xdo({"key", "Return"});
  idle(before);
  const long peakKb = StatusKb(program_.pid, "VmHWM");
  before = frames.Count();
  Xdo({"mousemove", "0", "0"});
  idle(before);
  for (const char* key : {"Escape", "y"}) {
    before = frames.Count();
    Xdo({"key", key});
    idle(before);
  }
  Xdo({"key", "Return"});
  const int status = window_test::WaitForExit(program_, 120);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  program_ = {};
  const std::string log = ReadWholeFile(scratch.path() / "stderr");
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  long keys = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("frame-log key ", 0) == 0) ++keys;
    if (line.rfind("quor-appgen: saved ", 0) == 0) continue;
    EXPECT_EQ(line.rfind("frame-log ", 0), 0u) << line;
  }

  std::printf(
      "held %.0f s: CPU %.0f %% (page), %.0f %% (filling), %.0f %% (emptying), %.0f %% "
      "(at the end); %ld keys; memory %ld kB on the form, peak %ld kB\n",
      seconds, 100 * pageCpu, 100 * fillCpu, 100 * emptyCpu, 100 * endCpu, keys, startKb, peakKb);
  // The repeats reached the program, in bulk: 200 a second after each key's first 100 ms is
  // what the X server aims at, but its repeat timer falls behind on a loaded machine (two busy
  // cores gave 69 % of it). Keeping up is shown by the keys typed after the hold, each once and
  // in order, and by the memory; this only makes sure the hold really repeated.
  EXPECT_GT(keys, static_cast<long>(0.4 * 200 * (seconds - 4 * 0.1)));
  const std::string file = ReadWholeFile(run / "CODER.app");
  EXPECT_EQ(fuzz::ApplicationFileProblem(file, 3, platform::LocalDate(std::time(nullptr))), "");
  EXPECT_NE(file.find("\r\nhandle         - KEPT\r\n"), std::string::npos) << file;
  EXPECT_EQ(DirectoryNames(run), std::vector<std::string>{"CODER.app"});
  // SDL and the X connection settle in the first seconds; after that nothing may grow, but for
  // what AddressSanitizer keeps of the memory it was given back.
  EXPECT_LT(peakKb - startKb, kAddressSanitizer ? 16384 : 4096);
}

}  // namespace
