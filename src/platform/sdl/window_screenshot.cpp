// The screenshot key and the title's note that says where the picture went.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/formats/indexed_png.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_machine.h"

namespace sdl {

namespace {

using platform::Pc;

constexpr Uint32 kTitleNoteMs = 4000;
// The picture at 4:3: 320 x 200 Screen pixels make 1600 x 1200.
constexpr int kShotScaleX = 5;
constexpr int kShotScaleY = 6;
constexpr int kMostShots = 100000;

// Runs on SDL's timer thread: the main thread takes the note away when the event comes.
Uint32 NoteTimeIsOver(Uint32, void*) {
  SDL_Event over{};
  over.type = Window.titleEvent;
  SDL_PushEvent(&over);
  return 0;
}

// Claims the first quor-appgen-N.png not taken where the application file would go; -1 when
// none can be made, with each directory tried and its reason in `refusals`. `path` is the one
// made, relative to the start directory.
int CreateShotFile(std::string& name, std::string& path, std::string& directory,
                   std::string& refusals) {
  const auto create = [&](const std::string& candidate) {
    for (int n = 1; n <= kMostShots; ++n) {
      const std::string numbered = "quor-appgen-" + std::to_string(n) + ".png";
      const std::size_t slash = candidate.rfind('/');
      path = (slash == std::string::npos ? "" : candidate.substr(0, slash + 1)) + numbered;
      name = numbered;
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
  };
  const WhereFileWent made =
      CreateWhereFilesGo(create, "quor-appgen-1.png", [&](const std::string& refusing) {
        if (!refusals.empty()) refusals += "; ";
        refusals += std::string(std::strerror(errno)) + " in " + refusing;
      });
  directory = made.directory;
  return made.fd;
}

bool WriteShot(int fd, std::string& error) {
  static uint8_t pixels[platform::kScreenBytes];
  static uint8_t palette[256][3];
  platform::ComposeFrame(Pc.display, Pc.mouse, pixels, palette, !Window.pointerAway);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  return platform::WriteIndexedPng(file, pixels, platform::kScreenWidth, platform::kScreenHeight,
                                   palette, kShotScaleX, kShotScaleY, error);
}

}  // namespace

bool IsScreenshotName(std::string_view name) {
  constexpr std::string_view kStart = "quor-appgen-";
  constexpr std::string_view kEnd = ".png";
  if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd) {
    return false;
  }
  const std::string_view digits =
      name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (digits.size() > 6 || digits[0] == '0') return false;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= kMostShots;
}

void ShowTitleNote(const std::string& note) {
  if (Window.window == nullptr) return;
  StopTitleTimer();
  Window.titleNote = note;
  ShowTitle();
  if (Window.titleEvent != 0 && Window.titleEvent != static_cast<Uint32>(-1) &&
      (SDL_WasInit(SDL_INIT_TIMER) != 0 || SDL_InitSubSystem(SDL_INIT_TIMER) == 0)) {
    Window.titleTimer = SDL_AddTimer(kTitleNoteMs, NoteTimeIsOver, nullptr);
  }
}

void TitleNoteOver() {
  Window.titleTimer = 0;
  Window.titleNote.clear();
  ShowTitle();
}

void StopTitleTimer() {
  if (Window.titleTimer != 0) SDL_RemoveTimer(Window.titleTimer);
  Window.titleTimer = 0;
}

void TakeScreenshot() {
  std::string name, path, directory, error;
  const int fd = CreateShotFile(name, path, directory, error);
  if (fd >= 0) {
    if (WriteShot(fd, error)) {
      const std::string full = directory.back() == '/' ? directory + name : directory + "/" + name;
      SayOnStandardError("quor-appgen: screenshot " + full);
      ShowTitleNote("screenshot " + name);
      Log("screenshot");
      return;
    }
    unlink(path.c_str());
    error += " in " + directory;
  }
  // Each directory that was tried, with its own reason: the start directory's may be another
  // than the home directory's.
  platform::ReportError(("quor-appgen: cannot write a screenshot: " + error).c_str());
  ShowTitleNote("no screenshot: " + error);
}

}  // namespace sdl
