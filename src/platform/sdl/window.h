// The window machine's own state, shared by its parts: opening and closing
// (window_machine.cpp), events and the pointer (window_events.cpp), pacing and presenting
// (window_pacing.cpp) and the frame log (frame_log.cpp). The PC it shows is platform::pc.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/retrace_clock.h"

namespace sdl {

inline constexpr Nanoseconds kMillisecond = 1'000'000;

struct WindowMachine {
  SDL_Window* window;  // nullptr before the start and from the text mode on
  SDL_Renderer* renderer;
  Presenter presenter;
  Uint32 wakeEvent;
  bool consoleOpen;  // from the text mode on, the console is the terminal
  RetraceClock clock;
  int64_t shownRetrace;    // the retrace of the last frame shown: one frame per retrace at most
  int64_t checkedRetrace;  // the retrace in which a busy input request last looked for changes
  bool redrawNeeded;       // the window lost its picture (exposed, resized, fullscreen)
  bool desktopCursorHidden;
  bool frameLog;
  bool firstPictureLogged;
  bool loggedSinceIdle;  // something happened since the frame log last said "idle"
};
extern WindowMachine machine;

// ---- Events and the pointer (window_events.cpp) --------------------------------------------

// Takes every event the desktop has for the window, then stops the program if a signal asked
// for it.
void Pump();
void HandleEvent(const SDL_Event& event);

// ---- Pacing and presenting (window_pacing.cpp) ---------------------------------------------

enum class FrameShown { kNothingNew, kShown, kTooSoon };

// The window's size in the desktop's coordinates, which the pointer's events use, and in
// pixels, which differ on a HiDPI screen: the renderer's real output at this moment.
void WindowSizes(int& windowWidth, int& windowHeight, int& outputWidth, int& outputHeight);
// The picture's place in the renderer's output as it is at this moment.
PictureRect Picture();
// Shows the display's frame if it differs from the one in the window, unless a frame was shown
// in this retrace already.
FrameShown ShowFrame();

// ---- The frame log (frame_log.cpp) ----------------------------------------------------------

// Setting QUOR_APPGEN_FRAME_LOG makes the machine write one line to standard error per
// retrace, per frame shown, per key and per pointer event, with the monotonic time and the
// process's CPU time, so that pacing, latency and cost can be measured from outside; and an
// "idle" line when the program has drawn everything and waits for input after any of those,
// so that a test can wait for the program's reaction instead of sleeping.
bool WantFrameLog();
void Log(const char* event);
// The program waits for input with every frame shown.
void LogIdle();
// The process's peak memory, once at the end.
void LogPeakMemory();

}  // namespace sdl
