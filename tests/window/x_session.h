// A private virtual X server for the window tests, the processes they start in it, and
// screenshots of it compared with the replay tool's shots.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"

struct IndexedImage;

namespace window_test {

using test_process::CpuSeconds;
using test_process::FindProgram;
using test_process::Kill;
using test_process::Now;
using test_process::Pause;
using test_process::Process;
using test_process::Redirect;
using test_process::RunCommand;
using test_process::Start;
using test_process::WaitForExit;

// The program's window title, by which the tests find its window.
inline constexpr char kTitle[] = "QUOR APPLICATION GENERATOR";

// A home and XDG directories of a test's own, removed when it ends, so that neither the
// programs a test starts nor what they start in turn (a window manager's log, dbus's autolaunch
// through SDL's input methods) write into the home of whoever runs the tests.
class PrivateHome {
 public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  // HOME and the XDG directories, as "NAME=value".
  std::vector<std::string> Environment() const;
  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path home_;
};

class XServer {
 public:
  // Starts Xvfb on a display number it finds free, at 24 bits. At 1024x768 the window opens
  // at 960x720.
  bool Start(std::string& error, int width = 1024, int height = 768);
  enum class WindowManager {
    kOpenbox,
    // The helper's own, which loses each window's first request to be shown.
    kLossy,
  };
  // Starts a window manager on it, with `home` in its environment, and waits until it shows
  // windows; false, with the reason, when it does not.
  bool StartWindowManager(const std::string& xHelper, const PrivateHome& home, std::string& error,
                          WindowManager which = WindowManager::kOpenbox);
  ~XServer();

  const std::string& display() const { return display_; }
  pid_t serverPid() const { return server_.pid; }
  pid_t windowManagerPid() const { return windowManager_.pid; }
  // The environment the programs run with: this display, X11 only.
  std::vector<std::string> Environment() const;

 private:
  Process server_;
  Process windowManager_;
  std::string display_;
};

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A screenshot of the whole X screen, as ImageMagick's import takes it.
struct RootShot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
bool TakeRootShot(const std::vector<std::string>& environment, const std::filesystem::path& file,
                  RootShot& shot, std::string& error);

// A place on the X screen, or inside a window.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the 320x200 picture lies in a window of this size: as large as fits at 4:3, centred.
// Worked out here, not taken from the program, so that the tests check the program's layout.
Rect Fit(int width, int height);

// Where the middle of Screen pixel (x, y) is on the X screen, with the picture at `picture`
// inside the window.
void RootPoint(const Rect& window, const Rect& picture, int x, int y, int& rootX, int& rootY);

// How many of the 64000 Screen pixels the X screen shows in another colour than `expected`,
// each looked at in the middle of its place; `first`, when given, says what the first shows.
int WrongPixels(const RootShot& root, const Rect& window, const Rect& picture,
                const IndexedImage& expected, std::string* first = nullptr);

// The program's frame log (QUOR_APPGEN_FRAME_LOG=1), read from the file its standard error
// goes to, so that a test waits on what the program did rather than for a fixed time.
class FrameLog {
 public:
  explicit FrameLog(std::filesystem::path file) : file_(std::move(file)) {}
  // The frame-log lines so far.
  std::vector<std::string> Events() const;
  // How many of them there are so far: take it before an input, then wait with it.
  std::size_t Count() const { return Events().size(); }
  // Waits until the log has grown past `before` lines and its last line says the program is
  // idle: it has taken the input sent since, shown everything it drew, and waits for more.
  // False when that did not come within the time.
  bool WaitIdleAfter(std::size_t before, double seconds = 60) const;

 private:
  std::filesystem::path file_;
};

// What the window tests' fixtures start from: an X server of their own, the environment that
// runs programs on it, and the program under test, which is killed when the test ends. The
// targets that use it name the X helper program (x_helper.cpp) as QUOR_X_HELPER.
class XSessionTest : public ::testing::Test {
 protected:
  // Skips the test, saying why, where there is no Xvfb or no xdotool: a fixture's own SetUp
  // calls it first and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override;
  void TearDown() override { Kill(program_); }

  enum class PointerStart {
    kLeftAlone,
    // To the screen's corner, off the window, so that nothing is hovered by chance.
    kInTheCorner,
  };
  // A fresh X server of this size in place of any before it, whose program is ended first, with
  // the window manager given on it, then the desktop pointer as asked. Skips the test when the
  // window manager asked for is not installed: callers return when IsSkipped().
  void NewServer(int width, int height, std::optional<XServer::WindowManager> windowManager,
                 PointerStart pointer);

  void Xdo(const std::vector<std::string>& arguments);
  // Waits until the program's window is shown (it opens hidden until it has its place) and
  // gives its id; false when none came within the time.
  bool FindShownWindow(std::string& window, double seconds = 60);
  // The window's place on the screen, inside the window manager's frame if there is one; all
  // zero when there is no window.
  Rect WindowGeometry();

  std::unique_ptr<XServer> server_;
  PrivateHome home_;
  // The environment of every program run on the server: its display and home_. A test that
  // gives HOME itself outweighs it.
  std::vector<std::string> env_;
  Process program_;
};

}  // namespace window_test
