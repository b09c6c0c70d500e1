// The real quor-appgen in a real window on a private virtual X server, driven the way an
// applicant drives it: keys typed and the pointer moved and clicked through the X server. Each
// moment is checked against the replay tool's shot of the same moment of the same inputs: the
// X screen's pixel at the middle of every Screen pixel's place in the letterboxed window must
// be that pixel's colour, and the bars around the picture black.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "x_session.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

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

// The desktop pointer onto the arrow where the program put it (Screen pixel 10, 10): the
// driver's arrow is drawn only while the desktop pointer is on the picture.
Action OntoThePicture() {
  return Pointer(10, 10);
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

// Openbox when the case has a window manager.
std::optional<XServer::WindowManager> Openbox(bool windowManager) {
  if (!windowManager) return std::nullopt;
  return XServer::WindowManager::kOpenbox;
}

// ---- The fixture: one X server per test ------------------------------------------------------

class WindowTest : public XSessionTest {
 protected:
  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (FindProgram("import").empty()) GTEST_SKIP() << "ImageMagick's import is not installed";
    NewServer(1024, 768, std::nullopt, PointerStart::kInTheCorner);
    if (HasFatalFailure()) return;
    windowDir_ = scratch_.path() / "window";
    replayDir_ = scratch_.path() / "replay";
    fs::create_directories(windowDir_);
    fs::create_directories(replayDir_);
    frames_ = FrameLog(windowDir_ / "stderr");
  }

  void TearDown() override {
    XSessionTest::TearDown();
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

  // With standard error closed there is no frame log to wait on: the caller waits on pictures.
  void StartProgram(const std::vector<std::string>& extraEnv = {}, int stdoutFd = -1,
                    const std::string& stdoutPath = "", bool stdoutClosed = false,
                    bool stderrClosed = false) {
    std::vector<std::string> env = env_;
    // Its lines let the test wait on what the program did; ProgramErrors leaves them out.
    env.push_back("QUOR_APPGEN_FRAME_LOG=1");
    // A UTF-8 terminal unless the test names a locale.
    const bool localeGiven = std::any_of(extraEnv.begin(), extraEnv.end(), [](const auto& v) {
      return v.rfind("LC_", 0) == 0 || v.rfind("LANG=", 0) == 0;
    });
    if (!localeGiven) env.push_back("LC_ALL=C.UTF-8");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Redirect redirect{"/dev/null",
                      stdoutPath.empty() ? (windowDir_ / "stdout").string() : stdoutPath,
                      (windowDir_ / "stderr").string(), stdoutFd};
    redirect.stdoutClosed = stdoutClosed;
    redirect.stderrClosed = stderrClosed;
    program_ = Start(ProgramCommand(), windowDir_, env,
                     {"WAYLAND_DISPLAY", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG"}, redirect);
    ASSERT_GT(program_.pid, 0);
    ASSERT_TRUE(FindShownWindow(window_))
        << "no window appeared; stderr: " << ReadWholeFile(windowDir_ / "stderr");
    // The window opens hidden until it has its place, so only a shown one counts. A window
    // manager gives a new window the focus itself, and may do it just after xdotool gave it, so
    // that xdotool waits in vain for the focus it asked for: it asks again.
    int focused = -1;
    for (int tries = 0; tries < 5 && focused != 0; ++tries) {
      if (tries > 0) Pause(0.2);
      focused = RunCommand({"xdotool", "windowfocus", "--sync", window_}, env_, nullptr, 5);
    }
    ASSERT_EQ(focused, 0) << "the window never had the keyboard's focus";
    // The title has faded in and the menu waits: what is sent from now on meets the menu.
    inputSent_ = 0;
    if (stderrClosed) return;
    ASSERT_TRUE(frames_.WaitIdleAfter(0)) << "the menu never waited; stderr: " << ProgramErrors();
  }

  // The program with arguments_, or, with readOnly_ given, the program in a mount namespace of
  // its own where those directories are read-only, started in the first of them: a real
  // read-only file system, which stops root too.
  std::vector<std::string> ProgramCommand() const {
    if (readOnly_.empty()) {
      std::vector<std::string> command = {QUOR_APPGEN};
      command.insert(command.end(), arguments_.begin(), arguments_.end());
      return command;
    }
    EXPECT_TRUE(arguments_.empty()) << "a program with read-only directories takes no arguments";
    std::vector<std::string> command = {"unshare", "--mount"};
    if (getuid() != 0) command.insert(command.begin() + 1, {"--user", "--map-root-user"});
    command.insert(command.end(), {"sh", "-c",
                                   "set -e; for d; do mount --bind \"$d\" \"$d\"; "
                                   "mount -o remount,bind,ro \"$d\"; done; cd \"$1\"; exec \"$0\"",
                                   QUOR_APPGEN});
    for (const fs::path& directory : readOnly_) command.push_back(directory.string());
    return command;
  }

  // The window's whole title, as the desktop shows it.
  std::string WindowTitle() {
    std::string title;
    EXPECT_EQ(RunCommand({QUOR_X_HELPER, "title", kTitle}, env_, &title), 0);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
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

  IndexedImage ReplayShot(const std::string& shotName) {
    IndexedImage shot;
    EXPECT_TRUE(ReadIndexedPng((replayDir_ / (shotName + ".png")).string(), shot))
        << "no replay shot " << shotName;
    return shot;
  }

  // Compares the X screen with a picture once; empty when they agree.
  std::string Differences(const IndexedImage& expected, const std::string& shotName,
                          const Rect& picture) {
    if (expected.pixels.empty()) return "no picture " + shotName;
    RootShot root;
    std::string error;
    if (!TakeRootShot(env_, scratch_.path() / (shotName + ".ppm"), root, error)) return error;
    const Rect window = WindowGeometry();
    if (window.x < 0 || window.y < 0 || window.x + window.width > root.width ||
        window.y + window.height > root.height) {
      return "the window is not wholly on the screen";
    }
    if (picture.x < 0 || picture.y < 0 || picture.x + picture.width > window.width ||
        picture.y + picture.height > window.height) {
      return "the picture expected is not wholly in the " + std::to_string(window.width) + "x" +
             std::to_string(window.height) + " window";
    }
    std::string first;
    const int wrong = WrongPixels(root, window, picture, expected, &first);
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
    ExpectImage(ReplayShot(shotName), shotName, picture);
  }

  void ExpectImage(const IndexedImage& expected, const std::string& shotName,
                   const Rect& picture = {0, 0, 960, 720}) {
    std::string differences;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      differences = Differences(expected, shotName, picture);
      if (differences.empty()) return;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec - start.tv_sec > 10) break;
    }
    ADD_FAILURE() << "the window does not show " << shotName << ": " << differences;
  }

  // A character at a time, each once the program has taken the one before and waits again, as
  // the replay's type line brings them: no pace to keep, which a loaded machine could miss.
  void TypeText(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
      std::size_t length = 1;
      while (i + length < utf8.size() && (utf8[i + length] & 0xC0) == 0x80) ++length;
      const std::size_t before = frames_.Count();
      ASSERT_EQ(RunCommand({QUOR_X_HELPER, "type", utf8.substr(i, length)}, env_), 0);
      ASSERT_TRUE(frames_.WaitIdleAfter(before))
          << "the program did not take " << utf8.substr(i, length) << " and wait again";
      i += length;
    }
  }

  void Perform(const std::vector<Action>& actions, const Rect& picture = {0, 0, 960, 720}) {
    for (const Action& a : actions) {
      if (a.kind != Action::kShot && a.kind != Action::kIdle) inputSent_ = frames_.Count();
      switch (a.kind) {
        case Action::kKey:
          Xdo({"key", a.xdotool});
          break;
        case Action::kType:
          TypeText(a.xdotool);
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

  // The program ended by itself with status 0 (an assertion, so call it last or check
  // HasFatalFailure).
  void ExpectEndedByItself() {
    const int status = ProgramStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // CPU seconds the program has used so far.
  double ProgramCpu() { return window_test::CpuSeconds(program_.pid); }

  // Waits until the program's standard error has a line that starts so; the whole line.
  std::string WaitForErrorLine(const std::string& start, double seconds = 30) {
    const double until = Now() + seconds;
    do {
      std::istringstream lines(ProgramErrors());
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) return line;
      }
      Pause(0.02);
    } while (Now() < until);
    ADD_FAILURE() << "the program never said " << start << "; stderr: " << ProgramErrors();
    return {};
  }

  // The replay tool on a script as it is, in the replay directory; its exit status.
  int ReplayScriptText(const std::string& script) {
    WriteWholeFile(replayDir_ / "session.script", script);
    Process replay =
        Start({QUOR_REPLAY, "session.script"}, replayDir_, {}, {},
              {"/dev/null", (replayDir_ / "stdout").string(), (replayDir_ / "stderr").string()});
    const int wait = WaitForExit(replay, 60);
    EXPECT_TRUE(WIFEXITED(wait)) << "the replay did not end";
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  }

  // How many of the 64000 Screen pixels a shot of the X screen, with the window where it was,
  // shows otherwise than the replay's shot; `first` says what the first shows.
  int WrongPixelsOf(const RootShot& root, const Rect& window, const std::string& shotName,
                    std::string& first) {
    return WrongPixels(root, window, {0, 0, 960, 720}, ReplayShot(shotName), &first);
  }

  ScratchDirectory scratch_;
  fs::path windowDir_, replayDir_;
  std::vector<std::string> arguments_;  // the program's command line after its name
  std::string window_;
  FrameLog frames_{""};
  std::size_t inputSent_ = 0;  // the frame log's length when the last input was sent
  std::vector<fs::path> readOnly_;
};

// ---- A whole application -------------------------------------------------------------------

TEST_F(WindowTest, ApplicantFillsInAndSavesAnApplication) {
  const std::vector<Action> actions = {
      OntoThePicture(),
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
  Perform({actions.begin(), actions.begin() + 2});
  // Waiting on the role menu, it polls without pause yet sleeps: a second of it costs hardly
  // any CPU (scripts/measure-window measures it). Reported, and only a program that spins
  // fails, also on a loaded machine under the sanitizers.
  const double before = ProgramCpu();
  Pause(1);
  const double waitingCpu = ProgramCpu() - before;
  std::printf("CPU while waiting on the menu: %.3f s in 1 s\n", waitingCpu);
  EXPECT_LT(waitingCpu, 0.5);
  Perform({actions.begin() + 2, actions.end() - 1});
  ASSERT_FALSE(HasFatalFailure());
  // Until the program ends, the title says where the file went.
  const std::string path = fs::canonical(windowDir_ / "CODER.app").string();
  EXPECT_EQ(WindowTitle(), std::string(kTitle) + " - saved " + path);
  Perform({actions.end() - 1, actions.end()});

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
  // Where the file went is said on standard error, as the full path.
  EXPECT_EQ(ProgramErrors(), "quor-appgen: saved " + path + "\n");
  // Nothing but the application beside the test's own stdout and stderr: no temporary files.
  EXPECT_EQ(DirectoryNames(windowDir_),
            (std::vector<std::string>{"CODER.app", "stderr", "stdout"}));
}

// ---- A session recorded ----------------------------------------------------------------------

// The recorded script with a shot before its last command: the screen that command came to.
std::string WithShotBeforeTheLastLine(const std::string& script, const std::string& shot) {
  std::string text = script;
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::size_t last = text.rfind('\n', text.size() - 2);
  last = last == std::string::npos ? 0 : last + 1;
  return text.substr(0, last) + "shot " + shot + "\n" + text.substr(last);
}

// A 1600x1200 picture of the window: each Screen pixel of the 320x200 shot as 5 x 6 pixels, with
// the same palette.
std::string ScaledDifference(const IndexedImage& big, const IndexedImage& shot) {
  if (big.width != 1600 || big.height != 1200 || big.colourType != 3 || big.bitDepth != 8) {
    return "not a 1600x1200 indexed PNG: " + std::to_string(big.width) + "x" +
           std::to_string(big.height);
  }
  if (big.palette != shot.palette) return "another palette";
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (big.At(x, y) != shot.At(x / 5, y / 6)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
      }
    }
  }
  return {};
}

TEST_F(WindowTest, ASessionRecordedInTheWindowReplaysToTheSameFileAndScreen) {
  arguments_ = {"--date", "1996-12-02", "--record", "session.script"};
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  // A role by a click, rows typed after a click and after a key, the editor's keys, the other
  // page, the save.
  Perform({OntoThePicture(),
           Pointer(160, 96),
           Click(),
           Idle(),
           Pointer(150, 32),
           Click(),
           Type("kestrel"),
           Key("Home", "Home"),
           Key("Delete", "Del"),
           Key("End", "End"),
           Key("BackSpace", "Backspace"),
           Key("Left", "Left"),
           Key("Insert", "Ins"),
           Type("x"),
           Key("Return", "Enter"),
           Idle(),
           Key("Down", "Down"),
           Key("Return", "Enter"),
           Type("kr"),
           Key("Escape", "Esc"),
           Idle(),
           Key("Prior", "PgUp"),
           Idle(),
           Key("Return", "Enter"),
           Type("asm and c"),
           Key("Return", "Enter"),
           Idle(),
           Key("Escape", "Esc"),
           Idle(),
           Key("y", "y"),
           Idle()});
  ASSERT_FALSE(HasFatalFailure());
  // The instructions screen, the last before the program ends: on the X screen, and as F12
  // saves it.
  RootShot root;
  std::string error;
  ASSERT_TRUE(TakeRootShot(env_, scratch_.path() / "instructions.ppm", root, error)) << error;
  const Rect window = WindowGeometry();
  Xdo({"key", "F12"});
  const std::string said = WaitForErrorLine("quor-appgen: screenshot ");
  EXPECT_EQ(said,
            "quor-appgen: screenshot " + fs::canonical(windowDir_).string() + "/quor-appgen-1.png");
  Perform({Key("Return", "Enter")});
  ExpectEndedByItself();

  const std::string script = ReadWholeFile(windowDir_ / "session.script");
  std::printf("the recorded session:\n%s", script.c_str());
  EXPECT_EQ(script.rfind("date 1996-12-02\n", 0), 0u) << script;
  EXPECT_EQ(ReplayScriptText(WithShotBeforeTheLastLine(script, "last.png")), 0)
      << ReadWholeFile(replayDir_ / "stderr");
  EXPECT_EQ(ReadWholeFile(replayDir_ / "CODER.app"), ReadWholeFile(windowDir_ / "CODER.app"));
  EXPECT_NE(ReadWholeFile(replayDir_ / "CODER.app").find("ESTRX\r\n"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(windowDir_ / "stdout"),
            WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout")));
  std::string first;
  EXPECT_EQ(WrongPixelsOf(root, window, "last", first), 0) << first;
  IndexedImage picture;
  ASSERT_TRUE(ReadIndexedPng((windowDir_ / "quor-appgen-1.png").string(), picture));
  EXPECT_EQ(ScaledDifference(picture, ReplayShot("last")), "");
}

TEST_F(WindowTest, ARecordingCutOffByAKillReplaysUpToWhereItStopped) {
  // What was there before goes; the script names today's date, which the window reads.
  WriteWholeFile(windowDir_ / "session.script", std::string(5000, '#'));
  arguments_ = {"--record", "session.script", "--record-force"};
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform({OntoThePicture(), Key("Return", "Enter"), Idle(), Key("Return", "Enter"), Type("neo"),
           Idle()});
  ASSERT_FALSE(HasFatalFailure());
  RootShot root;
  std::string error;
  ASSERT_TRUE(TakeRootShot(env_, scratch_.path() / "cut.ppm", root, error)) << error;
  const Rect window = WindowGeometry();
  Kill(program_);

  std::string script = ReadWholeFile(windowDir_ / "session.script");
  EXPECT_EQ(script.rfind("date " + Today() + "\n", 0), 0u) << script;
  EXPECT_EQ(script.find("###"), std::string::npos) << script;
  if (!script.empty() && script.back() != '\n') script += '\n';
  // Cut off where the program waits for what the kill took from it.
  EXPECT_EQ(ReplayScriptText(script + "shot cut.png\n"), 3) << ReadWholeFile(replayDir_ / "stderr");
  std::string first;
  EXPECT_EQ(WrongPixelsOf(root, window, "cut", first), 0) << first << "\n" << script;
}

TEST_F(WindowTest, F12SavesThePictureAsTheApplicantSeesItAndSaysWhere) {
  RunReplay({OntoThePicture(), Shot("menu")}, false);
  ASSERT_FALSE(HasFatalFailure());
  // A name that is taken stays as it is.
  WriteWholeFile(windowDir_ / "quor-appgen-1.png", "taken");
  arguments_ = {"--record", "session.script"};
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform({OntoThePicture(), Shot("menu")});
  ASSERT_FALSE(HasFatalFailure());
  Xdo({"key", "F12"});
  const std::string path = fs::canonical(windowDir_).string() + "/quor-appgen-2.png";
  EXPECT_EQ(WaitForErrorLine("quor-appgen: screenshot "), "quor-appgen: screenshot " + path);
  EXPECT_EQ(WindowTitle(), std::string(kTitle) + " - screenshot quor-appgen-2.png");
  // The note goes again after a few seconds.
  std::string title = WindowTitle();
  for (int tries = 0; tries < 200 && title != kTitle; ++tries) {
    Pause(0.05);
    title = WindowTitle();
  }
  EXPECT_EQ(title, kTitle);
  IndexedImage picture;
  ASSERT_TRUE(ReadIndexedPng(path, picture));
  EXPECT_EQ(ScaledDifference(picture, ReplayShot("menu")), "");
  EXPECT_EQ(ReadWholeFile(windowDir_ / "quor-appgen-1.png"), "taken");
  // The program never had the key: Esc is the first thing it took.
  Xdo({"key", "Escape"});
  ExpectEndedByItself();
  const std::string script = ReadWholeFile(windowDir_ / "session.script");
  EXPECT_NE(script.find("\nkey Esc\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("key", script.find('\n', script.find('\n') + 1)), script.find("key Esc"))
      << script;
}

// Started in a directory that cannot take the file, as a launcher may leave it, the program
// saves into the home directory and says so; only when that cannot take it either does the
// applicant see the failed save.
TEST_F(WindowTest, AStartDirectoryThatCannotTakeTheFileSavesIntoTheHomeDirectory) {
  if (RunCommand({"unshare", "--mount", "true"}, env_) != 0 &&
      RunCommand({"unshare", "--user", "--map-root-user", "--mount", "true"}, env_) != 0) {
    GTEST_SKIP() << "no mount namespace to make a directory read-only in";
  }
  const fs::path start = windowDir_ / "start", home = windowDir_ / "home";
  fs::create_directories(start);
  fs::create_directories(home);
  const std::vector<Action> actions = {
      OntoThePicture(),     Shot("menu"),         Key("Return", "Enter"),
      Shot("general-page"), Key("Escape", "Esc"), Shot("save-prompt"),
      Key("y", "y"),        Shot("instructions"), Key("Return", "Enter"),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());

  readOnly_ = {start};
  StartProgram({"HOME=" + home.string()});
  ASSERT_FALSE(HasFatalFailure());
  Perform({actions.begin(), actions.end() - 1});
  ASSERT_FALSE(HasFatalFailure());
  const std::string saved = fs::canonical(home).string() + "/ARTIST.app";
  EXPECT_EQ(WindowTitle(), std::string(kTitle) + " - saved " + saved);
  // A screenshot goes where the application went, and its note follows the saved path.
  Xdo({"key", "F12"});
  const std::string shot = fs::canonical(home).string() + "/quor-appgen-1.png";
  EXPECT_EQ(WaitForErrorLine("quor-appgen: screenshot "), "quor-appgen: screenshot " + shot);
  EXPECT_EQ(WindowTitle(),
            std::string(kTitle) + " - saved " + saved + " - screenshot quor-appgen-1.png");
  Perform({actions.end() - 1, actions.end()});
  ExpectEndedByItself();
  EXPECT_EQ(ReadWholeFile(home / "ARTIST.app"), ReadWholeFile(replayDir_ / "ARTIST.app"));
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_EQ(ProgramErrors(),
            "quor-appgen: saved " + saved + "\nquor-appgen: screenshot " + shot + "\n");
  EXPECT_TRUE(DirectoryNames(start).empty());

  // The home directory read-only too: the failed save, which names both, and R tries both again.
  fs::remove(home / "ARTIST.app");
  fs::remove(shot);
  readOnly_ = {start, home};
  StartProgram({"HOME=" + home.string()});
  ASSERT_FALSE(HasFatalFailure());
  Perform({actions.begin(), actions.begin() + 6});
  Perform({Key("y", "y"), Idle(), Key("r", "r"), Idle()});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(WindowTitle(), kTitle);
  const std::string failed = "quor-appgen: could not save ARTIST.app: Read-only file system in " +
                             fs::canonical(start).string() + "; Read-only file system in " +
                             home.string() + "\n";
  EXPECT_EQ(ProgramErrors(), failed + failed);
  Perform({Key("n", "n")});
  ExpectEndedByItself();
  EXPECT_TRUE(DirectoryNames(start).empty());
  EXPECT_EQ(FileNames(home), std::vector<std::string>{});
}

TEST_F(WindowTest, CloseButtonAsksWhetherToSaveAndAnswersAreKeptUntilAnswered) {
  const std::vector<Action> actions = {
      OntoThePicture(),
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
  // Without a window manager, and with one, whose close button sends the same message.
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
    if (windowManager) {
      // Large enough for the 960x720 window in its frame.
      NewServer(1280, 1024, XServer::WindowManager::kOpenbox, PointerStart::kInTheCorner);
      if (IsSkipped()) return;
      ASSERT_FALSE(HasFatalFailure());
      fs::remove(windowDir_ / "ARTIST.app");
    }
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    Perform(actions);
    ExpectEndedByItself();
    EXPECT_EQ(ReadWholeFile(windowDir_ / "ARTIST.app"), ReadWholeFile(replayDir_ / "ARTIST.app"));
    EXPECT_EQ(ReadWholeFile(windowDir_ / "stdout"),
              WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout")));
  }
}

TEST_F(WindowTest, CloseDuringAFadeCountsForTheScreenAfterIt) {
  const std::vector<Action> actions = {
      OntoThePicture(), Shot("menu"),        Key("Return", "Enter"),
      CloseButton(),    Shot("save-prompt"), Key("n", "n"),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform(actions);
  ExpectEndedByItself();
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
  const std::vector<Action> actions = {OntoThePicture(), Shot("menu")};
  RunReplay(actions, false);
  ASSERT_FALSE(HasFatalFailure());
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform(actions);
  // With the pointer on the picture and the keyboard's focus, the desktop pointer is kept on
  // its Screen pixel, so the arrow stays where it was.
  Xdo({"windowsize", "--sync", window_, "900", "600"});
  ExpectPicture("menu", {50, 0, 800, 600});
  Xdo({"windowsize", "--sync", window_, "640", "600"});
  ExpectPicture("menu", {0, 60, 640, 480});
  Xdo({"windowsize", "--sync", window_, "960", "720"});
  ExpectPicture("menu");
}

// How the X screen shows the Screen pixels that stand out from both their neighbours along a row
// (or, across, a column) of the picture, such as a glyph's strokes: how many output pixels each
// covers, a pixel blended with a neighbour counting by its share, and how many output pixels
// between two Screen pixels' middles are blends rather than either colour. Colours that differ
// only a little are left out: their blends cannot say their shares finely enough.
struct Evenness {
  double smallest = 1e9, largest = 0;  // covered by one Screen pixel
  int mostSoftPixels = 0;              // between two neighbours
  int softPixels = 0;                  // in all
  bool unexplained = false;            // an output pixel that is no blend of its two neighbours
};

Evenness MeasureEvenness(const RootShot& root, const Rect& window, const Rect& picture,
                         const IndexedImage& shot, bool across) {
  const int screen = across ? 200 : 320, lines = across ? 320 : 200;
  const int output = across ? picture.height : picture.width;
  const double size = static_cast<double>(output) / screen;
  const auto middle = [&](int j) { return static_cast<int>((j + 0.5) * size); };
  Evenness found;
  for (int line = 0; line < lines; ++line) {
    const int lineAt =
        static_cast<int>((line + 0.5) * (across ? picture.width / 320.0 : picture.height / 200.0));
    const auto colour = [&](int j) {
      const auto& c = shot.palette[across ? shot.At(line, j) : shot.At(j, line)];
      return Rgb{c[0], c[1], c[2]};
    };
    const auto shown = [&](int i) {
      return across ? root.At(window.x + picture.x + lineAt, window.y + picture.y + i)
                    : root.At(window.x + picture.x + i, window.y + picture.y + lineAt);
    };
    // The share of `to` in an output pixel between colours `from` and `to`, or -1.
    const auto share = [](Rgb got, Rgb from, Rgb to) {
      double value = -1;
      const int g[3] = {got.r, got.g, got.b}, f[3] = {from.r, from.g, from.b},
                t[3] = {to.r, to.g, to.b};
      int widest = 0;
      for (int c = 0; c < 3; ++c) {
        if (g[c] < std::min(f[c], t[c]) || g[c] > std::max(f[c], t[c])) return -1.0;
        if (std::abs(t[c] - f[c]) > std::abs(t[widest] - f[widest])) widest = c;
      }
      if (t[widest] != f[widest]) value = double(g[widest] - f[widest]) / (t[widest] - f[widest]);
      return value;
    };
    for (int j = 1; j + 1 < screen; ++j) {
      const Rgb before = colour(j - 1), here = colour(j), after = colour(j + 1);
      const auto apart = [](Rgb a, Rgb b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      };
      if (apart(here, before) < 64 || apart(here, after) < 64) continue;
      double covered = 0;
      for (const auto& [from, to, neighbour] : {std::tuple{middle(j - 1), middle(j), before},
                                                std::tuple{middle(j), middle(j + 1), after}}) {
        int soft = 0;
        for (int i = from + 1; i < to; ++i) {
          const Rgb got = shown(i);
          if (got == here) {
            covered += 1;
          } else if (!(got == neighbour)) {
            const double part = share(got, neighbour, here);
            if (part < 0) found.unexplained = true;
            covered += std::max(part, 0.0);
            ++soft;
          }
        }
        found.mostSoftPixels = std::max(found.mostSoftPixels, soft);
        found.softPixels += soft;
      }
      if (shown(middle(j)) == here) covered += 1;
      found.smallest = std::min(found.smallest, covered);
      found.largest = std::max(found.largest, covered);
    }
  }
  return found;
}

// At 1024x768 a Screen pixel is 3.2 output pixels wide and 3.84 tall. Sharp, each one covers as
// much as the next within a quarter of an output pixel, and between two of them one output
// pixel at most is a blend of both; nearest, the old look, shows only the Screen's colours, in
// blocks of two sizes a whole output pixel apart.
TEST_F(WindowTest, SharpScalingShowsEveryPixelAsLargeAsTheNextAndNearestKeepsTheOldLook) {
  RunReplay({OntoThePicture(), Shot("menu")}, false);
  ASSERT_FALSE(HasFatalFailure());
  const IndexedImage menu = ReplayShot("menu");
  for (const bool nearest : {false, true}) {
    SCOPED_TRACE(nearest ? "--scaling nearest" : "sharp");
    NewServer(1280, 1024, std::nullopt, PointerStart::kInTheCorner);
    ASSERT_FALSE(HasFatalFailure());
    arguments_ =
        nearest ? std::vector<std::string>{"--scaling", "nearest"} : std::vector<std::string>{};
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    Xdo({"windowsize", "--sync", window_, "1024", "768"});
    const Rect picture{0, 0, 1024, 768};
    Perform({OntoThePicture(), Shot("menu")}, picture);
    ASSERT_FALSE(HasFatalFailure());
    RootShot root;
    std::string error;
    ASSERT_TRUE(TakeRootShot(env_, scratch_.path() / "even.ppm", root, error)) << error;
    const Rect window = WindowGeometry();
    for (const bool across : {false, true}) {
      SCOPED_TRACE(across ? "down the columns" : "along the rows");
      const double size = across ? 3.84 : 3.2;
      const Evenness found = MeasureEvenness(root, window, picture, menu, across);
      EXPECT_FALSE(found.unexplained);
      if (nearest) {
        EXPECT_EQ(found.softPixels, 0);
        EXPECT_EQ(found.smallest, std::floor(size));
        EXPECT_EQ(found.largest, std::ceil(size));
      } else {
        EXPECT_GT(found.softPixels, 0);
        EXPECT_LE(found.mostSoftPixels, 1);
        EXPECT_NEAR(found.smallest, size, 0.25);
        EXPECT_NEAR(found.largest, size, 0.25);
        EXPECT_LT(found.largest - found.smallest, 0.5);
      }
    }
    Xdo({"key", "Escape"});
    ExpectEndedByItself();
  }
}

// Waits until the window has this place on the screen.
bool WaitForGeometry(const std::function<Rect()>& geometry, const Rect& want, Rect& got) {
  for (int tries = 0; tries < 1000; ++tries) {
    got = geometry();
    if (got.x == want.x && got.y == want.y && got.width == want.width &&
        got.height == want.height) {
      return true;
    }
    Pause(0.02);
  }
  return false;
}

std::string Describe(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
         "," + std::to_string(r.y);
}

// Alt+Enter covers the whole screen and a second one gives the window back as it was, with a
// window manager and without one (where the machine places the window itself), also from a
// maximised window. Each frame is laid out for the window's size at that moment, and the
// desktop pointer stays on the arrow's Screen pixel throughout.
TEST_F(WindowTest, FullscreenAndBackWithAndWithoutAWindowManager) {
  const std::vector<Action> actions = {OntoThePicture(), Shot("menu")};
  RunReplay(actions, false);
  ASSERT_FALSE(HasFatalFailure());
  const auto geometry = [this] { return WindowGeometry(); };
  for (const bool windowManager : {false, true}) {
    for (const bool maximised : {false, true}) {
      if (maximised && !windowManager) continue;
      SCOPED_TRACE(std::string(windowManager ? "openbox" : "no window manager") +
                   (maximised ? ", maximised" : ""));
      // With a frame around it the 960x720 window needs a larger screen.
      const int screenWidth = windowManager ? 1280 : 1024;
      const int screenHeight = windowManager ? 1024 : 768;
      NewServer(screenWidth, screenHeight, Openbox(windowManager), PointerStart::kInTheCorner);
      if (IsSkipped()) return;
      ASSERT_FALSE(HasFatalFailure());
      StartProgram();
      ASSERT_FALSE(HasFatalFailure());
      Perform(actions);
      Rect got{};
      if (maximised) {
        ASSERT_EQ(RunCommand({QUOR_X_HELPER, "maximise", kTitle}, env_), 0);
        // The frame's title bar stays above the maximised window.
        for (int tries = 0; tries < 1000 && !(WindowGeometry().width == screenWidth &&
                                              WindowGeometry().height > screenHeight - 100);
             ++tries) {
          Pause(0.02);
        }
      }
      const Rect before = WindowGeometry();
      ASSERT_EQ(before.width, maximised ? screenWidth : 960);
      {
        SCOPED_TRACE("before, " + Describe(before));
        ExpectPicture("menu", Fit(before.width, before.height));
      }

      Xdo({"key", "alt+Return"});
      ASSERT_TRUE(WaitForGeometry(geometry, {0, 0, screenWidth, screenHeight}, got))
          << Describe(got);
      {
        SCOPED_TRACE("fullscreen");
        ExpectPicture("menu", Fit(screenWidth, screenHeight));
      }
      Xdo({"key", "alt+Return"});
      ASSERT_TRUE(WaitForGeometry(geometry, before, got))
          << Describe(got) << " instead of " << Describe(before);
      ExpectPicture("menu", Fit(before.width, before.height));
      Xdo({"key", "Escape"});
      const int status = ProgramStatus();
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    }
  }
}

// The window opens at the largest whole multiple of 320x240 that fits the screen with the
// window manager's frame, centred.
TEST_F(WindowTest, TheWindowOpensAsLargeAsTheScreenAllowsInWholeSteps) {
  struct Case {
    int screenWidth, screenHeight;
    bool windowManager;
    Rect window;
  };
  const Case cases[] = {
      {800, 600, false, {80, 60, 640, 480}},   {1024, 768, false, {32, 24, 960, 720}},
      {1600, 1200, false, {0, 0, 1600, 1200}}, {400, 300, false, {40, 30, 320, 240}},
      {800, 600, true, {0, 0, 640, 480}},      {1366, 768, true, {0, 0, 960, 720}},
      {1280, 1024, true, {0, 0, 960, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) +
                 (c.windowManager ? " with openbox" : ""));
    NewServer(c.screenWidth, c.screenHeight, Openbox(c.windowManager), PointerStart::kLeftAlone);
    if (IsSkipped()) return;
    ASSERT_FALSE(HasFatalFailure());
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const Rect window = WindowGeometry();
    EXPECT_EQ(window.width, c.window.width);
    EXPECT_EQ(window.height, c.window.height);
    if (c.windowManager) {
      // The frame's place is the window manager's; the window is wholly on the screen.
      EXPECT_GE(window.x, 0);
      EXPECT_GE(window.y, 0);
      EXPECT_LE(window.x + window.width, c.screenWidth);
      EXPECT_LE(window.y + window.height, c.screenHeight);
    } else {
      EXPECT_EQ(window.x, c.window.x);
      EXPECT_EQ(window.y, c.window.y);
    }
    Xdo({"key", "Escape"});
    const int status = ProgramStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  }
}

// A window manager that is still starting may lose the request to show the window; the window
// is shown all the same, and the program runs as with any other.
TEST_F(WindowTest, TheWindowIsShownWhenTheWindowManagerLosesTheFirstRequest) {
  const std::vector<Action> actions = {OntoThePicture(), Shot("menu")};
  RunReplay(actions, false);
  ASSERT_FALSE(HasFatalFailure());
  NewServer(800, 600, XServer::WindowManager::kLossy, PointerStart::kLeftAlone);
  ASSERT_FALSE(HasFatalFailure());
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  const Rect window = WindowGeometry();
  EXPECT_EQ(window.width, 640);
  EXPECT_EQ(window.height, 480);
  Perform(actions, Fit(window.width, window.height));
  Xdo({"key", "Escape"});
  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Typed text comes through the one conversion the page uses too: a letter with a mark that the
// row does not take goes in as its plain letter.
TEST_F(WindowTest, MarkedLettersAreTypedAsTheirPlainLetters) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Perform({OntoThePicture(), Idle(), Key("Return", "Enter"), Idle(), Key("Return", "Enter"), Idle(),
           Type("J\u00E9r\u00F4me M\u00FCller"), Idle(), Key("Return", "Enter"), Idle(),
           Key("Escape", "Esc"), Idle(), Key("y", "y"), Idle(), Key("Return", "Enter")});
  ASSERT_FALSE(HasFatalFailure());
  ExpectEndedByItself();
  EXPECT_NE(ReadWholeFile(windowDir_ / "ARTIST.app").find("handle         - JEROME MULLER\r\n"),
            std::string::npos);
}

// The clipboard goes into the open editor as if typed, with Ctrl+V and Shift+Insert alike, all
// of it although it is longer than the keyboard buffer; elsewhere a paste does nothing.
TEST_F(WindowTest, CtrlVAndShiftInsertPasteIntoTheOpenEditor) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  const auto copy = [this](const std::string& text) {
    ASSERT_EQ(RunCommand({QUOR_X_HELPER, "clipboard", text}, env_), 0);
  };
  Perform({OntoThePicture(), Idle(), Key("Return", "Enter"), Idle()});
  copy("NOWHERE");
  Perform({Key("ctrl+v", "Enter"), Idle(), Key("Return", "Enter"), Idle()});
  copy("zero kool of the mighty quor crew");
  Perform({Key("ctrl+v", "Enter"), Idle(), Key("Return", "Enter"), Idle(), Key("Down", "Down"),
           Idle(), Key("Down", "Down"), Idle(), Key("Return", "Enter"), Idle()});
  copy("J\u00F6rg\nSmith");
  Perform({Key("shift+Insert", "Enter"), Idle(), Key("Return", "Enter"), Idle(),
           Key("Escape", "Esc"), Idle(), Key("y", "y"), Idle(), Key("Return", "Enter")});
  ASSERT_FALSE(HasFatalFailure());
  ExpectEndedByItself();
  const std::string file = ReadWholeFile(windowDir_ / "ARTIST.app");
  EXPECT_NE(file.find("handle         - ZERO KOOL OF THE MIGHTY QUOR CREW\r\n"), std::string::npos)
      << file;
  EXPECT_NE(file.find("real name      - JORG SMITH\r\n"), std::string::npos) << file;
}

// On a layout without Latin letters Ctrl+V is the key at V's place, as in the desktop's other
// programs; the rest is typed as on any layout.
TEST_F(WindowTest, CtrlVPastesOnALayoutWithoutLatinLetters) {
  if (FindProgram("setxkbmap").empty()) GTEST_SKIP() << "setxkbmap is not installed";
  ASSERT_EQ(RunCommand({"setxkbmap", "-layout", "ru"}, env_), 0);
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(RunCommand({QUOR_X_HELPER, "clipboard", "neon"}, env_), 0);
  Perform({OntoThePicture(), Idle(), Key("Return", "Enter"), Idle(), Key("Return", "Enter"), Idle(),
           Key("ctrl+Cyrillic_em", "Enter"), Idle(), Key("Return", "Enter"), Idle(),
           Key("Escape", "Esc"), Idle(), Type("y"), Key("Return", "Enter")});
  ASSERT_FALSE(HasFatalFailure());
  ExpectEndedByItself();
  const std::string file = ReadWholeFile(windowDir_ / "ARTIST.app");
  EXPECT_NE(file.find("handle         - NEON\r\n"), std::string::npos) << file;
}

// The middle button pastes the desktop's selection into the open editor, as the browsers do on
// the page.
TEST_F(WindowTest, TheMiddleButtonPastesTheSelectionIntoTheOpenEditor) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(RunCommand({QUOR_X_HELPER, "primary", "zero kool"}, env_), 0);
  Perform(
      {OntoThePicture(), Idle(), Key("Return", "Enter"), Idle(), Key("Return", "Enter"), Idle()});
  ASSERT_FALSE(HasFatalFailure());
  const std::size_t before = frames_.Count();
  Xdo({"click", "2"});
  ASSERT_TRUE(frames_.WaitIdleAfter(before));
  Perform({Key("Return", "Enter"), Idle(), Key("Escape", "Esc"), Idle(), Key("y", "y"), Idle(),
           Key("Return", "Enter")});
  ASSERT_FALSE(HasFatalFailure());
  ExpectEndedByItself();
  const std::string file = ReadWholeFile(windowDir_ / "ARTIST.app");
  EXPECT_NE(file.find("handle         - ZERO KOOL\r\n"), std::string::npos) << file;
}

// The program's own pointer moves (function 4) never move the desktop's pointer, and while the
// desktop pointer is off the picture the arrow is not drawn; the driver keeps its position.
TEST_F(WindowTest, TheArrowIsOnlyDrawnWhileTheDesktopPointerIsOnThePicture) {
  RunReplay({OntoThePicture(), Shot("arrow"), Pointer(300, 190), Shot("arrow-elsewhere")}, false);
  ASSERT_FALSE(HasFatalFailure());
  // The desktop pointer stands over the window as it opens.
  ASSERT_EQ(RunCommand({"xdotool", "mousemove", "100", "680"}, env_), 0);
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  std::string location;
  RunCommand({"xdotool", "getmouselocation", "--shell"}, env_, &location);
  EXPECT_NE(location.find("X=100\nY=680\n"), std::string::npos) << location;
  Perform({OntoThePicture(), Shot("arrow")});
  // Off the window: the menu as it is without the arrow, which the second shot shows at the
  // arrow's first place.
  IndexedImage without = ReplayShot("arrow-elsewhere");
  const IndexedImage arrow = ReplayShot("arrow");
  ASSERT_FALSE(HasFatalFailure());
  for (int y = 170; y < 200; ++y) {
    for (int x = 280; x < 320; ++x) {
      without.pixels[static_cast<std::size_t>(y * 320 + x)] = arrow.At(x, y);
    }
  }
  const std::size_t before = frames_.Count();
  Xdo({"mousemove", "1010", "760"});
  ASSERT_TRUE(frames_.WaitIdleAfter(before));
  ExpectImage(without, "the menu without the arrow");
  // Back on the picture, the arrow follows the desktop pointer again.
  Perform({OntoThePicture(), Shot("arrow")});
}

TEST_F(WindowTest, TheWindowHasTheProgramsIcon) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  std::string size;
  ASSERT_EQ(RunCommand({QUOR_X_HELPER, "icon", kTitle}, env_, &size), 0) << "no _NET_WM_ICON";
  EXPECT_EQ(size, "64x64\n");
}

// ---- Leaving ---------------------------------------------------------------------------------

TEST_F(WindowTest, BannerOnATerminalIsInColourAndTheTerminalGetsItsAttributeBack) {
  RunReplay({Key("Escape", "Esc")});
  ASSERT_FALSE(HasFatalFailure());
  const std::string plain = WithoutEscapeSequences(ReadWholeFile(replayDir_ / "stdout"));
  // A terminal whose locale is not UTF-8 gets the nearest ASCII: the rule's line as dashes.
  std::string ascii = plain;
  for (std::size_t at; (at = ascii.find("\xE2\x94\x80")) != std::string::npos;) {
    ascii.replace(at, 3, "-");
  }
  ASSERT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char c) { return (c & 0x80) == 0; }));
  ASSERT_NE(ascii, plain);
  struct Terminal {
    const char* name;
    std::vector<std::string> env;
    bool noColour;
    const std::string& text;
  };
  const Terminal terminals[] = {
      {"colours", {"LC_ALL=C.UTF-8"}, false, plain},
      {"NO_COLOR=1", {"LC_ALL=C.UTF-8", "NO_COLOR=1"}, true, plain},
      {"LC_ALL=C", {"LC_ALL=C"}, false, ascii},
      {"LANG=C.UTF-8, LC_CTYPE=POSIX", {"LANG=C.UTF-8", "LC_CTYPE=POSIX"}, false, ascii},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    const bool noColour = t.noColour;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    StartProgram(t.env, slave);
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
    EXPECT_EQ(WithoutEscapeSequences(text), t.text);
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

// Started with its standard output closed, as some launchers do: the window's own files must
// not take descriptor 1, and the banner goes nowhere instead of failing or reaching them.
TEST_F(WindowTest, AClosedStandardOutputTakesTheBannerNowhere) {
  StartProgram({}, -1, "", true);
  ASSERT_FALSE(HasFatalFailure());
  Xdo({"key", "Escape"});
  ExpectEndedByItself();
  EXPECT_EQ(ProgramErrors(), "");
}

// Started with standard output and error closed, as some launchers start it, and recording
// into a FIFO that the test reads: the recording takes neither number, so that the banner and
// the saved line cannot go into it or into the X connection. When its reader goes away the
// session goes on without it, the title says so to its end, and the run ends with status 1.
TEST_F(WindowTest, ClosedStandardStreamsLeaveTheRecordingItsOwnAndAStoppedOneIsSaid) {
  // Key by key, as typing text waits on the frame log, which goes to standard error.
  const std::vector<Action> actions = {
      OntoThePicture(),       Shot("menu"),           Key("Return", "Enter"),
      Shot("general-page"),   Key("Return", "Enter"), Key("n", "n"),
      Key("e", "e"),          Key("o", "o"),          Key("n", "n"),
      Key("Return", "Enter"), Shot("handle-kept"),    Key("Escape", "Esc"),
      Shot("save-prompt"),    Key("y", "y"),          Shot("instructions"),
      Key("Return", "Enter"),
  };
  RunReplay(actions);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path fifo = windowDir_ / "session.script";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the program, which opens its end without waiting for a reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  arguments_ = {"--record", "session.script"};
  StartProgram({}, -1, "", true, true);
  ASSERT_FALSE(HasFatalFailure());
  Perform({actions.begin(), actions.begin() + 11});
  ASSERT_FALSE(HasFatalFailure());
  std::string script;
  char chunk[4096];
  for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) {
    script.append(chunk, static_cast<std::size_t>(got));
  }
  close(reader);
  // The next line the program writes finds no reader.
  Perform({actions.begin() + 11, actions.begin() + 15});
  ASSERT_FALSE(HasFatalFailure());
  const std::string saved = fs::canonical(windowDir_ / "ARTIST.app").string();
  EXPECT_EQ(WindowTitle(),
            std::string(kTitle) + " - saved " + saved + " - recording stopped: Broken pipe");
  Perform({actions.begin() + 15, actions.end()});
  const int status = ProgramStatus();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWholeFile(windowDir_ / "ARTIST.app"), ReadWholeFile(replayDir_ / "ARTIST.app"));

  // What the FIFO gave is the session up to the line still open then, and nothing else: every
  // line is the replay tool's, and the run is cut off where the line would have come.
  EXPECT_EQ(script.rfind("date " + Today() + "\n# recorded by quor-appgen ", 0), 0u) << script;
  EXPECT_EQ(ReplayScriptText(script), 3) << ReadWholeFile(replayDir_ / "stderr");
  const std::string replayErrors = ReadWholeFile(replayDir_ / "stderr");
  EXPECT_TRUE(replayErrors.ends_with(" left=0\n")) << replayErrors;
}

TEST_F(WindowTest, StopSignalsEndTheProgramAtOnceAndCloseTheWindow) {
  RunReplay({OntoThePicture(), Shot("menu")}, false);
  ASSERT_FALSE(HasFatalFailure());
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    Perform({OntoThePicture(), Shot("menu")});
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

// ---- The X session ---------------------------------------------------------------------------

// Running, as opposed to gone or a zombie waiting to be reaped.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const std::size_t state = text.rfind(')') + 2;
  return state < text.size() && text[state] != 'Z' && text[state] != 'X';
}

// A test that is killed, as a timeout kills it, has no chance to take its X server and window
// manager down itself: they must go with it rather than fill the machine a display at a time.
TEST(XSession, AKilledTestTakesItsServerAndWindowManagerWithIt) {
  for (const char* program : {"Xvfb", "openbox"}) {
    if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
  }
  // Made before the fork: the killed child cannot take its home away.
  PrivateHome home;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The test that will be killed: a session of its own, its processes' ids sent back.
    close(report[0]);
    XServer server;
    std::string error;
    if (!server.Start(error) || !server.StartWindowManager(QUOR_X_HELPER, home, error)) {
      error += "\n";
      (void)!write(report[1], error.data(), error.size());
      _exit(1);
    }
    const std::string ids =
        std::to_string(server.serverPid()) + " " + std::to_string(server.windowManagerPid()) + "\n";
    (void)!write(report[1], ids.data(), ids.size());
    for (;;) pause();
  }
  close(report[1]);
  std::string line;
  const double until = Now() + 60;
  while (line.find('\n') == std::string::npos && Now() < until) {
    pollfd ready{report[0], POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char chunk[64];
    const ssize_t got = read(report[0], chunk, sizeof chunk);
    if (got <= 0) break;
    line.append(chunk, static_cast<std::size_t>(got));
  }
  close(report[0]);
  kill(test, SIGKILL);
  int status = 0;
  waitpid(test, &status, 0);
  pid_t server = 0, windowManager = 0;
  ASSERT_TRUE(std::istringstream(line) >> server >> windowManager) << "the session: " << line;
  ASSERT_GT(server, 0);
  ASSERT_GT(windowManager, 0);
  const double bound = Now() + 30;
  while ((Running(server) || Running(windowManager)) && Now() < bound) Pause(0.05);
  EXPECT_FALSE(Running(server)) << "Xvfb " << server << " outlived its test";
  EXPECT_FALSE(Running(windowManager))
      << "the window manager " << windowManager << " outlived its test";
  // Left running, they are this test's to end.
  for (const pid_t left : {server, windowManager}) {
    if (Running(left)) kill(left, SIGKILL);
  }
}

// ---- Options ---------------------------------------------------------------------------------

TEST(WindowOptions, HelpListsEveryKeyAndSaysWhereTheFileGoes) {
  ScratchDirectory scratch;
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    Process program = Start(
        {QUOR_APPGEN, option}, scratch.path(), {}, {"DISPLAY"},
        {"/dev/null", (scratch.path() / "stdout").string(), (scratch.path() / "stderr").string()});
    const int status = WaitForExit(program, 20);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string help = ReadWholeFile(scratch.path() / "stdout");
    EXPECT_EQ(help.rfind("usage: quor-appgen", 0), 0u) << help;
    for (const char* key : {"Up",
                            "Down",
                            "Enter",
                            "Esc",
                            "PgUp",
                            "PgDn",
                            "Left",
                            "Right",
                            "Home",
                            "End",
                            "Ins",
                            "Del",
                            "Backspace",
                            "Alt+Enter",
                            "close button",
                            "the mouse",
                            "a click",
                            "  Y ",
                            "  N ",
                            "R or Y",
                            "--scaling sharp    (the default)",
                            "--scaling nearest",
                            "F12",
                            "--date YYYY-MM-DD",
                            "--record FILE",
                            "--record-force"}) {
      EXPECT_NE(help.find(key), std::string::npos) << key;
    }
    EXPECT_NE(help.find(fs::canonical(scratch.path()).string()), std::string::npos) << help;
    EXPECT_EQ(ReadWholeFile(scratch.path() / "stderr"), "");
  }
}

// Refused before anything opens, with the reason on standard error and status 2; a recording
// file that is there already stays as it was.
TEST(WindowOptions, ArgumentsItCannotTakeAreRefused) {
  ScratchDirectory scratch;
  WriteWholeFile(scratch.path() / "taken.script", "mine");
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"--scaling", "blurry"}, "quor-appgen: --scaling takes sharp or nearest (try --help)\n"},
      {{"--scaling"}, "quor-appgen: --scaling takes sharp or nearest (try --help)\n"},
      {{"--scaling=", "nearest"}, "quor-appgen: --scaling takes sharp or nearest (try --help)\n"},
      {{"--scaling", "nearest", "CODER"}, "quor-appgen: unknown argument \"CODER\" (try --help)\n"},
      {{"--record", "taken.script"},
       "quor-appgen: taken.script exists already; --record-force writes over it\n"},
      {{"--record", "no/such/dir/session.script"},
       "quor-appgen: cannot record into no/such/dir/session.script: No such file or directory\n"},
      {{"--record"}, "quor-appgen: --record needs a FILE to record into (try --help)\n"},
      {{"--record-force"}, "quor-appgen: --record-force goes with --record FILE (try --help)\n"},
      {{"--date", "1996-13-01"},
       "quor-appgen: --date: '1996-13-01' is not a date YYYY-MM-DD between 1980-01-01 and "
       "2099-12-31 (try --help)\n"},
      {{"--date=1996-12-02", "--date", "1996-12-03"},
       "quor-appgen: --date given twice (try --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::vector<std::string> argv = {QUOR_APPGEN};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Process program = Start(
        argv, scratch.path(), {}, {"DISPLAY", "WAYLAND_DISPLAY"},
        {"/dev/null", (scratch.path() / "stdout").string(), (scratch.path() / "stderr").string()});
    const int status = WaitForExit(program, 20);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
    EXPECT_EQ(ReadWholeFile(scratch.path() / "stderr"), c.says);
    EXPECT_EQ(ReadWholeFile(scratch.path() / "stdout"), "");
    EXPECT_EQ(ReadWholeFile(scratch.path() / "taken.script"), "mine");
    EXPECT_EQ(DirectoryNames(scratch.path()),
              (std::vector<std::string>{"stderr", "stdout", "taken.script"}));
  }
}

TEST(WindowOptions, HelpIsWholeWhenTheDirectoryItWasStartedInIsGone) {
  ScratchDirectory scratch;
  const std::string output = (scratch.path() / "stdout").string();
  Process program =
      Start({"/bin/sh", "-c", "mkdir gone && cd gone && rmdir ../gone && exec \"$0\" --help",
             QUOR_APPGEN},
            scratch.path(), {}, {"DISPLAY"}, {"/dev/null", output, "/dev/null"});
  const int status = WaitForExit(program, 20);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string help = ReadWholeFile(output);
  EXPECT_NE(help.find("  (the current directory)\n"), std::string::npos) << help;
  EXPECT_EQ(help.find('\0'), std::string::npos);
  EXPECT_TRUE(help.ends_with("where the application file goes, and says where.\n")) << help;
}

// ---- No display ------------------------------------------------------------------------------

// A display number with no server behind it.
std::string DisplayWithNoServer() {
  int n = 90;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
         fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
    ++n;
  }
  return ":" + std::to_string(n);
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndRunsNothing) {
  ScratchDirectory scratch;
  struct Case {
    std::vector<std::string> env;
    std::string says;
  };
  const std::string none = DisplayWithNoServer();
  const std::string noServer = "cannot open the X display " + none + ": no server is running there";
  const Case cases[] = {
      // A display named, with SDL left to choose its driver and with X11 asked for by name.
      {{"DISPLAY=" + none}, noServer},
      {{"DISPLAY=" + none, "SDL_VIDEODRIVER=x11"}, noServer},
      {{}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},  // no display at all
      // SDL would run without showing anything.
      {{"SDL_VIDEODRIVER=dummy"}, "SDL_VIDEODRIVER=dummy asks for a window nobody sees"},
      {{"SDL_VIDEODRIVER=offscreen"}, "SDL_VIDEODRIVER=offscreen asks for a window nobody sees"},
      {{"WAYLAND_DISPLAY=quor-test-none", "XDG_RUNTIME_DIR=/nonexistent"},
       "cannot open the Wayland display quor-test-none: no server is running there"},
  };
  for (const Case& c : cases) {
    const auto& env = c.env;
    SCOPED_TRACE(env.empty() ? "no DISPLAY" : env.back());
    Process program = Start(
        {QUOR_APPGEN}, scratch.path(), env,
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
        {"/dev/null", (scratch.path() / "stdout").string(), (scratch.path() / "stderr").string()});
    const int status = WaitForExit(program, 20);
    if (status == -1) Kill(program);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string errors = ReadWholeFile(scratch.path() / "stderr");
    EXPECT_EQ(errors.rfind("quor-appgen: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(ReadWholeFile(scratch.path() / "stdout"), "");
    EXPECT_EQ(DirectoryNames(scratch.path()).size(), 2u);
  }
}

}  // namespace
}  // namespace window_test
