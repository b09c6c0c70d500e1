// What the window tests and the measurement script need from the X server beyond xdotool:
//
//   quor-x-helper close TITLE
//       asks the window to close the way a window manager's close button does, with a
//       WM_DELETE_WINDOW message (xdotool's windowclose destroys the window instead);
//   quor-x-helper latency TITLE KEYSYM COUNT
//       types the key COUNT times through XTEST and prints a line for each: the monotonic
//       time it was sent, and the time the window's pixels changed with the place that changed
//       (X Y WIDTH HEIGHT in the window), or "timeout" when nothing changed within 2 s;
//   quor-x-helper idle
//       is an X client that shows a small window and waits for events, for a measurement to
//       set the program's waiting beside; it runs until it is killed;
//   quor-x-helper maximise TITLE
//       asks the window manager to maximise the window, as its title bar's button does;
//   quor-x-helper icon TITLE
//       prints the size of the window's icon (_NET_WM_ICON), or fails when it has none;
//   quor-x-helper title TITLE
//       prints the window's whole title as the desktop shows it (_NET_WM_NAME, UTF-8);
//   quor-x-helper geometry TITLE
//       prints the window's X, Y (on the screen, inside any frame), WIDTH and HEIGHT;
//   quor-x-helper wait-wm SECONDS
//       waits until a window manager runs on the display and has shown a window;
//   quor-x-helper lossy-wm
//       is a window manager that loses each window's first request to be shown, as one that
//       is still starting may; it runs until it is killed;
//   quor-x-helper clipboard TEXT, quor-x-helper primary TEXT
//       puts TEXT on the clipboard as a desktop's copy does (or makes it the selection, which a
//       middle click pastes), and returns once it is there; a
//       child keeps it there, answering whoever pastes, until another copy takes its place or
//       a minute has passed;
//   quor-x-helper type CHARACTER
//       types one character (UTF-8) through XTEST, its press and release sent together. A
//       character that no key of the layout has is given a spare key for good, never for the
//       moment of one press: a program that reads the press after the layout changed back
//       would type nothing, which is how typing through a temporary key loses characters on a
//       loaded machine;
//   quor-x-helper repeat-rate DELAY_MS INTERVAL_MS
//       sets the server's key repeat, so that a key held through XTEST repeats as fast as a
//       test wants it to; the server keeps it while any client is connected (or for good with
//       -noreset).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if QUOR_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#if QUOR_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void PauseMs(long milliseconds) {
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  nanosleep(&pause, nullptr);
}

// The program's title, alone or followed by a note such as " - saved PATH".
bool HasTitle(Display* display, Window window, const char* title) {
  XTextProperty name{};
  if (XGetWMName(display, window, &name) == 0 || name.value == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(name.value);
  const std::size_t length = std::strlen(title);
  const bool same = std::strncmp(text, title, length) == 0 &&
                    (text[length] == '\0' || std::strncmp(text + length, " - ", 3) == 0);
  XFree(name.value);
  return same;
}

int Title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                     0, 1 << 16, False, XInternAtom(display, "UTF8_STRING", False),
                                     &type, &format, &count, &after, &data);
  const bool found = got == Success && data != nullptr && format == 8;
  if (found) std::printf("%.*s\n", static_cast<int>(count), reinterpret_cast<const char*>(data));
  if (data != nullptr) XFree(data);
  return found ? 0 : 1;
}

Window FindWindow(Display* display, Window under, const char* title) {
  if (HasTitle(display, under, title)) return under;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    found = FindWindow(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

// A window manager's message about the window, in the 32-bit form both messages here take.
XEvent ClientMessageAbout(Display* display, Window window, const char* type) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, type, False);
  message.xclient.format = 32;
  return message;
}

int Close(Display* display, Window window) {
  XEvent message = ClientMessageAbout(display, window, "WM_PROTOCOLS");
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &message) == 0) {
    std::fprintf(stderr, "quor-x-helper: could not send WM_DELETE_WINDOW\n");
    return 1;
  }
  XSync(display, False);
  return 0;
}

// The window's pixels, read again and again while a key's answer is awaited: through shared
// memory where the server offers it, so that a read of the whole window takes about a
// millisecond, not the several a copy over the connection takes.
class WindowGrabber {
 public:
  WindowGrabber(Display* display, Window window, int width, int height)
      : display_(display), window_(window), width_(width), height_(height) {
#if QUOR_HAVE_XSHM
    if (XShmQueryExtension(display) == 0) return;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    image_ = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &segment_, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
    if (image_ == nullptr) return;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                            IPC_CREAT | 0600);
    segment_.shmaddr = image_->data =
        segment_.shmid < 0 ? nullptr : static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    if (segment_.shmaddr == nullptr || segment_.shmaddr == reinterpret_cast<char*>(-1) ||
        XShmAttach(display, &segment_) == 0) {
      Release();
      return;
    }
    XSync(display, False);
    // Marked for removal now, so that it goes with the process whatever ends it.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
#endif
  }
  ~WindowGrabber() {
    Release();
  }

  // The window's pixels now, bytes() of them, valid until the next grab; nullptr when they
  // cannot be read.
  const char* Grab() {
#if QUOR_HAVE_XSHM
    if (image_ != nullptr && XShmGetImage(display_, window_, image_, 0, 0, AllPlanes) != 0) {
      bytes_ = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height_);
      return image_->data;
    }
#endif
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr) return nullptr;
    pixels_.assign(image->data,
                   image->data + static_cast<std::size_t>(image->bytes_per_line) * height_);
    XDestroyImage(image);
    bytes_ = pixels_.size();
    return pixels_.data();
  }
  std::size_t bytes() const {
    return bytes_;
  }

 private:
  void Release() {
#if QUOR_HAVE_XSHM
    if (image_ == nullptr) return;
    if (segment_.shmaddr != nullptr && segment_.shmaddr != reinterpret_cast<char*>(-1)) {
      XShmDetach(display_, &segment_);
      shmdt(segment_.shmaddr);
    }
    if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
#endif
  }

  Display* display_;
  Window window_;
  int width_, height_;
  std::vector<char> pixels_;  // without shared memory
  std::size_t bytes_ = 0;
#if QUOR_HAVE_XSHM
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
#endif
};

// The part of the window where two grabs differ, as x, y, width, height; width 0 when none.
void ChangedPlace(const std::vector<char>& before, const std::vector<char>& after, int width,
                  int height, int place[4]) {
  place[0] = place[1] = place[2] = place[3] = 0;
  if (before.size() != after.size() || height <= 0) return;
  const std::size_t line = before.size() / static_cast<std::size_t>(height);
  const std::size_t bytesPerPixel =
      std::max<std::size_t>(1, line / static_cast<std::size_t>(width));
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * line;
    if (std::memcmp(&before[start], &after[start], line) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(x) * bytesPerPixel;
      if (std::memcmp(&before[at], &after[at], bytesPerPixel) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  if (right < 0) return;
  place[0] = left;
  place[1] = top;
  place[2] = right - left + 1;
  place[3] = bottom - top + 1;
}

#if QUOR_HAVE_XTEST
int Latency(Display* display, Window window, const char* keysymName, int count) {
  int hasTest = 0, event = 0, error = 0, major = 0, minor = 0;
  hasTest = XTestQueryExtension(display, &event, &error, &major, &minor);
  const KeySym keysym = XStringToKeysym(keysymName);
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (hasTest == 0 || code == 0) {
    std::fprintf(stderr, "quor-x-helper: no XTEST or no key for %s\n", keysymName);
    return 1;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const int width = attributes.width, height = attributes.height;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  WindowGrabber grabber(display, window, width, height);
  for (int i = 0; i < count; ++i) {
    // The whole window is watched: what a key changes is the program's to say.
    const char* now = grabber.Grab();
    if (now == nullptr) {
      std::fprintf(stderr, "quor-x-helper: cannot read the window\n");
      return 1;
    }
    const std::vector<char> before(now, now + grabber.bytes());
    const double sent = Now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    bool changed = false;
    while (Now() - sent < 2.0) {
      now = grabber.Grab();
      if (now != nullptr && (grabber.bytes() != before.size() ||
                             std::memcmp(now, before.data(), before.size()) != 0)) {
        const double at = Now();
        int place[4];
        ChangedPlace(before, std::vector<char>(now, now + grabber.bytes()), width, height, place);
        std::printf("%.6f %.6f %d %d %d %d\n", sent, at, place[0], place[1], place[2], place[3]);
        changed = true;
        break;
      }
    }
    if (!changed) std::printf("%.6f timeout\n", sent);
    std::fflush(stdout);
    // Long enough for the program to be waiting again, as an applicant's next key would find it.
    PauseMs(150);
  }
  return 0;
}

// The keysym of the one character that the UTF-8 text holds, or NoSymbol.
KeySym CharacterKeysym(const std::string& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned long code = 0;
  if (text.size() == 1 && byte(0) < 0x80) {
    code = byte(0);
  } else if (text.size() == 2 && (byte(0) & 0xE0) == 0xC0) {
    code = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
  } else if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
    code = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
  } else {
    return NoSymbol;
  }
  if (code < 0x20 || code == 0x7F) return NoSymbol;
  // Latin-1 characters are their own keysyms; the others are Unicode keysyms.
  return code <= 0xFF ? code : 0x01000000 + code;
}

int TypeCharacter(Display* display, const std::string& text) {
  int event = 0, error = 0, major = 0, minor = 0;
  const KeySym keysym = CharacterKeysym(text);
  if (XTestQueryExtension(display, &event, &error, &major, &minor) == 0 || keysym == NoSymbol) {
    std::fprintf(stderr, "quor-x-helper: no XTEST, or not one character: %s\n", text.c_str());
    return 1;
  }
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  int perCode = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
  KeyCode code = 0;
  bool shifted = false;
  int spare = 0;
  for (int c = first; c <= last && code == 0; ++c) {
    const KeySym* syms = map + (c - first) * perCode;
    if (perCode > 0 && syms[0] == keysym) code = static_cast<KeyCode>(c);
    if (perCode > 1 && syms[1] == keysym && syms[0] != keysym) {
      code = static_cast<KeyCode>(c);
      shifted = true;
    }
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && syms[i] == NoSymbol;
    if (empty && spare == 0) spare = c;
  }
  XFree(map);
  if (code == 0) {
    if (spare == 0) {
      std::fprintf(stderr, "quor-x-helper: no spare key for %s\n", text.c_str());
      return 1;
    }
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, spare, 2, both, 1);
    XSync(display, False);
    code = static_cast<KeyCode>(spare);
  }
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XSync(display, False);
  return 0;
}
#else
int Latency(Display*, Window, const char*, int) {
  std::fprintf(stderr, "quor-x-helper: built without XTEST (libxtst-dev)\n");
  return 1;
}
int TypeCharacter(Display*, const std::string&) {
  std::fprintf(stderr, "quor-x-helper: built without XTEST (libxtst-dev)\n");
  return 1;
}
#endif

// A plain client that waits for the server: what a program that waits costs at the least.
int Idle(Display* display) {
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  XSelectInput(display, window, ExposureMask | KeyPressMask | StructureNotifyMask);
  XStoreName(display, window, "quor-x-helper idle");
  XMapWindow(display, window);
  XFlush(display);
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
  }
}

int Maximise(Display* display, Window window) {
  XEvent message = ClientMessageAbout(display, window, "_NET_WM_STATE");
  message.xclient.data.l[0] = 1;  // add
  message.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  message.xclient.data.l[2] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  message.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XSync(display, False);
  return 0;
}

int Icon(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  const bool got = XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type,
                                      &format, &items, &after, &data) == Success &&
                   type == XA_CARDINAL && items == 2;
  if (got) {
    const auto* size = reinterpret_cast<const long*>(data);
    std::printf("%ldx%ld\n", size[0], size[1]);
  }
  if (data != nullptr) XFree(data);
  return got ? 0 : 1;
}

int Geometry(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
  return 0;
}

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool runs =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &items, &after, &data) == Success &&
      items == 1;
  if (data != nullptr) XFree(data);
  return runs;
}

// One that says so on the root window may still be starting and lose the requests made
// meanwhile: it is ready once it has shown a window of ours, asked again now and then.
bool WindowManagerReady(Display* display, double until) {
  while (!WindowManagerRuns(display)) {
    if (Now() >= until) return false;
    PauseMs(20);
  }
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  bool shown = false;
  double askedAt = 0;
  while (!shown && Now() < until) {
    if (Now() - askedAt > 0.5) {
      XMapWindow(display, probe);
      askedAt = Now();
    }
    XSync(display, False);
    XWindowAttributes attributes{};
    shown = XGetWindowAttributes(display, probe, &attributes) != 0 &&
            attributes.map_state == IsViewable;
    if (!shown) PauseMs(20);
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  return shown;
}

int LossyWindowManager(Display* display) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
  // The check window names itself, as the root window names it.
  const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  for (const Window on : {root, check}) {
    XChangeProperty(display, on, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  XSync(display, False);
  std::set<Window> asked;
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == MapRequest) {
      const Window window = event.xmaprequest.window;
      if (asked.insert(window).second) continue;
      XMapRaised(display, window);
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& request = event.xconfigurerequest;
      XWindowChanges changes{};
      changes.x = request.x;
      changes.y = request.y;
      changes.width = request.width;
      changes.height = request.height;
      changes.border_width = request.border_width;
      changes.sibling = request.above;
      changes.stack_mode = request.detail;
      XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                       &changes);
    }
    XFlush(display);
  }
}

int RepeatRate(Display* display, const char* delayText, const char* intervalText) {
  const auto delay = static_cast<unsigned>(std::atoi(delayText));
  const auto interval = static_cast<unsigned>(std::atoi(intervalText));
  const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
  XSync(display, False);
  unsigned nowDelay = 0, nowInterval = 0;
  XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &nowDelay, &nowInterval);
  if (!set || nowDelay != delay || nowInterval != interval) {
    std::fprintf(stderr, "quor-x-helper: the server kept %u ms and %u ms\n", nowDelay, nowInterval);
    return 1;
  }
  return 0;
}

}  // namespace

// Owns the CLIPBOARD selection with the text and answers requests for it as UTF8_STRING (or
// STRING, TEXT) and TARGETS.
int Clipboard(Display* display, const char* selection, const std::string& text) {
  const Window owner =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, selection, False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom textAtom = XInternAtom(display, "TEXT", False);
  XSetSelectionOwner(display, clipboard, owner, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != owner) {
    std::fprintf(stderr, "quor-x-helper: cannot own the clipboard\n");
    return 1;
  }
  XSync(display, False);
  if (fork() != 0) _exit(0);
  // Whoever ran the helper waits for its output to end, not for this child.
  const int nowhere = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) dup2(nowhere, fd);
  const double until = Now() + 60;
  while (Now() < until) {
    if (XPending(display) == 0) {
      PauseMs(10);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear) return 0;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
      const Atom offered[] = {targets, utf8, XA_STRING, textAtom};
      XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
      answer.property = property;
    } else if (request.target == utf8 || request.target == XA_STRING ||
               request.target == textAtom) {
      XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      answer.property = property;
    }
    XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
    XFlush(display);
  }
  return 0;
}

int main(int argc, char** argv) {
  const bool lossy = argc == 2 && std::string(argv[1]) == "lossy-wm";
  const bool idle = argc == 2 && std::string(argv[1]) == "idle";
  const bool repeatRate = argc >= 2 && std::string(argv[1]) == "repeat-rate";
  if ((argc < 3 && !lossy && !idle) || (repeatRate && argc != 4)) {
    std::fprintf(stderr,
                 "usage: quor-x-helper close|maximise|icon|title|geometry TITLE\n"
                 "       quor-x-helper latency TITLE KEYSYM COUNT\n"
                 "       quor-x-helper idle\n"
                 "       quor-x-helper wait-wm SECONDS\n"
                 "       quor-x-helper lossy-wm\n"
                 "       quor-x-helper repeat-rate DELAY_MS INTERVAL_MS\n"
                 "       quor-x-helper clipboard|primary TEXT\n"
                 "       quor-x-helper type CHARACTER\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quor-x-helper: cannot open the display\n");
    return 1;
  }
  if (lossy) return LossyWindowManager(display);
  if (idle) return Idle(display);
  if (repeatRate) {
    const int status = RepeatRate(display, argv[2], argv[3]);
    XCloseDisplay(display);
    return status;
  }
  if (std::string(argv[1]) == "clipboard") return Clipboard(display, "CLIPBOARD", argv[2]);
  if (std::string(argv[1]) == "primary") return Clipboard(display, "PRIMARY", argv[2]);
  if (std::string(argv[1]) == "type") {
    const int status = TypeCharacter(display, argv[2]);
    XCloseDisplay(display);
    return status;
  }
  if (std::string(argv[1]) == "wait-wm") {
    const bool ready = WindowManagerReady(display, Now() + std::atof(argv[2]));
    XCloseDisplay(display);
    return ready ? 0 : 1;
  }
  const Window window = FindWindow(display, DefaultRootWindow(display), argv[2]);
  if (window == 0) {
    std::fprintf(stderr, "quor-x-helper: no window titled \"%s\"\n", argv[2]);
    XCloseDisplay(display);
    return 1;
  }
  int status = 2;
  const std::string command = argv[1];
  if (command == "close") {
    status = Close(display, window);
  } else if (command == "maximise") {
    status = Maximise(display, window);
  } else if (command == "geometry") {
    status = Geometry(display, window);
  } else if (command == "icon") {
    status = Icon(display, window);
  } else if (command == "title") {
    status = Title(display, window);
  } else if (command == "latency" && argc == 5) {
    status = Latency(display, window, argv[3], std::atoi(argv[4]));
  } else {
    std::fprintf(stderr, "quor-x-helper: unknown command or wrong arguments\n");
  }
  XCloseDisplay(display);
  return status;
}
