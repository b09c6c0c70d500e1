// A private virtual X server for the window tests, the processes they start in it, and
// screenshots of it compared with the replay tool's shots.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

// The directory of a program found in PATH, or empty.
std::string FindProgram(const std::string& name);

struct Process {
  pid_t pid = -1;
};

struct Redirect {
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
  int stdoutFd = -1;  // used instead of stdoutPath when not -1
};

// Starts argv[0] (a path) in `directory` with the environment changed by `set` ("NAME=value")
// and `unset` (names).
Process Start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
              const std::vector<std::string>& set, const std::vector<std::string>& unset,
              const Redirect& redirect);
// The raw wait status, or -1 when the process had not ended within the time.
int WaitForExit(Process& process, double seconds);
void Kill(Process& process);
// CPU seconds, user and system, that a running process has used so far.
double CpuSeconds(pid_t pid);

// Runs a command to its end and returns its exit status (-1 if it did not end or start);
// its standard output goes to `output` when given.
int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& set,
               std::string* output = nullptr, double seconds = 30);

class XServer {
 public:
  // Starts Xvfb on a display number it finds free, at 24 bits. At 1024x768 the window opens
  // at 960x720.
  bool Start(std::string& error, int width = 1024, int height = 768);
  // Starts openbox on it and waits until it runs; false, with the reason, when it does not.
  bool StartWindowManager(const std::string& xHelper, std::string& error);
  ~XServer();

  const std::string& display() const { return display_; }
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

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace window_test
