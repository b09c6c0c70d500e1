// Opening and closing the window, the switch to the terminal at the text mode, and what the
// window machine takes from the system as it is: memory, the date, files, the terminal.
#include "platform/sdl/window_machine.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/formats/date.h"
#include "platform/pacing/pacing.h"
#include "platform/pc/pc.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/display_problem.h"
#include "platform/sdl/window.h"
#include "platform/session/session.h"

namespace sdl {

WindowMachine Window;

namespace {

using platform::Pc;

void PushWakeEvent() {
  SDL_Event wake{};
  wake.type = Window.wakeEvent;
  SDL_PushEvent(&wake);
}

// SDL tries one video driver after another, and the libraries of those that fail may print
// their own complaints; what matters comes back from SDL_GetError and is said in one line.
bool StartVideo() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int quiet = open("/dev/null", O_WRONLY);
  if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (saved >= 0 && quiet >= 0) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  if (quiet >= 0) close(quiet);
  return started;
}

// The terminal's character set is the locale's (LC_ALL, LC_CTYPE, LANG), read without changing
// the program's own locale. A locale that is not installed still names its character set.
bool TerminalSpeaksUtf8() {
  const auto isUtf8 = [](const char* name) {
    return name != nullptr &&
           (strcasestr(name, "UTF-8") != nullptr || strcasestr(name, "utf8") != nullptr);
  };
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale != static_cast<locale_t>(nullptr)) {
    const bool utf8 = isUtf8(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return utf8;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return isUtf8(value);
  }
  return false;
}

// The NO_COLOR convention: set to anything but the empty text, it asks for plain text.
bool WantColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0');
}

}  // namespace

// After a save, where the file went: an applicant who started the program from a desktop menu
// sees no terminal, and the window is the one place to say it. A note, such as where a
// screenshot went, stands after it for a while.
void ShowTitle() {
  if (Window.window == nullptr) return;
  std::string title = kWindowTitle;
  if (!Window.savedPath.empty()) title += " - saved " + Window.savedPath;
  if (!Window.recordingStopped.empty()) title += " - recording stopped: " + Window.recordingStopped;
  if (!Window.titleNote.empty()) title += " - " + Window.titleNote;
  SDL_SetWindowTitle(Window.window, title.c_str());
}

namespace {

void CloseWindow() {
  if (Window.window == nullptr) return;
  StopTitleTimer();
  StopPresenter(Window.presenter);
  SDL_DestroyRenderer(Window.renderer);
  SDL_DestroyWindow(Window.window);
  Window.renderer = nullptr;
  Window.window = nullptr;
}

}  // namespace

bool OpenWindowMachine(std::string& error, const WindowIcon* icon) {
  posix::StartStopSignalWatch();
  // The stop signals are this machine's business; the close button alone must not make SDL
  // report a quit as well, which would be a second Esc.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A form to fill in, not a game: the screen saver may still come on.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL's software renderer straight into the window's own pixels costs a fraction of what its
  // OpenGL renderer costs on a machine without a GPU, and 70 small frames a second need no
  // more. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still win.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");

  if (!StartVideo()) {
    error = DisplayProblem(SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    error = DisplayProblem(driver != nullptr ? driver : "none");
    SDL_Quit();
    return false;
  }

  // Hidden until it has its place, which depends on whether a window manager frames it. A
  // window manager only takes the place the window is created with as the program's own.
  SDL_Rect place = FirstWindowPlace(true);
  Window.window =
      SDL_CreateWindow(kWindowTitle, place.x, place.y, place.w, place.h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (Window.window != nullptr) {
    Window.renderer = SDL_CreateRenderer(Window.window, -1, 0);
  }
  if (Window.window == nullptr || Window.renderer == nullptr ||
      !StartPresenter(Window.presenter, Window.renderer, SDL_GetWindowPixelFormat(Window.window),
                      error)) {
    error = std::string("cannot open a window: ") + (error.empty() ? SDL_GetError() : error);
    if (Window.renderer != nullptr) SDL_DestroyRenderer(Window.renderer);
    if (Window.window != nullptr) SDL_DestroyWindow(Window.window);
    Window.renderer = nullptr;
    Window.window = nullptr;
    SDL_Quit();
    return false;
  }
  // Small enough for any desktop, large enough that the picture's text stays readable.
  SDL_SetWindowMinimumSize(Window.window, kUnitWidth, kUnitHeight);
  Window.windowManager = WindowManagerRunning(Window.window);
  if (!Window.windowManager) {
    place = FirstWindowPlace(false);
    SDL_SetWindowSize(Window.window, place.w, place.h);
    SDL_SetWindowPosition(Window.window, place.x, place.y);
  }
  if (icon != nullptr) SetWindowIcon(Window.window, *icon);
  if (!ShowWindow(Window.window)) {
    const int signal = posix::StopSignal();
    CloseWindow();
    SDL_Quit();
    posix::DieOfSignal(signal);
  }
  SDL_SetRenderDrawColor(Window.renderer, 0, 0, 0, 255);
  SDL_RenderClear(Window.renderer);
  SDL_RenderPresent(Window.renderer);
  SDL_StartTextInput();

  platform::StartPc(true, stdout, WantColour(), TerminalSpeaksUtf8());

  platform::StartSession();
  Window.consoleOpen = false;
  platform::StartPacing(posix::MonotonicNow(), posix::kNanosecondsPerSecond);
  Window.redrawNeeded = true;
  Window.desktopCursorHidden = false;
  // Until the desktop's pointer comes onto the picture (mapped under it, the window is told
  // at once), the driver's arrow is not drawn.
  Window.pointerAway = true;
  Window.pointerOnPicture = false;
  Window.pointerColumn = 0;
  Window.pointerRow = 0;
  Window.keepingPointer = false;
  Window.fullscreen = false;
  Window.toggledAt = posix::MonotonicNow() - 3600 * 1000 * posix::kMillisecond;
  Window.windowed = place;
  Window.windowedMaximised = false;
  Window.savedPath.clear();
  Window.recordingStopped.clear();
  Window.frameLog = WantFrameLog();
  Window.firstPictureLogged = false;
  Window.loggedSinceIdle = true;
  Window.wakeEvent = SDL_RegisterEvents(1);
  if (Window.wakeEvent != static_cast<Uint32>(-1)) posix::SetStopWakeUp(PushWakeEvent);
  Window.titleNote.clear();
  Window.titleTimer = 0;
  Window.titleEvent = SDL_RegisterEvents(1);
  if (Window.titleEvent == static_cast<Uint32>(-1)) Window.titleEvent = 0;
  Log("open");
  return true;
}

void ShowRecordingStopped(const std::string& reason) {
  Window.recordingStopped = reason;
  ShowTitle();
}

void SetScaling(Scaling scaling) {
  Window.presenter.scaling = scaling;
}

bool CloseWindowMachine() {
  CloseWindow();
  const bool finished = !Window.consoleOpen || platform::FinishConsole(Pc.console, nullptr);
  LogPeakMemory();
  posix::SetStopWakeUp(nullptr);
  SDL_Quit();
  return finished;
}

}  // namespace sdl

namespace platform {

using sdl::Window;

void SetGraphicsMode() {
  EnterGraphicsMode(Pc.display);
  Window.redrawNeeded = true;
}

// The window closes here: from now on the terminal is the program's screen.
void SetTextMode() {
  EnterTextMode(Pc.display);
  sdl::CloseWindow();
  Window.consoleOpen = true;
}

// Before the text mode the console is not on any screen the applicant sees (the window is), so
// what is written there goes nowhere, as the mode switch would clear it anyway.
bool ConsoleWrite(const char* bytes, std::size_t count) {
  posix::CheckStopSignal();
  if (!Window.consoleOpen) return true;
  return WriteConsoleText(Pc.console, bytes, count, nullptr);
}

bool ConsoleWriteLineEnd() {
  posix::CheckStopSignal();
  if (!Window.consoleOpen) return true;
  return WriteConsoleLineEnd(Pc.console, nullptr);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  posix::CheckStopSignal();
  if (!Window.consoleOpen) return true;
  return SetConsoleAttribute(Pc.console, foreground, blink, nullptr);
}

}  // namespace platform
