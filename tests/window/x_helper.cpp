// What the window tests and the measurement script need from the X server beyond xdotool:
//
//   quor-x-helper close TITLE
//       asks the window to close the way a window manager's close button does, with a
//       WM_DELETE_WINDOW message (xdotool's windowclose destroys the window instead);
//   quor-x-helper latency TITLE KEYSYM COUNT [X Y WIDTH HEIGHT]
//       types the key COUNT times through XTEST and prints, for each, the milliseconds until
//       the window's pixels (or those of the given part of it) changed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if QUOR_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool HasTitle(Display* display, Window window, const char* title) {
  XTextProperty name{};
  if (XGetWMName(display, window, &name) == 0 || name.value == nullptr) return false;
  const bool same = std::strcmp(reinterpret_cast<const char*>(name.value), title) == 0;
  XFree(name.value);
  return same;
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

int Close(Display* display, Window window) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &message) == 0) {
    std::fprintf(stderr, "quor-x-helper: could not send WM_DELETE_WINDOW\n");
    return 1;
  }
  XSync(display, False);
  return 0;
}

std::vector<char> Grab(Display* display, Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<char> bytes(image->data,
                          image->data + static_cast<std::size_t>(image->bytes_per_line) * height);
  XDestroyImage(image);
  return bytes;
}

#if QUOR_HAVE_XTEST
int Latency(Display* display, Window window, const char* keysymName, int count, int x, int y,
            int width, int height) {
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
  if (width <= 0 || height <= 0) {
    x = 0;
    y = 0;
    width = attributes.width;
    height = attributes.height;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  for (int i = 0; i < count; ++i) {
    const std::vector<char> before = Grab(display, window, x, y, width, height);
    const double sent = Now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    double changed = -1;
    while (Now() - sent < 2.0) {
      if (Grab(display, window, x, y, width, height) != before) {
        changed = Now();
        break;
      }
    }
    if (changed < 0) {
      std::printf("timeout\n");
    } else {
      std::printf("%.3f\n", (changed - sent) * 1000);
    }
    std::fflush(stdout);
    // Long enough for the program to be waiting again, as an applicant's next key would find it.
    const timespec pause{0, 150'000'000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}
#else
int Latency(Display*, Window, const char*, int, int, int, int, int) {
  std::fprintf(stderr, "quor-x-helper: built without XTEST (libxtst-dev)\n");
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: quor-x-helper close TITLE\n"
                 "       quor-x-helper latency TITLE KEYSYM COUNT [X Y WIDTH HEIGHT]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quor-x-helper: cannot open the display\n");
    return 1;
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
  } else if (command == "latency" && (argc == 5 || argc == 9)) {
    const int count = std::atoi(argv[4]);
    const bool part = argc == 9;
    status = Latency(display, window, argv[3], count, part ? std::atoi(argv[5]) : 0,
                     part ? std::atoi(argv[6]) : 0, part ? std::atoi(argv[7]) : 0,
                     part ? std::atoi(argv[8]) : 0);
  } else {
    std::fprintf(stderr, "quor-x-helper: unknown command or wrong arguments\n");
  }
  XCloseDisplay(display);
  return status;
}
