// Where the window goes on the desktop: its first size and place, fullscreen and back, its
// icon, and the pointer kept on its pixel when the picture's size changes under it.
#include <SDL_syswm.h>

#include <algorithm>

#include "platform/pacing/pacing.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_machine.h"

#if QUOR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sdl {

namespace {

// What a window manager's frame takes around the window (a title bar and thin edges), which
// the desktop only says once the window is on the screen.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr posix::Nanoseconds kSwitchTime = 1000 * posix::kMillisecond;
constexpr posix::Nanoseconds kKeepPointerTime = 500 * posix::kMillisecond;
constexpr posix::Nanoseconds kAskToShowAgain = 1000 * posix::kMillisecond;

#if QUOR_HAVE_X11
// ::Window is X11's window id; Window, in this namespace, the machine's own state.

// An EWMH window manager names its check window on the root window, and the check window names
// itself; a stale name left by one that has gone does not count.
bool X11WindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const auto checkWindow = [&](::Window window, ::Window& found) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &after, &data);
    const bool ok = got == Success && type == XA_WINDOW && format == 32 && items == 1;
    if (ok) found = *reinterpret_cast<::Window*>(data);
    if (data != nullptr) XFree(data);
    return ok;
  };
  ::Window child = 0, self = 0;
  if (!checkWindow(DefaultRootWindow(display), child)) return false;
  // The check window may be gone: errors on it must not end the program.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool alive = checkWindow(child, self) && self == child;
  XSync(display, False);
  XSetErrorHandler(previous);
  return alive;
}

// A window manager that is still starting may lose a request to show a window, and SDL would
// then wait for the window to be shown for ever, with nothing on the screen: the request is
// made again each second until the window is shown or a stop signal comes.
bool X11ShowWindow(Display* display, ::Window window) {
  for (;;) {
    XMapRaised(display, window);
    XSync(display, False);
    const posix::Nanoseconds askedAt = posix::MonotonicNow();
    while (posix::MonotonicNow() - askedAt < kAskToShowAgain) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, window, &attributes) != 0 &&
          attributes.map_state != IsUnmapped) {
        return true;
      }
      if (posix::StopSignal() != 0) return false;
      SDL_Delay(5);
    }
  }
}

// The window's X11 display and window, when it has them.
bool OnX11(SDL_Window* sdlWindow, Display*& display, ::Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  window = info.info.x11.window;
  return true;
}
#endif

}  // namespace

bool WindowManagerRunning(SDL_Window* window) {
#if QUOR_HAVE_X11
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (OnX11(window, display, x11Window)) return X11WindowManager(display);
#else
  (void)window;
#endif
  return true;
}

bool ShowWindow(SDL_Window* window) {
#if QUOR_HAVE_X11
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (OnX11(window, display, x11Window) && !X11ShowWindow(display, x11Window)) return false;
#endif
  // Already shown on X11, so that SDL only takes note of it.
  SDL_ShowWindow(window);
  return true;
}

SDL_Rect FirstWindowPlace(bool windowManager) {
  SDL_Rect usable{0, 0, kUnitWidth, kUnitHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int frameWidth = windowManager ? kFrameWidth : 0;
  const int frameHeight = windowManager ? kFrameHeight : 0;
  const int scale = std::max(
      1, std::min((usable.w - frameWidth) / kUnitWidth, (usable.h - frameHeight) / kUnitHeight));
  // The place is the frame's top left corner, as window managers take it.
  SDL_Rect place{0, 0, scale * kUnitWidth, scale * kUnitHeight};
  place.x = usable.x + (usable.w - place.w - frameWidth) / 2;
  place.y = usable.y + (usable.h - place.h - frameHeight) / 2;
  return place;
}

void SetWindowIcon(SDL_Window* window, const WindowIcon& icon) {
  if (icon.rgba == nullptr || icon.size <= 0) return;
  // RGBA in memory order, whatever the machine's byte order.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(icon.rgba), icon.size,
                                         icon.size, 32, 4 * icon.size, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

void ToggleFullscreen() {
  SDL_Window* window = Window.window;
  Window.toggledAt = posix::MonotonicNow();
  // The pixel is taken now, before the desktop reports anything of the switch.
  SizeChanged();
  if (!Window.fullscreen) {
    SDL_GetWindowPosition(window, &Window.windowed.x, &Window.windowed.y);
    SDL_GetWindowSize(window, &Window.windowed.w, &Window.windowed.h);
    Window.windowedMaximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    if (Window.windowManager) {
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // Nobody would carry out SDL's request, and SDL would take the window for resized: the
      // window is put over the whole display by hand.
      SDL_Rect display{};
      const int index = std::max(0, SDL_GetWindowDisplayIndex(window));
      if (SDL_GetDisplayBounds(index, &display) == 0) {
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
      }
    }
    Window.fullscreen = true;
  } else {
    if (Window.windowManager) SDL_SetWindowFullscreen(window, 0);
    if (Window.windowManager && Window.windowedMaximised) {
      SDL_MaximizeWindow(window);
    } else {
      SDL_SetWindowSize(window, Window.windowed.w, Window.windowed.h);
      SDL_SetWindowPosition(window, Window.windowed.x, Window.windowed.y);
    }
    Window.fullscreen = false;
  }
  Window.redrawNeeded = true;
}

void SizeChanged() {
  if (Window.window == nullptr) return;
  // A window manager may take the focus away for a moment while it carries out a fullscreen
  // switch, which was asked for with the focus.
  const posix::Nanoseconds now = posix::MonotonicNow();
  const bool focus = (SDL_GetWindowFlags(Window.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  const bool switching = now - Window.toggledAt < kSwitchTime;
  if (!Window.keepingPointer && !(Window.pointerOnPicture && (focus || switching))) return;
  Window.keepingPointer = true;
  Window.sizeChangedAt = now;
  Window.warpedFor = {-1, -1};
}

posix::Nanoseconds KeepPointerDeadline() {
  if (!Window.keepingPointer) return platform::kNoDeadline;
  return Window.sizeChangedAt + kKeepPointerTime + 1;
}

bool KeepPointerOnItsPixel() {
  if (!Window.keepingPointer || Window.window == nullptr) return false;
  if (posix::MonotonicNow() - Window.sizeChangedAt > kKeepPointerTime) {
    Window.keepingPointer = false;
    return false;
  }
  const WindowLayout layout = Layout();
  if (Window.warpedFor.x == layout.width && Window.warpedFor.y == layout.height) return true;
  double x = 0, y = 0;
  PixelCentre(layout.picture, Window.pointerColumn, Window.pointerRow, x, y);
  Window.warpedFor = {layout.width, layout.height};
  SDL_WarpMouseInWindow(Window.window, static_cast<int>(x / layout.scaleX),
                        static_cast<int>(y / layout.scaleY));
  return true;
}

}  // namespace sdl
