// quor-appgen: the program in a window on the desktop, its farewell banner on the terminal
// that started it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/driver.h"
#include "platform/platform.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window_machine.h"
#include "runtime/run_time_error.h"

namespace {

constexpr char kUsage[] = "usage: quor-appgen\n";
constexpr char kHelp[] =
    "Fills in an application to join QUOR, in a window, and saves it as ROLE.app in the\n"
    "current directory.\n"
    "\n"
    "  Up, Down, mouse      choose a role or a row\n"
    "  Enter, click         take the role, edit the row (Y/N rows toggle)\n"
    "  PgUp, PgDn           the other page of the form\n"
    "  Esc, close button    leave: on the form, asks whether to save\n"
    "  Alt+Enter            fullscreen and back\n";

bool Say(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Say(kUsage) && Say(kHelp) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      return Say("quor-appgen " QUOR_VERSION "\n") ? 0 : 1;
    }
    platform::ReportError("quor-appgen: takes no arguments (try --help)");
    return 2;
  }

  std::string error;
  if (!sdl::OpenWindowMachine(error)) {
    platform::ReportError(("quor-appgen: " + error).c_str());
    return 1;
  }
  int status = 0;
  try {
    status = app::RunProgram();
  } catch (const sdl::StopRequested& stop) {
    sdl::CloseWindowMachine();
    sdl::DieOfSignal(stop.signal);
  }
  // Giving the terminal its own colours back is a console write like the banner's.
  if (!sdl::CloseWindowMachine() && status == 0) {
    status = runtime::kDiskWriteError;
    runtime::ReportRunTimeError(status);
  }
  return status;
}
