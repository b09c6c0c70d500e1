/*
 * Turns a command line into one scripted run and an exit status. RunReplayTool answers help and
 * version requests first, then parses the arguments, fills closed standard descriptors and hands
 * over to Run. Run reads and checks the whole script before it opens the screen text file, so a
 * script that cannot be read leaves an existing file there as it was. Failures to write shots or
 * the screen text are collected during the replay and reported after it, ahead of the summary
 * line.
 */
#include "platform/headless/replay_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/formats/date.h"
#include "platform/pc/terminal_write.h"
#include "platform/platform.h"
#include "platform/posix/standard_descriptors.h"

namespace headless {

namespace {

constexpr std::string_view kUsage =
    "usage: quor-appgen-replay [--date YYYY-MM-DD] [--no-mouse] [--screen-text FILE] SCRIPT\n"
    "       quor-appgen-replay -h | --help | --version\n";

// Stops where the key names belong: RunReplayTool adds them from platform::kNamedKeys and then
// kScriptHelp, so a key added to that table shows up in the help by itself.
constexpr std::string_view kHelp =
    "Runs quor-appgen on a headless machine, driven by SCRIPT, in the current directory.\n"
    "\n"
    "  --date YYYY-MM-DD  the date the program reads (default: the script's date line,\n"
    "                     else today)\n"
    "  --no-mouse         run with no mouse driver installed\n"
    "  --screen-text FILE write to FILE what the program says at each screen, for those who\n"
    "                     cannot see it: its words and the keys it takes, whenever they change,\n"
    "                     and what each key of the line editor did (FILE may not be the script)\n"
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
    "out while the program waited, 2 for arguments or a script that cannot be read (or any\n"
    "other failure of the tool, such as running out of memory), 4 when a shot or the screen\n"
    "text could not be written.\n";

// Gives false when the write fails. The help and version answers turn that into a status; for
// messages to the error stream the result is dropped, as there is nowhere else to report it.
bool Say(std::FILE* stream, std::string_view text) {
  return platform::WriteToStream(stream, text.data(), text.size());
}

// The two pointers point into argv, which has to outlive the run; null means not given.
struct Arguments {
  headless::ReplayOptions options;
  const char* script = nullptr;
  const char* screenText = nullptr;
};

enum class Asked { kRun, kHelp, kVersion };

// Help and the version win over everything else on the command line, as the one thing asked
// for: the first of them that is no option's value and comes before "--".
Asked AskedFor(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") return Asked::kHelp;
    if (argument == "--version") return Asked::kVersion;
    // Steps over the option's value, so in "--screen-text -h" the -h is a file name and not a
    // request for help. The forms with "=" carry their value along and need no step.
    if (argument == "--date" || argument == "--screen-text") ++i;
  }
  return Asked::kRun;
}

// Throws the message for a bad command line.
Arguments ParseArguments(int argc, const char* const* argv) {
  Arguments parsed;
  bool dateGiven = false;
  bool noMouseGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is too short to be an option and is taken as the script's name, as is everything
    // after "--".
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--no-mouse") {
        if (noMouseGiven) throw std::string("--no-mouse given twice");
        noMouseGiven = true;
        parsed.options.mouseInstalled = false;
      } else if (argument == "--screen-text" || argument.substr(0, 14) == "--screen-text=") {
        // Once given, the pointer is never null again, so it doubles as the mark for a repeated
        // option.
        if (parsed.screenText != nullptr) throw std::string("--screen-text given twice");
        if (argument == "--screen-text") {
          // Checked before the index moves on, as argv[argc] is a null pointer and no value.
          if (i + 1 == argc) throw std::string("--screen-text needs a FILE");
          parsed.screenText = argv[++i];
        } else {
          // 14 is the length of "--screen-text=", so the pointer lands on the first character of
          // the file name, or on the closing zero when nothing follows, which the check below
          // refuses.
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
        // Makes this date win over a date line in the script, which Replay uses only when the
        // options fix none.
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
  if (parsed.script == nullptr) throw std::string("no SCRIPT given");
  return parsed;
}

// The whole script, from a file or a pipe; false with the reason otherwise. `status` tells which
// file it was.
bool ReadScript(const char* path, std::string& text, struct stat& status, std::string& error) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A directory can be opened for reading, so it is turned down here with its own reason before
  // the first read.
  int failure = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (failure == 0 && S_ISREG(status.st_mode)) {
    // Only a regular file's size says how much will come. It merely saves reallocations: the loop
    // reads to the end whatever the size was.
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  char chunk[65536];
  while (failure == 0) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got > 0) {
      // A read may bring less than a full chunk, above all from a pipe, so only a read of 0 ends
      // the loop; one interrupted by a signal is tried again.
      text.append(chunk, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  // The reason is already kept in failure, as close may change errno.
  close(fd);
  if (failure != 0) error = std::strerror(failure);
  return failure == 0;
}

// Where the screen text goes, and the first failure to write there.
struct ScreenTextFile {
  std::FILE* file = nullptr;
  int error = 0;
};

// The run the arguments ask for, once they have been read.
int Run(const Arguments& given, headless::Program program, std::FILE* out, std::FILE* errors) {
  // A copy, because the console and the screen text callback are added to the options below.
  Arguments arguments = given;
  std::string script;
  std::string error;
  struct stat scriptFile {};
  if (!ReadScript(arguments.script, script, scriptFile, error)) {
    Say(errors, std::string(arguments.script) + ": cannot read: " + error + "\n");
    return kUnreadable;
  }
  headless::Steps steps;
  try {
    steps = headless::Lines(script);
  } catch (const headless::ScriptError& problem) {
    Say(errors, std::string(arguments.script) + ":" + std::to_string(problem.line) + ": " +
                    problem.what() + "\n");
    return kUnreadable;
  }
  // The steps hold their own text by now. Swapping with an empty string gives the buffer back
  // before the run, where clear() could keep it.
  std::string().swap(script);

  arguments.options.console = out;
  arguments.options.consoleColour = true;
  ScreenTextFile screenText;
  if (arguments.screenText != nullptr) {
    // Has to come before the fopen below, which empties the file it opens. The first test catches
    // the same spelling, NamesFile another path or a link to the same file.
    if (std::string_view(arguments.screenText) == arguments.script ||
        headless::NamesFile(arguments.screenText, scriptFile)) {
      Say(errors, std::string("quor-appgen-replay: --screen-text ") + arguments.screenText +
                      " is the script, which it would write over\n");
      return kUnreadable;
    }
    screenText.file = std::fopen(arguments.screenText, "wbe");
    if (screenText.file == nullptr) {
      Say(errors,
          std::string(arguments.screenText) + ": cannot write: " + std::strerror(errno) + "\n");
      return kUnreadable;
    }
    // Holds screenText by reference, so that variable must live until Replay returns. After the
    // first failed write no more text is written, but the run goes on and the first reason is
    // kept.
    arguments.options.screenSaid = [&screenText](const headless::ScreenView& view) {
      const std::string words = headless::ScreenWords(view);
      if (screenText.error == 0 &&
          !platform::WriteToStream(screenText.file, words.data(), words.size())) {
        screenText.error = errno;
      }
    };
  }
  // Closes the file when an exception leaves the replay. On the normal path the pointer has been
  // taken out by then, so the file is not closed twice.
  struct Closer {
    ScreenTextFile& screenText;
    ~Closer() {
      if (screenText.file != nullptr) std::fclose(screenText.file);
    }
  } closeScreenText{screenText};
  const headless::ReplayResult result =
      headless::Replay(steps, arguments.options, program, arguments.script);
  if (screenText.file != nullptr) {
    std::FILE* file = std::exchange(screenText.file, nullptr);
    // Buffered text may reach the disk only at this close, so a full disk can first show here. An
    // earlier write error is kept, as it came first.
    if (std::fclose(file) != 0 && screenText.error == 0) screenText.error = errno;
  }

  for (const std::string& failure : result.failedShots) Say(errors, failure + "\n");
  if (screenText.error != 0) {
    Say(errors, std::string(arguments.screenText) +
                    ": cannot write: " + std::strerror(screenText.error) + "\n");
  }
  Say(errors, "replay: frames=" + std::to_string(result.frames) + " waited_ms=" +
                  std::to_string(result.waitedMs) + " left=" + std::to_string(result.left) + "\n");
  // Status 4 replaces only 0 and the cut-off's 3. With one failed shot, a run that ended with 3
  // returns 4, while one where the program returned 1 still returns 1.
  const bool wentWell = result.status == 0 || result.status == headless::kCutOffStatus;
  if ((!result.failedShots.empty() || screenText.error != 0) && wentWell) return kOutputFailed;
  return result.status;
}

}  // namespace

int RunReplayTool(int argc, const char* const* argv, headless::Program program, std::FILE* out,
                  std::FILE* errors) {
  try {
    switch (AskedFor(argc, argv)) {
      case Asked::kHelp: {
        std::string names = "                     ";
        // Each name brings its own leading space, so the list goes on from the indent on one line.
        for (const platform::NamedKey& key : platform::kNamedKeys) {
          names += std::string(" ") + key.name;
        }
        const bool said = Say(out, std::string(kUsage) + std::string(kHelp) + names + "\n" +
                                       std::string(kScriptHelp));
        return said ? 0 : kUnreadable;
      }
      case Asked::kVersion:
        // QUOR_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time.
        return Say(out, "quor-appgen-replay " QUOR_VERSION "\n") ? 0 : kUnreadable;
      case Asked::kRun:
        break;
    }
    Arguments arguments;
    // The parser throws plain strings, which are no std::exception; without this handler they
    // would end in the catch-all below, and the message and usage would be lost.
    try {
      arguments = ParseArguments(argc, argv);
    } catch (const std::string& message) {
      Say(errors, "quor-appgen-replay: " + message + "\n");
      Say(errors, kUsage);
      return kUnreadable;
    }
    // Before any file is opened, none of which may take a standard descriptor's number: a
    // closed standard output still fails the console's writes, as the banner is the run's own.
    if (!posix::OccupyClosedStandardDescriptors(true)) {
      Say(errors,
          "quor-appgen-replay: a standard descriptor is closed and /dev/null cannot be opened "
          "in its place\n");
      return kUnreadable;
    }
    return Run(arguments, std::move(program), out, errors);
  } catch (const std::bad_alloc&) {
    // Written from a literal, with no string built, as there may be no memory for one. This
    // handler stands before std::exception, its base class, which would otherwise take the error.
    Say(errors, "quor-appgen-replay: out of memory\n");
  } catch (const std::exception& problem) {
    Say(errors, std::string("quor-appgen-replay: ") + problem.what() + "\n");
  } catch (...) {
    Say(errors, "quor-appgen-replay: the run failed\n");
  }
  return kUnreadable;
}

}  // namespace headless
