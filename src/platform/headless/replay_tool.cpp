#include "platform/headless/replay_tool.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/formats/date.h"
#include "platform/pc/terminal_write.h"
#include "platform/platform.h"

namespace replay_tool {

namespace {

constexpr std::string_view kUsage =
    "usage: quor-appgen-replay [--date YYYY-MM-DD] [--no-mouse] [--screen-text FILE] SCRIPT\n"
    "       quor-appgen-replay -h | --help | --version\n";

constexpr std::string_view kHelp =
    "Runs quor-appgen on a headless machine, driven by SCRIPT, in the current directory.\n"
    "\n"
    "  --date YYYY-MM-DD  the date the program reads (default: the script's date line,\n"
    "                     else today)\n"
    "  --no-mouse         run with no mouse driver installed\n"
    "  --screen-text FILE write to FILE what the program says at each screen, for those who\n"
    "                     cannot see it: its words and the keys it takes, whenever they change\n"
    "  -h, --help         show this and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "SCRIPT has one command a line (blank lines and lines starting with # are skipped):\n"
    "  date YYYY-MM-DD     the date the program reads, before every other line; --date wins\n"
    "  key NAME            one key: a printable character, Ctrl+A..Ctrl+Z, or one of\n";
constexpr std::string_view kScriptHelp =
    "  type TEXT           one key per character of everything after \"type \"\n"
    "  paste TEXT          everything after \"paste \" pasted into the open line editor\n"
    "  keys NAME NAME ...  several keys into the keyboard buffer at once\n"
    "  mouse X Y           the pointer to Screen pixel (X, Y)\n"
    "  mouse away          the pointer off the picture, as when a finger lifts\n"
    "  press B, release B, click B   B is left, right or middle\n"
    "  close               the window's close button\n"
    "  idle [N]            nothing comes at this wait (N waits)\n"
    "  shot FILE.png       what the applicant sees now, as an indexed PNG\n"
    "The script moves on only when the program waits for input, one input line a wait;\n"
    "quor-appgen --record FILE writes a session as such a script.\n"
    "\n"
    "The text console goes to standard output; one line \"replay: frames=F waited_ms=W "
    "left=L\"\n"
    "goes to standard error at the end. Exit status: the program's own, 3 when the script ran\n"
    "out while the program waited, 2 for arguments or a script that cannot be read, 4 when a\n"
    "shot could not be written.\n";

void Say(std::FILE* stream, std::string_view text) {
  platform::WriteToStream(stream, text.data(), text.size());
}

struct Arguments {
  headless::ReplayOptions options;
  const char* script = nullptr;
  const char* screenText = nullptr;
  bool help = false;
  bool version = false;
};

// Throws the message for a bad command line.
Arguments ParseArguments(int argc, const char* const* argv) {
  Arguments parsed;
  bool dateGiven = false;
  bool noMouseGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help" || argument == "-h") {
        parsed.help = true;
      } else if (argument == "--version") {
        parsed.version = true;
      } else if (argument == "--no-mouse") {
        if (noMouseGiven) throw std::string("--no-mouse given twice");
        noMouseGiven = true;
        parsed.options.mouseInstalled = false;
      } else if (argument == "--screen-text" || argument.substr(0, 14) == "--screen-text=") {
        if (parsed.screenText != nullptr) throw std::string("--screen-text given twice");
        if (argument == "--screen-text") {
          if (i + 1 == argc) throw std::string("--screen-text needs a FILE");
          parsed.screenText = argv[++i];
        } else {
          parsed.screenText = argv[i] + 14;
        }
        if (*parsed.screenText == '\0') throw std::string("--screen-text needs a FILE");
      } else if (argument == "--date" || argument.substr(0, 7) == "--date=") {
        if (dateGiven) throw std::string("--date given twice");
        dateGiven = true;
        std::string_view value;
        if (argument == "--date") {
          if (i + 1 == argc) throw std::string("--date needs a date YYYY-MM-DD");
          value = argv[++i];
        } else {
          value = argument.substr(7);
        }
        if (!platform::ParseDate(value, parsed.options.date)) {
          throw "--date: '" + std::string(value) +
              "' is not a date YYYY-MM-DD between 1980-01-01 and 2099-12-31";
        }
        parsed.options.dateFixed = true;
      } else {
        throw "unknown option '" + std::string(argument) + "'";
      }
    } else if (parsed.script != nullptr) {
      throw "one SCRIPT only, not also '" + std::string(argument) + "'";
    } else {
      parsed.script = argv[i];
    }
  }
  if (!parsed.help && !parsed.version && parsed.script == nullptr)
    throw std::string("no SCRIPT given");
  return parsed;
}

bool ReadWholeFile(const char* path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    error = std::strerror(errno);
    return false;
  }
  text = content.str();
  return true;
}

}  // namespace

int RunReplayTool(int argc, const char* const* argv, headless::Program program, std::FILE* out,
                  std::FILE* errors) {
  Arguments arguments;
  try {
    arguments = ParseArguments(argc, argv);
  } catch (const std::string& message) {
    Say(errors, "quor-appgen-replay: " + message + "\n");
    Say(errors, kUsage);
    return kUnreadable;
  }
  if (arguments.help) {
    Say(out, kUsage);
    Say(out, kHelp);
    std::string names = "                     ";
    for (const platform::NamedKey& key : platform::kNamedKeys) names += std::string(" ") + key.name;
    Say(out, names + "\n");
    Say(out, kScriptHelp);
    return 0;
  }
  if (arguments.version) {
    Say(out, "quor-appgen-replay " QUOR_VERSION "\n");
    return 0;
  }

  std::string script;
  std::string error;
  if (!ReadWholeFile(arguments.script, script, error)) {
    Say(errors, std::string(arguments.script) + ": cannot read: " + error + "\n");
    return kUnreadable;
  }

  arguments.options.console = out;
  arguments.options.consoleColour = true;
  std::FILE* screenText = nullptr;
  if (arguments.screenText != nullptr) {
    screenText = std::fopen(arguments.screenText, "wb");
    if (screenText == nullptr) {
      Say(errors,
          std::string(arguments.screenText) + ": cannot write: " + std::strerror(errno) + "\n");
      return kUnreadable;
    }
    arguments.options.screenSaid = [screenText](const headless::ScreenView& view) {
      const std::string words = headless::ScreenWords(view);
      platform::WriteToStream(screenText, words.data(), words.size());
    };
  }
  struct Closer {
    std::FILE* file;
    ~Closer() {
      if (file != nullptr) std::fclose(file);
    }
  } closeScreenText{screenText};
  headless::ReplayResult result;
  try {
    result =
        headless::Replay(headless::Lines(script), arguments.options, program, arguments.script);
  } catch (const headless::ScriptError& problem) {
    Say(errors, std::string(arguments.script) + ":" + std::to_string(problem.line) + ": " +
                    problem.what() + "\n");
    return kUnreadable;
  }

  for (const std::string& failure : result.failedShots) Say(errors, failure + "\n");
  Say(errors, "replay: frames=" + std::to_string(result.frames) + " waited_ms=" +
                  std::to_string(result.waitedMs) + " left=" + std::to_string(result.left) + "\n");
  const bool wentWell = result.status == 0 || result.status == headless::kCutOffStatus;
  if (!result.failedShots.empty() && wentWell) return kShotFailed;
  return result.status;
}

}  // namespace replay_tool
