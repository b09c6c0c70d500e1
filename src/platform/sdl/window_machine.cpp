#include "platform/sdl/window_machine.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/common/console_writer.h"
#include "platform/common/date.h"
#include "platform/common/display_adapter.h"
#include "platform/common/input_requests.h"
#include "platform/common/keyboard_buffer.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/terminal_write.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/retrace_clock.h"
#include "platform/sdl/stop_signals.h"

namespace sdl {

namespace {

constexpr char kTitle[] = "QUOR APPLICATION GENERATOR";
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
constexpr Nanoseconds kMillisecond = 1'000'000;
constexpr Nanoseconds kLongestHeldRelease = 50 * kMillisecond;
// The longest sleep in one wait for input. The program's wait is only inferred from its
// polling; should it ever be taken for waiting while it still had something to draw, the
// picture is late by this much at most rather than until the next event.
constexpr int kLongestSleepMs = 100;

// Setting this variable makes the machine write one line to standard error per retrace, per
// frame shown and per key, with the monotonic time and the process's CPU time, so that pacing,
// latency and cost can be measured from outside.
constexpr char kFrameLogVariable[] = "QUOR_APPGEN_FRAME_LOG";

enum class FrameShown { kNothingNew, kShown, kTooSoon };

struct Machine {
  platform::DisplayAdapter display;
  platform::KeyboardBuffer keyboard;
  platform::MouseDriver mouse;
  platform::ConsoleWriter console;
  bool consoleOpen;  // from the text mode on, the console is the terminal
  SDL_Window* window;
  SDL_Renderer* renderer;
  Presenter presenter;
  Uint32 wakeEvent;
  RetraceClock clock;
  int64_t shownRetrace;    // the retrace of the last frame shown: one frame per retrace at most
  int64_t checkedRetrace;  // the retrace in which a busy input request last looked for changes
  bool redrawNeeded;       // the window lost its picture (exposed, resized, fullscreen)
  bool desktopCursorHidden;
  platform::InputRequests requests;
  // A click's press and release can reach the window together, before the program has read
  // the state in between; the release is then held back until a read has seen the press, so
  // the click is not lost, or for a moment at most, so that a click the program did not look
  // for does not turn up later as a held button.
  uint16_t pressesUnseen;
  uint16_t releasesHeld;
  Nanoseconds releasesHeldSince;
  bool frameLog;
  bool firstPictureLogged;
};
Machine machine;

void Log(const char* event) {
  if (!machine.frameLog) return;
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  char line[128];
  const int length =
      std::snprintf(line, sizeof line, "frame-log %s t=%.6f cpu=%.6f\n", event,
                    static_cast<double>(MonotonicNow()) / 1e9,
                    static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9);
  if (length > 0) platform::WriteToStream(stderr, line, static_cast<std::size_t>(length));
}

// ---- The picture --------------------------------------------------------------------------

// The window's size in the desktop's coordinates, which the pointer's events use, and in
// pixels, which differ on a HiDPI screen.
void WindowSizes(int& windowWidth, int& windowHeight, int& outputWidth, int& outputHeight) {
  SDL_GetWindowSize(machine.window, &windowWidth, &windowHeight);
  if (SDL_GetRendererOutputSize(machine.renderer, &outputWidth, &outputHeight) != 0) {
    outputWidth = windowWidth;
    outputHeight = windowHeight;
  }
}

PictureRect Picture() {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  WindowSizes(windowWidth, windowHeight, outputWidth, outputHeight);
  return FitPicture(outputWidth, outputHeight);
}

// Shows the display's frame if it differs from the one in the window, unless a frame was shown
// in this retrace already.
FrameShown ShowFrame() {
  if (machine.window == nullptr) return FrameShown::kNothingNew;
  const bool changed = FrameChanged(machine.presenter, machine.display, machine.mouse);
  if (!changed && !machine.redrawNeeded) return FrameShown::kNothingNew;
  const int64_t retrace = RetraceAt(machine.clock, MonotonicNow());
  if (retrace == machine.shownRetrace) return FrameShown::kTooSoon;
  DrawFrame(machine.presenter, machine.display, Picture());
  SDL_RenderPresent(machine.renderer);
  machine.shownRetrace = retrace;
  machine.redrawNeeded = false;
  if (machine.frameLog) {
    const bool first =
        !machine.firstPictureLogged && machine.display.videoMode == platform::kGraphicsMode;
    machine.firstPictureLogged = machine.firstPictureLogged || first;
    Log(first ? "first-picture" : "present");
  }
  return FrameShown::kShown;
}

// The program is busy and asks for input without waiting: a frame it drew is shown at the next
// retrace, looked for once per retrace so that the busy requests stay cheap.
void ShowFrameWhileBusy() {
  if (machine.window == nullptr) return;
  const int64_t retrace = RetraceAt(machine.clock, MonotonicNow());
  if (retrace == machine.checkedRetrace) return;
  machine.checkedRetrace = retrace;
  ShowFrame();
}

// ---- Events ---------------------------------------------------------------------------------

void SetDesktopCursorHidden(bool hidden) {
  if (hidden == machine.desktopCursorHidden) return;
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
  machine.desktopCursorHidden = hidden;
}

// Window coordinates to the Screen pixel under them, through the HiDPI scale and the bars.
void MovePointer(int windowX, int windowY) {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  WindowSizes(windowWidth, windowHeight, outputWidth, outputHeight);
  const double scaleX = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;
  const double scaleY = windowHeight > 0 ? static_cast<double>(outputHeight) / windowHeight : 1.0;
  int column = 0, row = 0;
  const bool onPicture = PixelAt(FitPicture(outputWidth, outputHeight), (windowX + 0.5) * scaleX,
                                 (windowY + 0.5) * scaleY, column, row);
  SetDesktopCursorHidden(onPicture);
  platform::DriverMoveToPixel(machine.mouse, column, row);
}

// Function 4 moves the desktop's pointer too, but only where it would not snatch it from
// another window: while this one has the keyboard and the pointer is over it.
void WarpDesktopPointer() {
  if (machine.window == nullptr || !machine.mouse.installed) return;
  const Uint32 flags = SDL_GetWindowFlags(machine.window);
  if ((flags & SDL_WINDOW_INPUT_FOCUS) == 0 || SDL_GetMouseFocus() != machine.window) return;
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  WindowSizes(windowWidth, windowHeight, outputWidth, outputHeight);
  double x = 0, y = 0;
  PixelCentre(FitPicture(outputWidth, outputHeight), machine.mouse.x / 2, machine.mouse.y, x, y);
  const double scaleX = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;
  const double scaleY = windowHeight > 0 ? static_cast<double>(outputHeight) / windowHeight : 1.0;
  SDL_WarpMouseInWindow(machine.window, static_cast<int>(x / scaleX), static_cast<int>(y / scaleY));
}

void ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(machine.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(machine.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  machine.redrawNeeded = true;
}

void TypeKey(const BiosKeystroke& key) {
  if (key.kind == BiosKeystroke::kCharacter) {
    platform::PutKey(machine.keyboard, key.value);
  } else if (key.kind == BiosKeystroke::kExtended) {
    platform::PutExtendedKey(machine.keyboard, key.value);
  } else {
    return;
  }
  Log("key");
}

void SetButton(int button, bool down) {
  if (button < 0) return;
  const auto bit = static_cast<uint16_t>(1u << button);
  if (down) {
    machine.pressesUnseen |= bit;
    machine.releasesHeld &= static_cast<uint16_t>(~bit);
  } else if ((machine.pressesUnseen & bit) != 0) {
    if (machine.releasesHeld == 0) machine.releasesHeldSince = MonotonicNow();
    machine.releasesHeld |= bit;
    return;
  }
  platform::DriverSetButton(machine.mouse, button, down);
}

void LetHeldReleasesGo() {
  if (machine.releasesHeld == 0) return;
  const bool late = MonotonicNow() - machine.releasesHeldSince > kLongestHeldRelease;
  for (int button = 0; button < 3; ++button) {
    const auto bit = static_cast<uint16_t>(1u << button);
    if ((machine.releasesHeld & bit) != 0 && (late || (machine.pressesUnseen & bit) == 0)) {
      machine.releasesHeld &= static_cast<uint16_t>(~bit);
      platform::DriverSetButton(machine.mouse, button, false);
    }
  }
}

int DriverButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsFullscreenToggle(key.sym, key.mod)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        break;
      }
      TypeKey(TranslateKeyDown(key.sym, key.scancode, key.mod));
      break;
    }
    case SDL_TEXTINPUT:
      for (const char byte : TextToCodePage437(event.text.text)) {
        TypeKey({BiosKeystroke::kCharacter, static_cast<uint8_t>(byte)});
      }
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovePointer(event.button.x, event.button.y);
      SetButton(DriverButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The close button is the Esc key: on a form page it opens the save prompt, so no
          // answers are thrown away without the applicant saying so.
          TypeKey({BiosKeystroke::kCharacter, 27});
          break;
        case SDL_WINDOWEVENT_LEAVE:
          SetDesktopCursorHidden(false);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          machine.redrawNeeded = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // Asked to quit by the desktop rather than by the close button (which is kept from
      // sending this too): the same as the close button.
      TypeKey({BiosKeystroke::kCharacter, 27});
      break;
    default:
      break;
  }
}

// Takes every event the desktop has for the window, then stops the program if a signal asked
// for it.
void Pump() {
  if (machine.window != nullptr) {
    LetHeldReleasesGo();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  }
  CheckStopSignal();
}

// The program waits for input: what it drew is shown, and the process sleeps until the
// desktop has an event for it, or until a frame that was too soon for its retrace can be
// shown.
void WaitForEvent() {
  if (machine.window == nullptr) {
    SleepUntil(NextRetrace(machine.clock, MonotonicNow()));
    CheckStopSignal();
    return;
  }
  int timeout = kLongestSleepMs;
  if (ShowFrame() == FrameShown::kTooSoon) {
    const Nanoseconds wait = NextRetrace(machine.clock, MonotonicNow()) - MonotonicNow();
    timeout = static_cast<int>(std::max<Nanoseconds>(1, (wait + kMillisecond - 1) / kMillisecond));
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout) != 0) HandleEvent(event);
  Pump();
  ShowFrame();
}

// Counts an input request: the second in a row that gets nothing new is the program's wait.
void CountRequest(bool somethingNew) {
  if (platform::RequestIsWait(machine.requests, somethingNew)) {
    WaitForEvent();
  } else if (!somethingNew) {
    ShowFrameWhileBusy();
  }
}

void PushWakeEvent() {
  SDL_Event wake{};
  wake.type = machine.wakeEvent;
  SDL_PushEvent(&wake);
}

void CloseWindow() {
  if (machine.window == nullptr) return;
  StopPresenter(machine.presenter);
  SDL_DestroyRenderer(machine.renderer);
  SDL_DestroyWindow(machine.window);
  machine.renderer = nullptr;
  machine.window = nullptr;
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

bool WantFrameLog() {
  const char* value = std::getenv(kFrameLogVariable);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// The NO_COLOR convention: set to anything but the empty text, it asks for plain text.
bool WantColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0');
}

}  // namespace

bool OpenWindowMachine(std::string& error) {
  StartStopSignalWatch();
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
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    error = std::string("no display to open a window on (SDL's video driver is ") +
            (driver != nullptr ? driver : "none") + "); is DISPLAY or WAYLAND_DISPLAY set?";
    SDL_Quit();
    return false;
  }

  machine.window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                       kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (machine.window != nullptr) {
    machine.renderer = SDL_CreateRenderer(machine.window, -1, 0);
  }
  if (machine.window == nullptr || machine.renderer == nullptr ||
      !StartPresenter(machine.presenter, machine.renderer, SDL_GetWindowPixelFormat(machine.window),
                      error)) {
    error = std::string("cannot open a window: ") + (error.empty() ? SDL_GetError() : error);
    if (machine.renderer != nullptr) SDL_DestroyRenderer(machine.renderer);
    if (machine.window != nullptr) SDL_DestroyWindow(machine.window);
    machine.renderer = nullptr;
    machine.window = nullptr;
    SDL_Quit();
    return false;
  }
  // Small enough for any desktop, large enough that the picture's text stays readable.
  SDL_SetWindowMinimumSize(machine.window, 320, 240);
  SDL_SetRenderDrawColor(machine.renderer, 0, 0, 0, 255);
  SDL_RenderClear(machine.renderer);
  SDL_RenderPresent(machine.renderer);
  SDL_StartTextInput();

  platform::StartDisplayAdapter(machine.display);
  platform::ResetKeyboardBuffer(machine.keyboard);
  platform::StartMouseDriver(machine.mouse, true);
  platform::StartConsoleWriter(machine.console, stdout, WantColour());
  machine.consoleOpen = false;
  machine.clock.origin = MonotonicNow();
  machine.shownRetrace = -1;
  machine.checkedRetrace = -1;
  machine.redrawNeeded = true;
  machine.desktopCursorHidden = false;
  platform::ResetInputRequests(machine.requests);
  machine.pressesUnseen = 0;
  machine.releasesHeld = 0;
  machine.releasesHeldSince = 0;
  machine.frameLog = WantFrameLog();
  machine.firstPictureLogged = false;
  machine.wakeEvent = SDL_RegisterEvents(1);
  if (machine.wakeEvent != static_cast<Uint32>(-1)) SetStopWakeUp(PushWakeEvent);
  Log("open");
  return true;
}

bool CloseWindowMachine() {
  CloseWindow();
  const bool finished = !machine.consoleOpen || platform::FinishConsole(machine.console, nullptr);
  if (machine.frameLog) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "frame-log peak-rss-kb=%ld\n", usage.ru_maxrss);
    if (length > 0) platform::WriteToStream(stderr, line, static_cast<std::size_t>(length));
  }
  SetStopWakeUp(nullptr);
  SDL_Quit();
  return finished;
}

}  // namespace sdl

namespace platform {

using sdl::machine;

void SetGraphicsMode() {
  EnterGraphicsMode(machine.display);
  machine.redrawNeeded = true;
}

// The window closes here: from now on the terminal is the program's screen.
void SetTextMode() {
  EnterTextMode(machine.display);
  sdl::CloseWindow();
  machine.consoleOpen = true;
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = machine.display.palette[index][0];
  green = machine.display.palette[index][1];
  blue = machine.display.palette[index][2];
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(machine.display, index, red, green, blue);
}

// Requests on either side of a frame or a pause are not in a row: the program was busy between
// them. Otherwise the key test that empties the buffer before a page, after the fade that
// follows the role menu's last poll, would be taken for a wait before the page is drawn.
void WaitRetrace() {
  machine.requests.nothingNew = 0;
  sdl::Pump();
  sdl::SleepUntil(sdl::NextRetrace(machine.clock, sdl::MonotonicNow()));
  sdl::Log("retrace");
  sdl::Pump();
  sdl::ShowFrame();
}

uint8_t* Screen() {
  return machine.display.screen;
}

void* AllocateMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

bool KeyPressed() {
  sdl::Pump();
  sdl::CountRequest(KeyByteWaiting(machine.keyboard));
  return KeyByteWaiting(machine.keyboard);
}

// After the text mode nothing can be typed any more: the window that had the keyboard is gone.
// A read then answers Esc, the key that leaves every screen, rather than waiting for ever.
uint8_t ReadKey() {
  sdl::Pump();
  while (!KeyByteWaiting(machine.keyboard)) {
    if (machine.window == nullptr) return 27;
    sdl::WaitForEvent();
  }
  RequestIsWait(machine.requests, true);
  return TakeKeyByte(machine.keyboard);
}

uint16_t MouseDriverReset() {
  return DriverReset(machine.mouse);
}

void MouseDriverShow() {
  DriverShow(machine.mouse);
}

void MouseDriverHide() {
  DriverHide(machine.mouse);
}

void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  sdl::Pump();
  sdl::CountRequest(MouseReadBringsNew(machine.requests, machine.mouse));
  RecordMouseRead(machine.requests, machine.mouse);
  DriverGetState(machine.mouse, buttons, x, y);
  machine.pressesUnseen = 0;
}

void MouseDriverSetPosition(int16_t x, int16_t y) {
  DriverSetPosition(machine.mouse, x, y);
  sdl::WarpDesktopPointer();
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
  DriverSetXRange(machine.mouse, min, max);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
  DriverSetYRange(machine.mouse, min, max);
}

void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  DriverSetGraphicsCursor(machine.mouse, hotX, hotY, masks);
}

uint8_t BiosVideoMode() {
  return machine.display.videoMode;
}

Date Today() {
  return LocalDate(std::time(nullptr));
}

// Keys typed meanwhile are taken into the buffer and the window keeps answering the desktop;
// a frame drawn before the wait is shown at once.
void WaitMilliseconds(uint16_t milliseconds) {
  machine.requests.nothingNew = 0;
  const sdl::Nanoseconds deadline =
      sdl::MonotonicNow() + static_cast<sdl::Nanoseconds>(milliseconds) * sdl::kMillisecond;
  for (;;) {
    sdl::Pump();
    const sdl::Nanoseconds now = sdl::MonotonicNow();
    if (now >= deadline) return;
    sdl::Nanoseconds until = deadline;
    if (sdl::ShowFrame() == sdl::FrameShown::kTooSoon) {
      until = std::min(until, sdl::NextRetrace(machine.clock, now));
    }
    const sdl::Nanoseconds left = until - sdl::MonotonicNow();
    if (machine.window != nullptr && left > sdl::kMillisecond) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(left / sdl::kMillisecond)) != 0) {
        sdl::HandleEvent(event);
      }
    } else {
      sdl::SleepUntil(until);
    }
  }
}

// Before the text mode the console is not on any screen the applicant sees (the window is), so
// what is written there goes nowhere, as the mode switch would clear it anyway.
bool ConsoleWrite(const char* bytes, std::size_t count) {
  sdl::CheckStopSignal();
  if (!machine.consoleOpen) return true;
  return WriteConsoleText(machine.console, bytes, count, nullptr);
}

bool ConsoleWriteLineEnd() {
  sdl::CheckStopSignal();
  if (!machine.consoleOpen) return true;
  return WriteConsoleLineEnd(machine.console, nullptr);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  sdl::CheckStopSignal();
  if (!machine.consoleOpen) return true;
  return SetConsoleAttribute(machine.console, foreground, blink, nullptr);
}

}  // namespace platform
