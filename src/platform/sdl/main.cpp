// quor-appgen: the program in a window on the desktop, its farewell banner on the terminal
// that started it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "platform/formats/date.h"
#include "platform/host/host.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_machine.h"
#include "platform/session/record_file.h"
#include "platform/session/session.h"
#include "runtime/run_time_error.h"

namespace {

constexpr char kUsage[] =
    "usage: quor-appgen [--scaling sharp|nearest] [--date YYYY-MM-DD]\n"
    "                   [--record FILE [--record-force]]\n"
    "       quor-appgen -h | --help | --version\n";
// The directory the program was started in goes between the two.
constexpr char kHelpBeforeDirectory[] =
    "Fills in an application to join QUOR, in a window. The application is saved as ROLE.app\n"
    "(CODER.app, ARTIST.app...) in the directory the program was started in:\n"
    "  ";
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
    "  Ctrl+V, Shift+Insert    paste, as if typed (the middle button: the selection)\n"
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
    "--date YYYY-MM-DD  the date the program reads, in place of today's\n"
    "--record FILE      writes the session into FILE as it goes, as a script that\n"
    "                   quor-appgen-replay FILE runs again exactly: the same screens, the same\n"
    "                   application file, the same banner; for a bug report\n"
    "--record-force     writes over a FILE that exists, which --record alone refuses\n"
    "\n"
    "Alt+Enter switches between the window and fullscreen. F12 saves a picture of the window\n"
    "as quor-appgen-N.png, 1600x1200, where the application file goes, and says where.\n";

bool Say(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

struct Arguments {
  bool help = false;
  bool version = false;
  sdl::Scaling scaling = sdl::Scaling::kSharp;
  bool dateGiven = false;
  platform::Date date{};
  const char* record = nullptr;
  bool recordForce = false;
};

// Throws the message for a bad command line.
Arguments ParseArguments(int argc, char** argv) {
  Arguments parsed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The value of --name VALUE or --name=VALUE; `missing` says what is wrong without one.
    const auto value = [&](std::string_view name, const char* missing) -> std::string_view {
      if (argument.size() > name.size() && argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
      }
      if (i + 1 == argc) throw std::string(missing);
      return argv[++i];
    };
    const auto is = [&](std::string_view name) {
      return argument == name ||
             (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
              argument[name.size()] == '=');
    };
    // Help and the version come alone.
    if (argc == 2 && (argument == "-h" || argument == "--help")) {
      parsed.help = true;
    } else if (argc == 2 && argument == "--version") {
      parsed.version = true;
    } else if (is("--scaling")) {
      const std::string_view mode = value("--scaling", "--scaling takes sharp or nearest");
      if (mode == "sharp") {
        parsed.scaling = sdl::Scaling::kSharp;
      } else if (mode == "nearest") {
        parsed.scaling = sdl::Scaling::kNearest;
      } else {
        throw std::string("--scaling takes sharp or nearest");
      }
    } else if (is("--date")) {
      if (parsed.dateGiven) throw std::string("--date given twice");
      const std::string_view date = value("--date", "--date needs a date YYYY-MM-DD");
      if (!platform::ParseDate(date, parsed.date)) {
        throw "--date: '" + std::string(date) +
            "' is not a date YYYY-MM-DD between 1980-01-01 and 2099-12-31";
      }
      parsed.dateGiven = true;
    } else if (argument == "--record-force") {
      parsed.recordForce = true;
    } else if (is("--record")) {
      if (parsed.record != nullptr) throw std::string("--record given twice");
      const std::string_view file = value("--record", "--record needs a FILE to record into");
      if (file.empty()) throw std::string("--record needs a FILE to record into");
      parsed.record = file.data();
    } else {
      throw "unknown argument \"" + std::string(argument) + "\"";
    }
  }
  if (parsed.recordForce && parsed.record == nullptr) {
    throw std::string("--record-force goes with --record FILE");
  }
  return parsed;
}

// The script's name as the replay tool would be given it, for the comment at its top.
std::string ReplayHint(const char* record) {
  return "recorded by quor-appgen " QUOR_VERSION " as the session went; quor-appgen-replay " +
         std::filesystem::path(record).filename().string() + " runs it again";
}

std::string Help() {
  std::error_code failed;
  const std::string here = std::filesystem::current_path(failed).string();
  return kHelpBeforeDirectory + (failed ? std::string("(the current directory)") : here) +
         kHelpAfterDirectory;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  try {
    arguments = ParseArguments(argc, argv);
  } catch (const std::string& message) {
    platform::ReportError(("quor-appgen: " + message + " (try --help)").c_str());
    return 2;
  }
  if (arguments.help) return Say(kUsage) && Say(Help().c_str()) ? 0 : 1;
  if (arguments.version) return Say("quor-appgen " QUOR_VERSION "\n") ? 0 : 1;
  sdl::SetScaling(arguments.scaling);

  std::string error;
  // Before the window, so that a FILE that cannot be had is said before anything is shown.
  platform::RecordFile record;
  if (arguments.record != nullptr &&
      !platform::OpenRecordFile(record, arguments.record, arguments.recordForce, error)) {
    platform::ReportError(("quor-appgen: " + error).c_str());
    return 2;
  }
  record.report = platform::ReportError;
  // The same picture as the desktop's icons, cut from the title screen at build time.
#if QUOR_WINDOW_ICON
  const sdl::WindowIcon icon{sdl::kWindowIconSize, sdl::kWindowIconRgba};
  const sdl::WindowIcon* const windowIcon = &icon;
#else
  const sdl::WindowIcon* const windowIcon = nullptr;
#endif
  if (!sdl::OpenWindowMachine(error, windowIcon)) {
    platform::ReportError(("quor-appgen: " + error).c_str());
    platform::CloseRecordFile(record, false);
    return 1;
  }
  if (arguments.dateGiven) platform::FixDate(arguments.date);
  if (arguments.record != nullptr) {
    // The script names the date first, so a session that runs past midnight keeps the one it
    // started with.
    const platform::Date date = platform::Today();
    platform::FixDate(date);
    platform::StartRecording(platform::RecordFileSink(record), date, ReplayHint(arguments.record));
  }
  // Whatever ends the program, the script ends with its last line whole.
  const auto endRecording = [&] {
    if (arguments.record == nullptr) return;
    platform::FinishRecording();
    platform::CloseRecordFile(record, true);
  };
  int status = 0;
  try {
    status = app::RunProgram();
  } catch (const posix::StopRequested& stop) {
    endRecording();
    sdl::CloseWindowMachine();
    posix::DieOfSignal(stop.signal);
  }
  endRecording();
  // Giving the terminal its own colours back is a console write like the banner's.
  if (!sdl::CloseWindowMachine() && status == 0) {
    status = runtime::kDiskWriteError;
    runtime::ReportRunTimeError(status);
  }
  return status;
}
