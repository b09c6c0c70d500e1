// quor-appgen: the program in a window on the desktop, its farewell banner on the terminal
// that started it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "platform/formats/date.h"
#include "platform/host/host.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/posix/native_files.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_machine.h"
#include "platform/session/record_file.h"
#include "platform/session/session.h"
#include "runtime/run_time_error.h"

namespace {

// The run went on to its end, but its recording stopped on the way.
constexpr int kRecordingLost = 1;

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
    "                   application file, the same banner; for a bug report. A FILE that\n"
    "                   cannot take it, or that the program writes itself, is refused before\n"
    "                   the window opens; should it fail later, the title says so and the\n"
    "                   program ends with status 1\n"
    "--record-force     writes over a FILE that exists, which --record alone refuses\n"
    "\n"
    "Alt+Enter switches between the window and fullscreen. F12 saves a picture of the window\n"
    "as quor-appgen-N.png, 1600x1200, where the application file goes, and says where.\n";

bool Say(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

struct Arguments {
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
    if (is("--scaling")) {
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

enum class Asked { kRun, kHelp, kVersion };

// Help and the version win over everything else on the command line, as the one thing asked
// for: the first of them that is no option's value.
Asked AskedFor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") return Asked::kHelp;
    if (argument == "--version") return Asked::kVersion;
    if (argument == "--scaling" || argument == "--date" || argument == "--record") ++i;
  }
  return Asked::kRun;
}

// A file the program writes itself would take the recording's place, or be taken by it: the
// applications that a save writes (and their temporaries), the pictures of F12.
std::string WrittenByTheProgram(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  if (sdl::IsScreenshotName(base)) return "F12 saves its pictures under that name";
  for (const std::string& application : app::ApplicationFileNames()) {
    if (base == application) return "the program saves its applications under that name";
    if (platform::IsTemporaryOf(base, application)) {
      return "a save of " + application + " may take that name for its temporary file";
    }
  }
  return {};
}

// The recording's file or its real name, should it be a symbolic link.
std::string RefusedRecordName(const std::string& name) {
  std::string refused = WrittenByTheProgram(name);
  char* real = realpath(name.c_str(), nullptr);
  if (refused.empty() && real != nullptr) refused = WrittenByTheProgram(real);
  std::free(real);
  return refused;
}

// The session goes on without its recording; the window's title says so for as long as it
// runs, as the applicant may not see standard error.
void RecordingStopped(const platform::RecordFile& file) {
  const std::string reason = std::strerror(file.error);
  platform::ReportError(
      ("quor-appgen: the recording stopped: cannot write " + file.name + ": " + reason).c_str());
  sdl::ShowRecordingStopped(reason);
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
  switch (AskedFor(argc, argv)) {
    case Asked::kHelp:
      return Say(kUsage) && Say(Help().c_str()) ? 0 : 1;
    case Asked::kVersion:
      return Say("quor-appgen " QUOR_VERSION "\n") ? 0 : 1;
    case Asked::kRun:
      break;
  }
  Arguments arguments;
  try {
    arguments = ParseArguments(argc, argv);
  } catch (const std::string& message) {
    platform::ReportError(("quor-appgen: " + message + " (try --help)").c_str());
    return 2;
  }
  // Before any file is opened, none of which may take a standard descriptor's number.
  if (!posix::OccupyClosedStandardDescriptors(false)) {
    platform::ReportError(
        "quor-appgen: a standard descriptor is closed and /dev/null cannot be "
        "opened in its place");
    return 2;
  }
  sdl::SetScaling(arguments.scaling);
  if (arguments.dateGiven) platform::FixDate(arguments.date);

  std::string error;
  // Before the window, so that a FILE that cannot be had, or cannot take the first line, is
  // said before anything is shown.
  platform::RecordFile record;
  if (arguments.record != nullptr) {
    const std::string refused = RefusedRecordName(arguments.record);
    if (!refused.empty()) {
      platform::ReportError(
          ("quor-appgen: cannot record into " + std::string(arguments.record) + ": " + refused)
              .c_str());
      return 2;
    }
    if (!platform::OpenRecordFile(record, arguments.record, arguments.recordForce, error)) {
      platform::ReportError(("quor-appgen: " + error).c_str());
      return 2;
    }
    // The script names the date first, so a session that runs past midnight keeps the one it
    // started with.
    const platform::Date date = platform::Today();
    platform::FixDate(date);
    platform::StartRecording(platform::RecordFileSink(record), date, ReplayHint(arguments.record));
    if (record.failed) {
      platform::ReportError(
          ("quor-appgen: cannot record into " + record.name + ": " + std::strerror(record.error))
              .c_str());
      platform::CloseRecordFile(record, false);
      return 2;
    }
    record.stopped = RecordingStopped;
  }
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
  // Whatever ends the program, the script ends with its last line whole. False when the
  // recording is not whole, which has been said.
  const auto endRecording = [&] {
    if (arguments.record == nullptr) return true;
    const bool stoppedBefore = record.failed;
    platform::FinishRecording();
    if (platform::CloseRecordFile(record, true)) return true;
    if (!stoppedBefore) {
      platform::ReportError(("quor-appgen: the recording " + record.name +
                             " may not be whole: " + std::strerror(record.error))
                                .c_str());
    }
    return false;
  };
  int status = 0;
  try {
    status = app::RunProgram();
  } catch (const posix::StopRequested& stop) {
    endRecording();
    sdl::CloseWindowMachine();
    posix::DieOfSignal(stop.signal);
  }
  const bool recorded = endRecording();
  // Giving the terminal its own colours back is a console write like the banner's.
  if (!sdl::CloseWindowMachine() && status == 0) {
    status = runtime::kDiskWriteError;
    runtime::ReportRunTimeError(status);
  }
  // The session ran, but what was asked of it, its script, is not all there.
  if (!recorded && status == 0) status = kRecordingLost;
  return status;
}
