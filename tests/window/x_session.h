// A private virtual X server for the window tests, the processes they start in it, and
// screenshots of it compared with the replay tool's shots.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace window_test {

using test_process::CpuSeconds;
using test_process::FindProgram;
using test_process::Kill;
using test_process::Process;
using test_process::Redirect;
using test_process::RunCommand;
using test_process::Start;
using test_process::WaitForExit;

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
