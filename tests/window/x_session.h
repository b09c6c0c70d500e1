// A private virtual X server for the window tests, the processes they start in it, and
// screenshots of it compared with the replay tool's shots.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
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
  // Starts Xvfb on a display number it finds free, 1280x1024 at 24 bits.
  bool Start(std::string& error);
  ~XServer();

  const std::string& display() const { return display_; }
  // The environment the programs run with: this display, X11 only.
  std::vector<std::string> Environment() const;

 private:
  Process server_;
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

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace window_test
