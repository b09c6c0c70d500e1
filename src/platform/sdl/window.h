// The window machine's own state, shared by its parts: opening and closing
// (window_machine.cpp), events and the pointer (window_events.cpp), its side of the program's
// waits and presenting (window_pacing.cpp), the files (window_files.cpp) and the frame log
// (frame_log.cpp). The PC it shows is platform::Pc; the pacing of its frames and waits is
// platform::Pacing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/clock.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"

namespace sdl {

struct WindowMachine {
  SDL_Window* window;  // nullptr before the start and from the text mode on
  SDL_Renderer* renderer;
  Presenter presenter;
  Uint32 wakeEvent;
  bool consoleOpen;   // from the text mode on, the console is the terminal
  bool redrawNeeded;  // the window lost its picture (exposed, resized, fullscreen)
  bool desktopCursorHidden;
  // The desktop's pointer is off the picture: the driver keeps its position, as a real one
  // would with the mouse at rest, but its arrow is not drawn where the applicant is not.
  bool pointerAway;
  // The Screen pixel the desktop's pointer was last seen over, while it is over the picture.
  bool pointerOnPicture;
  int pointerColumn, pointerRow;
  // For a moment after a change of size, the machine keeps the desktop's pointer on its pixel:
  // the pointer's motions then are the change's own, reported against layouts that are gone,
  // and move nothing; the pointer is put back whenever the window's size has changed again.
  bool keepingPointer;
  posix::Nanoseconds sizeChangedAt;
  SDL_Point warpedFor;  // the window's size when it was put there
  // A window manager frames the window and carries out fullscreen; without one the machine
  // places the window itself.
  bool windowManager;
  bool fullscreen;
  posix::Nanoseconds toggledAt;  // the last Alt+Enter, typed with the keyboard's focus
  SDL_Rect windowed;             // the window's place before fullscreen
  bool windowedMaximised;
  std::string savedPath;         // the full path of the last file saved, for the title
  std::string recordingStopped;  // why the recording stopped, for the title; empty while it goes
  bool frameLog;
  bool firstPictureLogged;
  bool loggedSinceIdle;  // something happened since the frame log last said "idle"
  // A note after the title for a few seconds, such as where a screenshot went; a timer sends
  // titleEvent once when its time is over.
  std::string titleNote;
  Uint32 titleEvent;
  SDL_TimerID titleTimer;
};
extern WindowMachine Window;

inline constexpr char kWindowTitle[] = "QUOR APPLICATION GENERATOR";

// The smallest window, and the step of the window's first size: the picture at 4:3, once.
inline constexpr int kUnitWidth = 320;
inline constexpr int kUnitHeight = 240;

// The window's title: the program's name, from a save on where the file went, from a failed
// write on that the recording stopped, and for a few seconds a note such as where a screenshot
// went.
void ShowTitle();

// ---- Events and the pointer (window_events.cpp) --------------------------------------------

// Takes every event the desktop has for the window, then stops the program if a signal asked
// for it.
void Pump();
void HandleEvent(const SDL_Event& event);

// ---- The window's place on the desktop (window_place.cpp) ---------------------------------

struct WindowIcon;

// Whether a window manager runs on the window's display (on X11 the one that says so on the
// root window; elsewhere there always is one).
bool WindowManagerRunning(SDL_Window* window);
// The window's first place: the largest whole multiple of 320x240 that fits the display's
// usable area with the window manager's frame (when there is one), at least 320x240, centred
// in it.
SDL_Rect FirstWindowPlace(bool windowManager);
void SetWindowIcon(SDL_Window* window, const WindowIcon& icon);
// Shows the window once its place is set, however long the window manager takes. False when a
// stop signal came first.
bool ShowWindow(SDL_Window* window);
// Alt+Enter: fullscreen over the whole display and back to the window as it was, also a
// maximised one.
void ToggleFullscreen();
// The window's size or mode changed: with the keyboard's focus and the pointer over the
// picture, the desktop's pointer is kept over the Screen pixel it was over.
void SizeChanged();
// After the desktop's events: puts the pointer back on its pixel while it is being kept there.
// True while it is.
bool KeepPointerOnItsPixel();
// When the pointer is no longer kept there, for a sleep to end by; platform::kNoDeadline while
// it is not.
posix::Nanoseconds KeepPointerDeadline();

// ---- The files (window_files.cpp) -----------------------------------------------------------

// A file made where the application file goes: in the directory the program was started in,
// or, when that cannot take files, in the home directory. `create` gets the path to make,
// relative to the start directory, and returns a descriptor or -1 with errno; `refused`, when
// given, hears of each directory that refused, while errno still says why. `directory` is the
// one the file was made in (or last tried), for saying where; inHome whether that is home.
struct WhereFileWent {
  int fd;
  std::string directory;
  bool inHome;
};
WhereFileWent CreateWhereFilesGo(const std::function<int(const std::string& path)>& create,
                                 const std::string& name,
                                 const std::function<void(const std::string&)>& refused = {});

// A line on standard error that is news, not a fault (where a file went): written by the
// window itself rather than through the program's error report.
void SayOnStandardError(const std::string& line);

// ---- The title's note and the screenshot key (window_screenshot.cpp) -----------------------

// The note stands after the title for a few seconds, then the title is as it was.
void ShowTitleNote(const std::string& note);
// titleEvent came: the note's time is over.
void TitleNoteOver();
void StopTitleTimer();
// F12: what the window shows, each Screen pixel 5 x 6 as the 4:3 picture has it, as a PNG
// quor-appgen-N.png (the first N not taken) where the application file would go; said on
// standard error and in the title.
void TakeScreenshot();

// ---- Presenting (window_pacing.cpp) ---------------------------------------------------------

// The window at this moment: its size in the desktop's coordinates, which the pointer's events
// use; the renderer's real output pixels per coordinate, more than one on a HiDPI screen; and
// the picture's place in that output.
struct WindowLayout {
  int width, height;
  double scaleX, scaleY;
  PictureRect picture;
};
WindowLayout Layout();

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
