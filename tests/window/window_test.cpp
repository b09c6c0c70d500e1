// The real quor-appgen in a real window on a private virtual X server, driven the way an
// applicant drives it: keys typed and the pointer moved and clicked through the X server. Each
// moment is checked against the replay tool's shot of the same moment of the same inputs: the
// X screen's pixel at the middle of every Screen pixel's place in the letterboxed window must
// be that pixel's colour, and the bars around the picture black.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "x_session.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

constexpr char kTitle[] = "QUOR APPLICATION GENERATOR";

// ---- What the applicant does, once for the window and once for the replay tool ---------------

struct Action {
  enum Kind { kKey, kType, kPointer, kClick, kCloseButton, kShot, kIdle } kind;
  std::string xdotool;  // the X key name, or the text typed
  std::string replay;   // the replay tool's key name, or the shot's name
  int x = 0, y = 0;     // a Screen pixel
};

Action Key(const std::string& xName, const std::string& replayName) {
  return {Action::kKey, xName, replayName};
}
Action Type(const std::string& text) {
  return {Action::kType, text, text};
}
Action Pointer(int x, int y) {
  return {Action::kPointer, "", "", x, y};
}
Action Click() {
  return {Action::kClick, "", ""};
}
Action CloseButton() {
  return {Action::kCloseButton, "", ""};
}
Action Shot(const std::string& name) {
  return {Action::kShot, "", name};
}
// The applicant waits until the program has taken the last input and waits for more; the
// replay, whose lines wait for the program anyway, needs no such line.
Action Idle() {
  return {Action::kIdle, "", ""};
}

std::string ReplayScript(const std::vector<Action>& actions) {
  std::string script;
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::kKey:
        script += "key " + a.replay + "\n";
        break;
      case Action::kType:
        script += "type " + a.replay + "\n";
        break;
      case Action::kPointer:
        script += "mouse " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n";
        break;
      case Action::kClick:
        script += "click left\n";
        break;
      case Action::kCloseButton:
        script += "close\n";
        break;
      case Action::kShot:
        script += "shot " + a.replay + ".png\n";
        break;
      case Action::kIdle:
        break;
    }
  }
  return script;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string WithoutEscapeSequences(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// ---- The fixture: one X server per test ------------------------------------------------------

struct Rect {
  int x, y, width, height;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed (scripts/install-deps)";
    ASSERT_FALSE(FindProgram("import").empty()) << "ImageMagick's import is needed";
    server_ = std::make_unique<XServer>();
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    env_ = server_->Environment();
    // The desktop pointer starts off the window, so that nothing is hovered by chance.
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "0", "0"}, env_), 0);
    windowDir_ = scratch_.path() / "window";
    replayDir_ = scratch_.path() / "replay";
    fs::create_directories(windowDir_);
    fs::create_directories(replayDir_);
    frames_ = FrameLog(windowDir_ / "stderr");
  }

  void TearDown() override {
    Kill(program_);
    if (HasFailure() && !scratch_.path().empty()) {
      // Keep what the window showed for whoever reads the failure.
      std::error_code ignored;
      const fs::path kept =
          fs::temp_directory_path() / ("quor-window-test-" + std::to_string(getpid()));
      fs::copy(scratch_.path(), kept, fs::copy_options::recursive, ignored);
      std::fprintf(stderr, "window test files kept in %s\n", kept.c_str());
    }
    server_.reset();
  }

  // The replay tool's run of the same actions, for its shots, file and banner. Actions that do
  // not end the program leave the replay cut off (status 3) where the program waits.
  void RunReplay(const std::vector<Action>& actions, bool ends = true) {
    WriteWholeFile(replayDir_ / "script.txt", ReplayScript(actions));
    Process replay =
        Start({QUOR_REPLAY, "--date", Today(), "script.txt"}, replayDir_, {}, {},
              {"/dev/null", (replayDir_ / "stdout").string(), (replayDir_ / "stderr").string()});
    const int wait = WaitForExit(replay, 60);
    ASSERT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == (ends ? 0 : 3))
        << "replay run failed: " << ReadWholeFile(replayDir_ / "stderr");
  }

  void StartProgram(const std::vector<std::string>& extraEnv = {}, int stdoutFd = -1,
                    const std::string& stdoutPath = "") {
    std::vector<std::string> env = env_;
    // Its lines let the test wait on what the program did; ProgramErrors leaves them out.
    env.push_back("QUOR_APPGEN_FRAME_LOG=1");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Redirect redirect{"/dev/null",
                      stdoutPath.empty() ? (windowDir_ / "stdout").string() : stdoutPath,
                      (windowDir_ / "stderr").string(), stdoutFd};
    program_ = Start({QUOR_APPGEN}, windowDir_, env, {"WAYLAND_DISPLAY", "NO_COLOR"}, redirect);
    ASSERT_GT(program_.pid, 0);
    std::string id;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--name", std::string("^") + kTitle + "$"},
                         env_, &id, 20),
              0)
        << "no window appeared; stderr: " << ReadWholeFile(windowDir_ / "stderr");
    window_ = id.substr(0, id.find('\n'));
    ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window_}, env_, nullptr, 10), 0);
    // The title has faded in and the menu waits: what is sent from now on meets the menu.
    inputSent_ = 0;
    ASSERT_TRUE(frames_.WaitIdleAfter(0)) << "the menu never waited; stderr: " << ProgramErrors();
  }

  // The program's standard error without its frame log.
  std::string ProgramErrors() {
    std::istringstream lines(ReadWholeFile(windowDir_ / "stderr"));
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("frame-log ", 0) != 0) errors += line + "\n";
    }
    return errors;
  }

  Rect WindowGeometry() {
    std::string shell;
    RunCommand({"xdotool", "getwindowgeometry", "--shell", window_}, env_, &shell);
    Rect r{};
    std::istringstream lines(shell);
    std::string line;
    while (std::getline(lines, line)) {
      const auto value = [&](const char* name) {
        return std::stoi(line.substr(std::strlen(name)));
      };
      if (line.rfind("X=", 0) == 0) r.x = value("X=");
      if (line.rfind("Y=", 0) == 0) r.y = value("Y=");
      if (line.rfind("WIDTH=", 0) == 0) r.width = value("WIDTH=");
      if (line.rfind("HEIGHT=", 0) == 0) r.height = value("HEIGHT=");
    }
    return r;
  }

  void Xdo(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunCommand(argv, env_), 0) << "xdotool " << arguments[0] << " failed";
  }

  // Where the middle of Screen pixel (x, y) is on the X screen, with the picture at `picture`
  // inside the window.
  static void RootPoint(const Rect& window, const Rect& picture, int x, int y, int& rootX,
                        int& rootY) {
    rootX = window.x + picture.x + static_cast<int>((x + 0.5) * picture.width / 320);
    rootY = window.y + picture.y + static_cast<int>((y + 0.5) * picture.height / 200);
  }

  // Compares the X screen with a replay shot once; empty when they agree.
  std::string Differences(const std::string& shotName, const Rect& picture) {
    IndexedImage expected;
    if (!ReadIndexedPng((replayDir_ / (shotName + ".png")).string(), expected)) {
      return "no replay shot " + shotName;
    }
    RootShot root;
    std::string error;
    if (!TakeRootShot(env_, scratch_.path() / (shotName + ".ppm"), root, error)) return error;
    const Rect window = WindowGeometry();
    if (window.x < 0 || window.y < 0 || window.x + window.width > root.width ||
        window.y + window.height > root.height) {
      return "the window is not wholly on the screen";
    }
    int wrong = 0;
    std::string first;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        int rx = 0, ry = 0;
        RootPoint(window, picture, x, y, rx, ry);
        const auto& colour = expected.palette[expected.At(x, y)];
        const Rgb want{colour[0], colour[1], colour[2]};
        if (root.At(rx, ry) == want) continue;
        if (wrong++ == 0) {
          const Rgb got = root.At(rx, ry);
          first = "Screen pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                  std::to_string(got.r) + "," + std::to_string(got.g) + "," +
                  std::to_string(got.b) + " instead of " + std::to_string(want.r) + "," +
                  std::to_string(want.g) + "," + std::to_string(want.b);
        }
      }
    }
    int barPixels = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) {
        const bool inPicture = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                               y < picture.y + picture.height;
        if (!inPicture && !(root.At(window.x + x, window.y + y) == Rgb{0, 0, 0})) ++barPixels;
      }
    }
    if (wrong == 0 && barPixels == 0) return {};
    return std::to_string(wrong) + " of 64000 pixels differ from " + shotName + ".png (" + first +
           "), " + std::to_string(barPixels) + " bar pixels are not black";
  }

  // Waits until the window shows the replay shot: the program reacts within a frame, but a
  // fade or the 200 ms pause after an edit takes longer.
  void ExpectPicture(const std::string& shotName, const Rect& picture = {0, 0, 960, 720}) {
    std::string differences;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      differences = Differences(shotName, picture);
      if (differences.empty()) return;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec - start.tv_sec > 10) break;
    }
    ADD_FAILURE() << "the window does not show " << shotName << ": " << differences;
  }

  void Perform(const std::vector<Action>& actions, const Rect& picture = {0, 0, 960, 720}) {
    for (const Action& a : actions) {
      if (a.kind != Action::kShot && a.kind != Action::kIdle) inputSent_ = frames_.Count();
      switch (a.kind) {
        case Action::kKey:
          Xdo({"key", a.xdotool});
          break;
        case Action::kType:
          Xdo({"type", "--delay", "30", a.xdotool});
          break;
        case Action::kPointer: {
          int rx = 0, ry = 0;
          RootPoint(WindowGeometry(), picture, a.x, a.y, rx, ry);
          Xdo({"mousemove", std::to_string(rx), std::to_string(ry)});
          break;
        }
        case Action::kClick:
          Xdo({"click", "1"});
          break;
        case Action::kCloseButton:
          ASSERT_EQ(RunCommand({QUOR_X_HELPER, "close", kTitle}, env_), 0);
          break;
        case Action::kShot:
          ExpectPicture(a.replay, picture);
          break;
        case Action::kIdle:
          ASSERT_TRUE(frames_.WaitIdleAfter(inputSent_))
              << "the program did not come to wait for input again";
          break;
      }
      if (HasFatalFailure()) return;
    }
  }

  int ProgramStatus(double seconds = 15) { return WaitForExit(program_, seconds); }

  // CPU seconds the program has used so far.
  double ProgramCpu() { return window_test::CpuSeconds(program_.pid); }

  ScratchDirectory scratch_;
  std::unique_ptr<XServer> server_;
  std::vector<std::string> env_;
  fs::path windowDir_, replayDir_;
  Process program_;
  std::string window_;
  FrameLog frames_{""};
  std::size_t inputSent_ = 0;  // the frame log's length when the last input was sent
};

// ---- A whole application -------------------------------------------------------------------

TEST_F(WindowTest, ApplicantFillsInAndSavesAnApplication) {
  const std::vector<Action> actions = {
      Shot("menu"),
      // The keypad's arrows work with Num Lock off.
      Key("KP_Down", "Down"),
      Shot("writer"),
      // Resting on the CODER bar selects it; the arrow follows the desktop pointer.
      Pointer(160, 96),
      Shot("hover-coder"),
      Click(),
      Shot("general-page"),
      // A click on HANDLE edits it; the editor takes the typed letters as capitals.
      Pointer(150, 32),
      Click(),
      Type("kestrelx"),
      Key("BackSpace", "Backspace"),
      Shot("editing-handle"),
      Key("Return", "Enter"),
      Shot("handle-saved"),
      // A click during the pause after an edit is lost, as it was on the PC, where the pointer
      // is only read after the pause.
      Idle(),
      // A click on the sysop row toggles it.
      Pointer(150, 113),
      Click(),
      Shot("sysop-yes"),
      Key("Prior", "PgUp"),
      Shot("role-page"),
      Key("Return", "Enter"),
      Type("asm and c"),
      Key("Return", "Enter"),
      Shot("role-answer"),
      Key("Escape", "Esc"),
      Shot("save-prompt"),
      Key("y", "y"),
      Shot("saved"),
      Key("Return", "Enter"),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(fs::exists(replayDir_ / "CODER.app"));

  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform({actions.begin(), actions.begin() + 1});
  // Waiting on the role menu, it polls without pause yet sleeps: a second of it costs hardly
  // any CPU (scripts/measure-window measures it). Reported, and only a program that spins
  // fails, also on a loaded machine under the sanitizers.
  const double before = ProgramCpu();
  sleep(1);
  const double waitingCpu = ProgramCpu() - before;
  std::printf("CPU while waiting on the menu: %.3f s in 1 s\n", waitingCpu);
  EXPECT_LT(waitingCpu, 0.5);
  Perform({actions.begin() + 1, actions.end()});

  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << ProgramErrors();
  const std::string saved = ReadWholeFile(windowDir_ / "CODER.app");
  EXPECT_EQ(saved, ReadWholeFile(replayDir_ / "CODER.app"));
  EXPECT_NE(saved.find("KESTREL\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ASM AND C\r\n"), std::string::npos) << saved;
  // Standard output is a file here: the banner comes as plain text, and only the banner.
  const std::string banner = ReadWholeFile(windowDir_ / "stdout");
  EXPECT_EQ(banner, WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout")));
  EXPECT_NE(banner.find("quor application generator"), std::string::npos) << banner;
  EXPECT_EQ(ProgramErrors(), "");
  // Nothing but the application beside the test's own stdout and stderr: no temporary files.
  EXPECT_EQ(DirectoryNames(windowDir_),
            (std::vector<std::string>{"CODER.app", "stderr", "stdout"}));
}

TEST_F(WindowTest, CloseButtonAsksWhetherToSaveAndAnswersAreKeptUntilAnswered) {
  const std::vector<Action> actions = {
      Shot("menu"),
      Key("Return", "Enter"),
      Shot("general-page"),
      CloseButton(),
      Shot("save-prompt"),
      // The prompt is the applicant's to answer: closing again leaves it standing.
      CloseButton(),
      Idle(),
      Shot("save-prompt"),
      // Esc at the prompt goes back to the form: closing is never final by itself.
      Key("Escape", "Esc"),
      Shot("back-on-page"),
      // In the editor the close keeps what was typed, as Enter would, then asks.
      Key("Return", "Enter"),
      Type("neon"),
      Shot("editing"),
      CloseButton(),
      Shot("save-prompt-with-handle"),
      Key("y", "y"),
      Shot("instructions"),
      CloseButton(),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(ReadWholeFile(replayDir_ / "ARTIST.app").find("NEON\r\n"), std::string::npos);
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform(actions);
  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(windowDir_ / "ARTIST.app"), ReadWholeFile(replayDir_ / "ARTIST.app"));
  EXPECT_EQ(ReadWholeFile(windowDir_ / "stdout"),
            WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout")));
}

TEST_F(WindowTest, CloseDuringAFadeCountsForTheScreenAfterIt) {
  const std::vector<Action> actions = {
      Shot("menu"), Key("Return", "Enter"), CloseButton(), Shot("save-prompt"), Key("n", "n"),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform(actions);
  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The form's fade takes 64 frames; a machine too loaded to send the close within them still
  // gets the same answer, and says so.
  const std::vector<std::string> events = frames_.Events();
  const auto close = std::find(events.begin(), events.end(), "close");
  ASSERT_NE(close, events.end());
  const auto enter = std::find(events.begin(), events.end(), "key");
  if (std::find(enter, close, "idle") != close) {
    std::printf("the close came after the fade: only its meaning on the page was tested\n");
  }
}

TEST_F(WindowTest, PictureKeepsItsShapeWhenTheWindowIsResized) {
  const std::vector<Action> actions = {Shot("menu")};
  RunReplay(actions, false);
  ASSERT_FALSE(HasFatalFailure());
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  ExpectPicture("menu");
  Xdo({"windowsize", "--sync", window_, "1000", "600"});
  ExpectPicture("menu", {100, 0, 800, 600});
  Xdo({"windowsize", "--sync", window_, "640", "600"});
  ExpectPicture("menu", {0, 60, 640, 480});
  // Alt+Enter is the fullscreen switch, never an Enter for the menu. (Whether the window
  // really fills the screen is the window manager's part, and this X server has none.)
  Xdo({"key", "alt+Return"});
  Xdo({"key", "alt+Return"});
  Xdo({"windowsize", "--sync", window_, "960", "720"});
  ExpectPicture("menu");
}

// ---- Leaving ---------------------------------------------------------------------------------

TEST_F(WindowTest, BannerOnATerminalIsInColourAndTheTerminalGetsItsAttributeBack) {
  RunReplay({Key("Escape", "Esc")});
  ASSERT_FALSE(HasFatalFailure());
  const std::string plain = WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout"));
  for (const bool noColour : {false, true}) {
    SCOPED_TRACE(noColour ? "NO_COLOR=1" : "colours");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    StartProgram(noColour ? std::vector<std::string>{"NO_COLOR=1"} : std::vector<std::string>{},
                 slave);
    close(slave);
    ASSERT_FALSE(HasFatalFailure());
    Xdo({"key", "Escape"});
    std::string terminal;
    int status = -1;
    // Bounded by time, not by tries: once the program has let go of the terminal, the master
    // reads at once (end of file) until the exit is seen, and a count of tries runs out in that
    // moment on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (status == -1 && std::chrono::steady_clock::now() < deadline) {
      char chunk[4096];
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(master, &ready);
      timeval pause{0, 10'000};
      if (select(master + 1, &ready, nullptr, nullptr, &pause) > 0) {
        const ssize_t got = read(master, chunk, sizeof chunk);
        if (got > 0) terminal.append(chunk, static_cast<std::size_t>(got));
      }
      status = WaitForExit(program_, 0);
    }
    for (;;) {
      char chunk[4096];
      const ssize_t got = read(master, chunk, sizeof chunk);
      if (got <= 0) break;
      terminal.append(chunk, static_cast<std::size_t>(got));
    }
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The terminal turns line ends into CR LF.
    std::string text;
    for (std::size_t i = 0; i < terminal.size(); ++i) {
      if (!(terminal[i] == '\r' && i + 1 < terminal.size() && terminal[i + 1] == '\n')) {
        text += terminal[i];
      }
    }
    EXPECT_EQ(WithoutEscapeSequences(text), plain);
    if (noColour) {
      EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("\x1b[94m"), std::string::npos) << text;  // colour 9, light blue
      const std::string reset = "\x1b[0m";
      ASSERT_GE(text.size(), reset.size());
      EXPECT_EQ(text.substr(text.size() - reset.size()), reset) << text;
    }
  }
}

TEST_F(WindowTest, FailedConsoleWriteEndsWithRunTimeError) {
  StartProgram({}, -1, "/dev/full");
  ASSERT_FALSE(HasFatalFailure());
  Xdo({"key", "Escape"});
  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(ProgramErrors(), "Runtime error 101: disk write error\n");
}

TEST_F(WindowTest, StopSignalsEndTheProgramAtOnceAndCloseTheWindow) {
  RunReplay({Shot("menu")}, false);
  ASSERT_FALSE(HasFatalFailure());
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    ExpectPicture("menu");
    kill(program_.pid, signal);
    const int status = ProgramStatus(2);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    std::string found;
    EXPECT_NE(
        RunCommand({"xdotool", "search", "--name", std::string("^") + kTitle + "$"}, env_, &found),
        0)
        << "window still there: " << found;
    EXPECT_EQ(ReadWholeFile(windowDir_ / "stdout"), "");
  }
}

// ---- No display ------------------------------------------------------------------------------

TEST(WindowWithoutDisplay, SaysSoInOneLineAndRunsNothing) {
  ScratchDirectory scratch;
  const std::vector<std::vector<std::string>> environments = {
      {},                         // no display at all
      {"SDL_VIDEODRIVER=dummy"},  // SDL would run without showing anything
      {"SDL_VIDEODRIVER=offscreen"},
  };
  for (const auto& env : environments) {
    SCOPED_TRACE(env.empty() ? "no DISPLAY" : env[0]);
    Process program = Start(
        {QUOR_APPGEN}, scratch.path(), env, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
        {"/dev/null", (scratch.path() / "stdout").string(), (scratch.path() / "stderr").string()});
    const int status = WaitForExit(program, 20);
    if (status == -1) Kill(program);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string errors = ReadWholeFile(scratch.path() / "stderr");
    EXPECT_EQ(errors.rfind("quor-appgen: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(ReadWholeFile(scratch.path() / "stdout"), "");
    EXPECT_EQ(DirectoryNames(scratch.path()).size(), 2u);
  }
}

}  // namespace
}  // namespace window_test
