// quor-x-repeat-rate DELAY_MS INTERVAL_MS: sets the X server's key repeat, so that a key held
// through XTEST repeats as fast as a test wants it to. The server keeps the setting while any
// client is connected (or for good with -noreset).
#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quor-x-repeat-rate DELAY_MS INTERVAL_MS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quor-x-repeat-rate: cannot open the display\n");
    return 1;
  }
  const auto delay = static_cast<unsigned>(std::atoi(argv[1]));
  const auto interval = static_cast<unsigned>(std::atoi(argv[2]));
  const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
  XSync(display, False);
  unsigned nowDelay = 0, nowInterval = 0;
  XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &nowDelay, &nowInterval);
  XCloseDisplay(display);
  if (!set || nowDelay != delay || nowInterval != interval) {
    std::fprintf(stderr, "quor-x-repeat-rate: the server kept %u ms and %u ms\n", nowDelay,
                 nowInterval);
    return 1;
  }
  return 0;
}
