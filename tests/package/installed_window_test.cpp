// The installed quor-appgen from the unpacked package, started the way its desktop entry starts
// it (no terminal: standard input and output go nowhere), on a private virtual X server: it
// must reach the title screen exactly as the installed replay tool shoots it, tell the desktop
// the window class its desktop entry names, and end on the close button.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/png_image.h"
#include "support/scratch_directory.h"
#include "window/x_session.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using window_test::Fit;
using window_test::kTitle;
using window_test::Now;
using window_test::Process;
using window_test::Rect;
using window_test::Redirect;
using window_test::RootShot;
using window_test::RunCommand;

const fs::path kRoot = QUOR_PACKAGE_ROOT;
const fs::path kDesktopEntry = kRoot / "usr/share/applications" / (QUOR_APP_ID ".desktop");

// A key of the desktop entry's main group.
std::string DesktopKey(const std::string& key) {
  std::istringstream lines(ReadWholeFile(kDesktopEntry));
  std::string line;
  bool inMainGroup = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') inMainGroup = line == "[Desktop Entry]";
    if (inMainGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

// How many Screen pixels the X screen shows in another colour than the shot: all of them while
// the picture is not wholly on the screen.
int WrongPixelsOnScreen(const RootShot& root, const Rect& window, const IndexedImage& shot) {
  const Rect picture = Fit(window.width, window.height);
  const int left = window.x + picture.x, top = window.y + picture.y;
  if (left < 0 || top < 0 || left + picture.width > root.width ||
      top + picture.height > root.height) {
    return 320 * 200;
  }
  return window_test::WrongPixels(root, window, picture, shot);
}

// The window's _NET_WM_ICON, the way panels and task switchers read it: for each icon its width,
// its height and its pixels as 0xAARRGGBB, one a long. Empty when there is none.
std::vector<unsigned long> NetWmIcon(Display* display, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  std::vector<unsigned long> icon;
  if (XGetWindowProperty(display, window, property, 0, 1 << 24, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs, which may come sign-extended.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) icon.push_back(values[i] & 0xffffffffUL);
  }
  if (data != nullptr) XFree(data);
  return icon;
}

// The 64x64 icon the package installs, in _NET_WM_ICON's form.
std::vector<unsigned long> InstalledIcon(const std::string& name) {
  const fs::path path = kRoot / "usr/share/icons/hicolor/64x64/apps" / (name + ".png");
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (!ReadRgbaPng(path.string(), width, height, rgba)) return {};
  std::vector<unsigned long> icon = {static_cast<unsigned long>(width),
                                     static_cast<unsigned long>(height)};
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    icon.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 |
                   static_cast<unsigned long>(rgba[i]) << 16 |
                   static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
  }
  return icon;
}

class InstalledWindowTest : public window_test::XSessionTest {
 protected:
  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (window_test::FindProgram("import").empty()) {
      GTEST_SKIP() << "ImageMagick's import is not installed";
    }
    ASSERT_TRUE(fs::exists(kDesktopEntry)) << "no unpacked package at " << kRoot;
    NewServer(1024, 768, std::nullopt, PointerStart::kLeftAlone);
    if (HasFatalFailure()) return;
    display_ = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    XSessionTest::TearDown();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // The picture the installed replay tool takes of the title screen, with the script the
  // icons are cut from.
  void ShootTitle(IndexedImage& shot) {
    const fs::path directory = scratch_.path() / "replay";
    fs::create_directories(directory);
    Process replay = window_test::Start(
        {(kRoot / "usr/bin/quor-appgen-replay").string(), QUOR_TITLE_SHOT_SCRIPT}, directory, {},
        {}, Redirect{});
    const int status = window_test::WaitForExit(replay, 30);
    window_test::Kill(replay);  // when it outlived the wait
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    ASSERT_TRUE(ReadIndexedPng((directory / "title.png").string(), shot));
  }

  ScratchDirectory scratch_;
  Display* display_ = nullptr;
};

TEST_F(InstalledWindowTest, StartsAsItsDesktopEntrySaysUpToTheTitleScreenAndEndsOnClose) {
  IndexedImage title;
  ShootTitle(title);
  ASSERT_FALSE(HasFatalFailure());

  // The desktop entry's command, found in the package's binary directory.
  const std::string exec = DesktopKey("Exec");
  const std::string command = exec.substr(0, exec.find(' '));
  const fs::path program = kRoot / "usr/bin" / command;
  ASSERT_TRUE(fs::exists(program)) << "Exec=" << exec;
  ASSERT_EQ(DesktopKey("Terminal"), "false");

  const fs::path home = scratch_.path() / "home";
  fs::create_directories(home);
  const fs::path errors = scratch_.path() / "stderr";
  std::vector<std::string> env = env_;
  env.push_back("QUOR_APPGEN_FRAME_LOG=1");
  env.push_back("HOME=" + home.string());
  program_ = window_test::Start({program.string()}, home, env, {"WAYLAND_DISPLAY", "NO_COLOR"},
                                Redirect{"/dev/null", "/dev/null", errors.string()});
  ASSERT_GT(program_.pid, 0);

  // The first picture is on the way; the title panel then fades in.
  const double start = Now();
  while (ReadWholeFile(errors).find("frame-log first-picture") == std::string::npos) {
    ASSERT_LT(Now() - start, 30) << "no first picture; stderr: " << ReadWholeFile(errors);
    ASSERT_EQ(window_test::WaitForExit(program_, 0.05), -1)
        << "ended early; stderr: " << ReadWholeFile(errors);
  }
  std::string id;
  ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--name", std::string("^") + kTitle + "$"},
                       env_, &id, 20),
            0);
  const std::string window = id.substr(0, id.find('\n'));

  int wrong = 0;
  const double shotsStart = Now();
  do {
    RootShot root;
    std::string error;
    ASSERT_TRUE(window_test::TakeRootShot(env_, scratch_.path() / "root.ppm", root, error))
        << error;
    wrong = WrongPixelsOnScreen(root, WindowGeometry(), title);
  } while (wrong != 0 && Now() - shotsStart < 20);
  EXPECT_EQ(wrong, 0) << "of 64000 pixels differ from the installed replay tool's title shot";

  // The desktop ties the window to its entry by the window's class.
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(display_, static_cast<::Window>(std::stoul(window)), &hint), 0);
  EXPECT_EQ(std::string(hint.res_class != nullptr ? hint.res_class : ""),
            DesktopKey("StartupWMClass"));
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);

  // Its icon is the one the desktop entry names, as the package installs it.
  const std::vector<unsigned long> installed = InstalledIcon(DesktopKey("Icon"));
  ASSERT_EQ(installed.size(), 2u + 64 * 64);
  EXPECT_EQ(NetWmIcon(display_, static_cast<::Window>(std::stoul(window))), installed);

  // On the role menu the close button ends the program; without a terminal the banner goes
  // nowhere and does no harm.
  ASSERT_EQ(RunCommand({QUOR_X_HELPER, "close", kTitle}, env_), 0);
  const int status = window_test::WaitForExit(program_, 20);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWholeFile(errors);
  std::istringstream lines(ReadWholeFile(errors));
  std::string line;
  while (std::getline(lines, line)) EXPECT_EQ(line.rfind("frame-log ", 0), 0u) << line;
  EXPECT_EQ(FileNames(home), std::vector<std::string>{});
}

}  // namespace
