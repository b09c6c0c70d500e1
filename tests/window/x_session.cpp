/*
 * Gives window tests an X server of their own, starts clients on it and compares what the screen
 * shows with an expected 320x200 image. A server has to be started first, because its display
 * number goes into the environment that the window manager, xdotool, import and the helper run
 * with. A screenshot of the root window is then checked pixel by pixel through the picture
 * rectangle from Fit, and a log of frame events tells when the program has gone idle.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/png_image.h"

namespace window_test {

namespace fs = std::filesystem;
using test_process::ChangedEnvironment;
using test_process::Exec;

// The server picks a free display itself and writes its number to the pipe, so tests running side
// by side don't compete for one. On success display_ holds that number with a colon in front,
// which Environment() needs.
bool XServer::Start(std::string& error, int width, int height) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    error = "pipe failed";
    return false;
  }
  // The child inherits the write end under the same descriptor number, so the number can be passed
  // as text.
  const std::string fd = std::to_string(pipeEnds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // A key repeats only after 10 s held: a test that sends a press and its release is not to
  // be typed twice because a loaded machine kept them apart (the key repeat test sets its own).
  const std::vector<std::string> argv = {"Xvfb",     "-displayfd", fd,          "-screen",
                                         "0",        screen,       "-nolisten", "tcp",
                                         "-noreset", "-ardelay",   "10000"};
  const std::vector<std::string> env = ChangedEnvironment({}, {});
  const int devNull = open("/dev/null", O_RDWR);
  // Taken before the fork, since getpid() in the child would give the child's own id.
  const pid_t test = getpid();
  server_.pid = fork();
  if (server_.pid == 0) {
    close(pipeEnds[0]);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    // Its own process group, so that a Ctrl+C at the test's terminal reaches the test, which
    // then takes the server down itself; and a test killed before it could (by a timeout, or
    // by the Ctrl+C, which ends a test without its destructors) takes the server with it.
    // SIGTERM lets the server remove its lock file and socket.
    setpgid(0, 0);
    test_process::EndWithParent(test, SIGTERM);
    Exec(argv, env);
  }
  close(devNull);
  // With the parent's copy closed, a server that exits early leaves no writer, and read returns 0
  // instead of the loop waiting out its 20 seconds.
  close(pipeEnds[1]);
  std::string number;
  const double until = Now() + 20;
  // The number may arrive in pieces, such as "1" and then "2\n", so only the line end shows that
  // it is complete. The 200 ms poll lets the deadline be checked while nothing arrives.
  while (number.find('\n') == std::string::npos && Now() < until) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char chunk[32];
    const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not report a display number";
    Kill(server_);
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

PrivateHome::PrivateHome() {
  std::string pattern = (fs::temp_directory_path() / "quor-home-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and it
  // holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("cannot make a home for the test: ") +
                             std::strerror(errno));
  }
  directory_ = pattern;
  home_ = directory_ / "home";
  for (const char* name : {"home", "config", "cache", "data", "state", "runtime"}) {
    fs::create_directory(directory_ / name);
  }
  // The runtime directory is the user's alone, as the XDG rules have it.
  fs::permissions(directory_ / "runtime", fs::perms::owner_all);
}

PrivateHome::~PrivateHome() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

std::vector<std::string> PrivateHome::Environment() const {
  return {"HOME=" + home_.string(),
          "XDG_CONFIG_HOME=" + (directory_ / "config").string(),
          "XDG_CACHE_HOME=" + (directory_ / "cache").string(),
          "XDG_DATA_HOME=" + (directory_ / "data").string(),
          "XDG_STATE_HOME=" + (directory_ / "state").string(),
          "XDG_RUNTIME_DIR=" + (directory_ / "runtime").string()};
}

// Returns only once the helper's wait-wm command has ended, with success if that command exits
// with 0. Start must have succeeded before, as both processes need the display number.
bool XServer::StartWindowManager(const std::string& xHelper, const PrivateHome& home,
                                 std::string& error, WindowManager which) {
  const bool openbox = which == WindowManager::kOpenbox;
  if (openbox && FindProgram("openbox").empty()) {
    error = "openbox is not installed (scripts/install-deps --for-tests)";
    return false;
  }
  const std::vector<std::string> argv = openbox
                                            ? std::vector<std::string>{"openbox", "--sm-disable"}
                                            : std::vector<std::string>{xHelper, "lossy-wm"};
  std::vector<std::string> environment = Environment();
  const std::vector<std::string> homeEnvironment = home.Environment();
  environment.insert(environment.end(), homeEnvironment.begin(), homeEnvironment.end());
  // The qualified name is needed because the member Start hides the free function here.
  windowManager_ = window_test::Start(argv, "/", environment, {}, Redirect{});
  if (RunCommand({xHelper, "wait-wm", "20"}, Environment()) != 0) {
    error = argv[0] + " did not start";
    return false;
  }
  return true;
}

// The window manager goes first, while the server it is connected to still runs. Each process gets
// SIGTERM and up to 5 seconds before Kill.
XServer::~XServer() {
  if (windowManager_.pid > 0) {
    kill(windowManager_.pid, SIGTERM);
    if (WaitForExit(windowManager_, 5) == -1) Kill(windowManager_);
  }
  if (server_.pid > 0) {
    kill(server_.pid, SIGTERM);
    if (WaitForExit(server_, 5) == -1) Kill(server_);
  }
}

std::vector<std::string> XServer::Environment() const {
  // In a sanitizer build the children inherit the test's sanitizer options, whose leak
  // suppressions cover the X libraries.
  return {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "XAUTHORITY=/dev/null"};
}

bool TakeRootShot(const std::vector<std::string>& environment, const std::filesystem::path& file,
                  RootShot& shot, std::string& error) {
  const std::string target = "ppm:" + file.string();
  if (RunCommand({"import", "-window", "root", "-depth", "8", target}, environment) != 0) {
    error = "import -window root failed";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // a first pixel byte that happens to equal a space or a line end.
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    error = "import wrote no 8-bit PPM";
    return false;
  }
  shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
  // Reads straight into the pixel array, which relies on Rgb being three bytes without padding, in
  // the file's red, green, blue order.
  in.read(reinterpret_cast<char*>(shot.pixels.data()),
          static_cast<std::streamsize>(shot.pixels.size() * 3));
  if (!in) {
    error = "the PPM from import is cut short";
    return false;
  }
  return true;
}

// Finds the largest centred 4:3 rectangle, rounding the derived side to the nearest pixel. A
// 640x400 window is too wide (1920 > 1600), so the width becomes 1601 / 3 = 533 and x becomes 107
// / 2 = 53.
Rect Fit(int width, int height) {
  Rect picture{0, 0, width, height};
  if (width * 3 > height * 4) {
    picture.width = (height * 4 + 1) / 3;
  } else {
    picture.height = (width * 3 + 2) / 4;
  }
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  return picture;
}

// Maps a pixel of the 320x200 screen to the root pixel under its centre; the added 0.5 keeps the
// sample off the edges between scaled pixels. With a picture 640 wide, x = 0 gives offset 1 and x
// = 319 gives 639, still inside.
void RootPoint(const Rect& window, const Rect& picture, int x, int y, int& rootX, int& rootY) {
  rootX = window.x + picture.x + static_cast<int>((x + 0.5) * picture.width / 320);
  rootY = window.y + picture.y + static_cast<int>((y + 0.5) * picture.height / 200);
}

// Counts mismatches over all 64000 pixels, but describes only the first in row order. With no
// mismatch, *first is left as it was.
int WrongPixels(const RootShot& root, const Rect& window, const Rect& picture,
                const IndexedImage& expected, std::string* first) {
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int rx = 0, ry = 0;
      RootPoint(window, picture, x, y, rx, ry);
      const auto& colour = expected.palette[expected.At(x, y)];
      const Rgb want{colour[0], colour[1], colour[2]};
      const Rgb got = root.At(rx, ry);
      if (got == want) continue;
      if (wrong++ == 0 && first != nullptr) {
        *first = "Screen pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                 std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
                 " instead of " + std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                 std::to_string(want.b);
      }
    }
  }
  return wrong;
}

void XSessionTest::SetUp() {
  for (const char* program : {"Xvfb", "xdotool"}) {
    if (FindProgram(program).empty()) {
      GTEST_SKIP() << program << " is not installed (scripts/install-deps --for-tests)";
    }
  }
}

// The skip and the assertions return from this function only, so a caller has to check for them
// before going on.
void XSessionTest::NewServer(int width, int height,
                             std::optional<XServer::WindowManager> windowManager,
                             PointerStart pointer) {
  // The program is a client of the old server, so it is ended before that server is replaced.
  Kill(program_);
  if (windowManager == XServer::WindowManager::kOpenbox && FindProgram("openbox").empty()) {
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps --for-tests)";
  }
  server_ = std::make_unique<XServer>();
  std::string error;
  ASSERT_TRUE(server_->Start(error, width, height)) << error;
  env_ = server_->Environment();
  const std::vector<std::string> home = home_.Environment();
  env_.insert(env_.end(), home.begin(), home.end());
  if (windowManager) {
    ASSERT_TRUE(server_->StartWindowManager(QUOR_X_HELPER, home_, error, *windowManager)) << error;
  }
  if (pointer == PointerStart::kInTheCorner) {
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", "0", "0"}, env_), 0);
  }
}

void XSessionTest::Xdo(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(RunCommand(argv, env_), 0) << "xdotool " << arguments[0] << " failed";
}

bool XSessionTest::FindShownWindow(std::string& window, double seconds) {
  std::string id;
  // The anchors demand the whole title. If several windows match, the first id printed is taken;
  // on failure the caller's string stays unchanged.
  if (RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                  std::string("^") + kTitle + "$"},
                 env_, &id, seconds) != 0) {
    return false;
  }
  window = id.substr(0, id.find('\n'));
  return true;
}

Rect XSessionTest::WindowGeometry() {
  std::string line;
  Rect r;
  if (RunCommand({QUOR_X_HELPER, "geometry", kTitle}, env_, &line) == 0) {
    std::istringstream(line) >> r.x >> r.y >> r.width >> r.height;
  }
  return r;
}

// Rereads the whole log on each call, and gives no events if the file can't be opened.
std::vector<std::string> FrameLog::Events() const {
  std::ifstream file(file_);
  std::vector<std::string> events;
  for (std::string line; std::getline(file, line);) {
    // A line still being written has no line end yet and is left for the next look.
    if (file.eof()) break;
    if (line.rfind("frame-log ", 0) != 0) continue;
    // The prefix is 10 characters long, so the event name starts at index 10 and runs to the next
    // space or the line's end: "frame-log idle 7" gives "idle".
    const std::size_t end = line.find(' ', 10);
    events.push_back(line.substr(10, end == std::string::npos ? end : end - 10));
  }
  return events;
}

// Pass the event count taken before the action under test, so that an earlier idle doesn't count.
// With before = 3, a log of three events ending in idle keeps waiting, and a fourth event "idle"
// ends the wait. The log is looked at once even if seconds is 0.
bool FrameLog::WaitIdleAfter(std::size_t before, double seconds) const {
  const double until = Now() + seconds;
  do {
    const std::vector<std::string> events = Events();
    if (events.size() > before && events.back() == "idle") return true;
    Pause(0.01);
  } while (Now() < until);
  return false;
}

}  // namespace window_test
