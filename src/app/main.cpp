// quor-appgen: the program in a window on the desktop, its farewell banner on the terminal
// that started it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/driver.h"
#include "icon/window_icon.h"
#include "platform/platform.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window_machine.h"
#include "runtime/run_time_error.h"

namespace {

// Printed on its own by neither path: --help and -h put it ahead of the longer text that Help()
// builds.
constexpr char kUsage[] =
    "usage: quor-appgen [--scaling sharp|nearest]\n"
    "       quor-appgen -h | --help | --version\n";
// The directory the program was started in goes between the two.
constexpr char kHelpBeforeDirectory[] =
    "Fills in an application to join QUOR, in a window. The application is saved as ROLE.app\n"
    "(CODER.app, ARTIST.app...) in the directory the program was started in:\n"
    "  ";
// Opens with a line end because the directory's name has just been printed without one. The keys
// listed are a hand-kept copy of what RoleMenu, SavePrompt and the form's pages act on, so a
// change of keys there has to be made here too; "R or Y tries again", for example, mirrors the
// answers ShowSaveFailure accepts.
constexpr char kHelpAfterDirectory[] =
    "\n"
    "or, when that directory cannot take it (no permission, a read-only file system), in the\n"
    "home directory. The window's title then says where the file is, until the program ends,\n"
    "and so does a line on standard error.\n"
    "\n"
    "The role menu:\n"
    "  Up, Down, the mouse     choose a role\n"
    "  Enter, a click          take it\n"
    "  Esc, the close button   leave\n"
    "The form's two pages:\n"
    "  Up, Down, the mouse     choose a row\n"
    "  Enter, a click          edit the row (the sysop row toggles between N and Y)\n"
    "  PgUp or a capital I     page 2\n"
    "  PgDn or a capital Q     page 1\n"
    "  Esc, the close button   ask SAVE APPLICATION?\n"
    "The line editor:\n"
    "  the keys of the row     typed at the cursor (letters as capitals)\n"
    "  Left, Right, Home, End  move the cursor\n"
    "  Ins                     insert or overwrite\n"
    "  Ctrl+V, Shift+Insert    paste, as if typed\n"
    "  Del, Backspace          delete under, before the cursor\n"
    "  Enter                   keep the answer\n"
    "  Esc                     drop the change\n"
    "  the close button        keep the answer, then ask SAVE APPLICATION?\n"
    "SAVE APPLICATION? [Y]ES, [N]O, [ESC] CANCEL:\n"
    "  Y                       save, then show how to send it in (any key quits)\n"
    "  N                       leave without saving\n"
    "  Esc                     back to the form\n"
    "If a save fails: R or Y tries again, N leaves without saving, Esc goes back to the form.\n"
    "\n"
    "--scaling sharp    (the default) every pixel of the picture as large as every other: it is\n"
    "                   enlarged by a whole factor, then smoothly to the window's size\n"
    "--scaling nearest  each pixel of the picture a block of whole window pixels, some a row\n"
    "                   or a column larger than others, as a plain stretch shows it\n"
    "\n"
    "Alt+Enter switches between the window and fullscreen.\n";

// The flush makes a failed write, such as to a full disk, show up here while main can still turn
// it into exit status 1; buffered text would otherwise fail only after main has returned.
bool Say(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

// The MODE of "--scaling MODE" or "--scaling=MODE" at argv[i], moving i past it; nullptr when
// argv[i] is another argument.
const char* ScalingOption(int argc, char** argv, int& i) {
  // With nothing after --scaling the result is still not nullptr, so main treats it as a scaling
  // option with a bad mode and not as an unknown argument.
  if (std::strcmp(argv[i], "--scaling") == 0) return ++i < argc ? argv[i] : "";
  // The 10 is the length of "--scaling=": for "--scaling=nearest" the result points at "nearest"
  // inside argv itself, so nothing is copied or has to be freed.
  if (std::strncmp(argv[i], "--scaling=", 10) == 0) return argv[i] + 10;
  return nullptr;
}

// The match is exact, case included, so "Sharp" is refused. On false, scaling keeps the value it
// had.
bool ParseScaling(const char* mode, sdl::Scaling& scaling) {
  if (std::strcmp(mode, "sharp") == 0) {
    scaling = sdl::Scaling::kSharp;
  } else if (std::strcmp(mode, "nearest") == 0) {
    scaling = sdl::Scaling::kNearest;
  } else {
    return false;
  }
  return true;
}

// Asking with an error code keeps a failed lookup of the directory from throwing; the help is then
// printed with a general phrase in the directory's place.
std::string Help() {
  std::error_code failed;
  const std::string here = std::filesystem::current_path(failed).string();
  return kHelpBeforeDirectory + (failed ? std::string("(the current directory)") : here) +
         kHelpAfterDirectory;
}

}  // namespace

// The whole command line is settled before a window is opened. The exit status is 0 for success, 1
// when text cannot be printed or the window cannot be opened, 2 for a bad argument, and otherwise
// what RunProgram returned or the write error found at closing. Help and version count only as the
// sole argument; next to another one they end up as unknown arguments in the loop.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return Say(kUsage) && Say(Help().c_str()) ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    // QUOR_VERSION is joined to its neighbours as adjacent literals, so the build must define it
    // as a quoted string.
    return Say("quor-appgen " QUOR_VERSION "\n") ? 0 : 1;
  }
  sdl::Scaling scaling = sdl::Scaling::kSharp;
  // For "--scaling nearest" ScalingOption moves i from 1 to 2 and the loop then goes on to 3, so
  // the mode is not read as an argument of its own. When the option is repeated, the last mode
  // wins.
  for (int i = 1; i < argc; ++i) {
    if (const char* mode = ScalingOption(argc, argv, i)) {
      if (ParseScaling(mode, scaling)) continue;
      platform::ReportError("quor-appgen: --scaling takes sharp or nearest (try --help)");
      return 2;
    }
    platform::ReportError(
        (std::string("quor-appgen: unknown argument \"") + argv[i] + "\" (try --help)").c_str());
    return 2;
  }
  sdl::SetScaling(scaling);

  std::string error;
  // The same picture as the desktop's icons, cut from the title screen at build time.
  const sdl::WindowIcon icon{icon::kWindowIconSize, icon::kWindowIconRgba};
  if (!sdl::OpenWindowMachine(error, &icon)) {
    platform::ReportError(("quor-appgen: " + error).c_str());
    return 1;
  }
  int status = 0;
  // A stop signal arrives as an exception, so the program's own frames are left before the window
  // is closed, and the signal's number travels along for DieOfSignal.
  try {
    status = app::RunProgram();
  } catch (const sdl::StopRequested& stop) {
    sdl::CloseWindowMachine();
    sdl::DieOfSignal(stop.signal);
  }
  // Giving the terminal its own colours back is a console write like the banner's.
  if (!sdl::CloseWindowMachine() && status == 0) {
    // Reached only when the run itself ended with 0, so the number of an earlier run-time error is
    // not replaced by this one.
    status = runtime::kDiskWriteError;
    runtime::ReportRunTimeError(status);
  }
  return status;
}
