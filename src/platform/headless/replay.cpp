#include "platform/headless/replay.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/formats/code_page_437.h"
#include "platform/formats/date.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/shot.h"
#include "platform/pc/pc.h"
#include "platform/session/key_names.h"
#include "platform/session/session.h"

namespace headless {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

ScriptKey FromKeystroke(platform::BiosKeystroke key) {
  return {key.kind == platform::BiosKeystroke::kExtended, key.value};
}

platform::BiosKeystroke ToKeystroke(ScriptKey key) {
  return {key.extended ? platform::BiosKeystroke::kExtended : platform::BiosKeystroke::kCharacter,
          key.code};
}

// A word of the script as a message quotes it: a byte that no terminal shows (a NUL above
// all, which would end the message there) as \xNN.
std::string Quoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

ScriptKey ParseKeyName(std::string_view name, int line) {
  platform::BiosKeystroke key{};
  if (platform::ParseKeyScriptName(name, key)) return FromKeystroke(key);
  throw ScriptError(line, "unknown key name " + Quoted(name));
}

// A number of plain digits, at most `digits` of them, from min to max; false for anything else.
bool ReadNumber(std::string_view word, std::size_t digits, int min, int max, int& value) {
  value = 0;
  if (word.empty() || word.size() > digits) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min && value <= max;
}

int ParseNumber(std::string_view word, int max, const char* what, int line) {
  int value = 0;
  if (!ReadNumber(word, 6, 0, max, value)) {
    throw ScriptError(line, std::string("mouse ") + what + " must be a number 0.." +
                                std::to_string(max) + ", not " + Quoted(word));
  }
  return value;
}

int ParseButton(std::string_view command, const std::vector<std::string_view>& words, int line) {
  if (words.size() < 2) {
    throw ScriptError(line, std::string(command) + " needs a button: left, right or middle");
  }
  if (words.size() > 2) throw ScriptError(line, std::string(command) + " takes one button");
  if (words[1] == "left") return 0;
  if (words[1] == "right") return 1;
  if (words[1] == "middle") return 2;
  throw ScriptError(line, "unknown button " + Quoted(words[1]) + " (left, right or middle)");
}

constexpr int kMostIdles = 1'000'000;

// The key that the first character of a type line's text types; the character is taken off.
platform::BiosKeystroke TakeTypedKey(std::string_view& typed, int line) {
  std::size_t next = 0;
  const long code = platform::DecodeUtf8(typed, next);
  platform::BiosKeystroke key{};
  if (code < 0) throw ScriptError(line, "type: the text is not UTF-8");
  if (!platform::KeyForTypedCharacter(code, key)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "U+%04lX", static_cast<unsigned long>(code));
    throw ScriptError(line, std::string("type: no key types the character ") + hex);
  }
  typed.remove_prefix(next);
  return key;
}

// One command line of a script: its first step, and the steps that follow from the same line.
struct ScriptLine {
  Step step;               // for a type line: its first character's
  std::string_view typed;  // a type line's characters after the first
  int idles = 0;           // an idle line's waits after the first
  bool click = false;      // the press is followed by its release
  long steps = 1;          // how many steps the line makes in all
};

ScriptLine ParseLine(std::string_view text, int line) {
  const std::vector<std::string_view> words = Words(text);
  const std::string_view command = words[0];
  const std::size_t arguments = words.size() - 1;
  ScriptLine parsed;

  if (command == "type") {
    // Everything after "type " is the text, to the last space; read whole here, so that a
    // fault anywhere in it is found before anything runs, then a character a wait.
    const std::size_t start = command.size();
    if (start >= text.size() || text[start] != ' ' || start + 1 == text.size()) {
      throw ScriptError(line, "type needs the text to type");
    }
    std::string_view typed = text.substr(start + 1);
    parsed.step = {
        .kind = StepKind::Keys, .line = line, .keys = {FromKeystroke(TakeTypedKey(typed, line))}};
    parsed.typed = typed;
    for (std::string_view rest = typed; !rest.empty(); ++parsed.steps) TakeTypedKey(rest, line);
  } else if (command == "key") {
    if (arguments == 0) throw ScriptError(line, "key needs a key name");
    if (arguments > 1) throw ScriptError(line, "key takes one key name (keys takes several)");
    parsed.step = {.kind = StepKind::Keys, .line = line, .keys = {ParseKeyName(words[1], line)}};
  } else if (command == "keys") {
    if (arguments == 0) throw ScriptError(line, "keys needs at least one key name");
    parsed.step = {.kind = StepKind::Keys, .line = line};
    for (std::size_t k = 1; k < words.size(); ++k) {
      // The buffer takes no more than this at once anyway; the rest are still read.
      const ScriptKey key = ParseKeyName(words[k], line);
      if (parsed.step.keys.size() < static_cast<std::size_t>(platform::kKeyboardBufferKeys)) {
        parsed.step.keys.push_back(key);
      }
    }
  } else if (command == "paste") {
    const std::size_t start = command.size();
    if (start >= text.size() || text[start] != ' ' || start + 1 == text.size()) {
      throw ScriptError(line, "paste needs the text to paste");
    }
    const std::string_view pasted = text.substr(start + 1);
    for (std::size_t i = 0; i < pasted.size();) {
      if (platform::DecodeUtf8(pasted, i) < 0)
        throw ScriptError(line, "paste: the text is not UTF-8");
    }
    parsed.step = {.kind = StepKind::Paste, .line = line, .file = std::string(pasted)};
  } else if (command == "mouse" && arguments == 1 && words[1] == "away") {
    parsed.step = {.kind = StepKind::MouseAway, .line = line};
  } else if (command == "mouse") {
    if (arguments != 2) throw ScriptError(line, "mouse needs X and Y, or away");
    parsed.step = {.kind = StepKind::Mouse,
                   .line = line,
                   .x = ParseNumber(words[1], platform::kScreenWidth - 1, "X", line),
                   .y = ParseNumber(words[2], platform::kScreenHeight - 1, "Y", line)};
  } else if (command == "press" || command == "release" || command == "click") {
    const int button = ParseButton(command, words, line);
    parsed.step = {.kind = command == "release" ? StepKind::Release : StepKind::Press,
                   .line = line,
                   .button = button};
    parsed.click = command == "click";
    if (parsed.click) parsed.steps = 2;
  } else if (command == "close") {
    if (arguments != 0) throw ScriptError(line, "close takes nothing after it");
    parsed.step = {.kind = StepKind::Close, .line = line};
  } else if (command == "idle") {
    if (arguments > 1) throw ScriptError(line, "idle takes one count at most");
    int count = 1;
    if (arguments == 1) {
      if (!ReadNumber(words[1], 7, 1, kMostIdles, count)) {
        throw ScriptError(line, "idle takes a count 1.." + std::to_string(kMostIdles) + ", not " +
                                    Quoted(words[1]));
      }
    }
    parsed.step = {.kind = StepKind::Idle, .line = line};
    parsed.idles = count - 1;
    parsed.steps = count;
  } else if (command == "shot") {
    if (arguments == 0) throw ScriptError(line, "shot needs a FILE.png");
    if (arguments > 1) throw ScriptError(line, "shot takes one file name, without spaces");
    const std::string_view file = words[1];
    if (file.size() < 5 || file.substr(file.size() - 4) != ".png") {
      throw ScriptError(line, "shot needs a file name ending in .png, not " + Quoted(file));
    }
    parsed.step = {.kind = StepKind::Shot, .line = line, .file = std::string(file)};
  } else {
    throw ScriptError(line, "unknown command " + Quoted(command));
  }
  return parsed;
}

// The date line comes before everything else, once: it is not a step but how the machine is
// set up, as --date sets it.
void ParseDateLine(std::string_view text, int line, bool first, Steps& steps) {
  const std::vector<std::string_view> words = Words(text);
  if (!first) throw ScriptError(line, "date must come before every other line but comments");
  if (words.size() != 2) throw ScriptError(line, "date needs one date YYYY-MM-DD");
  if (!platform::ParseDate(words[1], steps.date)) {
    throw ScriptError(line, "date: " + Quoted(words[1]) +
                                " is not a date YYYY-MM-DD between 1980-01-01 and 2099-12-31");
  }
  steps.dateGiven = true;
}

// The next line of the script that holds a command, without its line end and leading blanks;
// false at the end. `line` counts every line read.
bool NextCommandLine(std::string_view script, std::size_t& offset, int& line,
                     std::string_view& text) {
  while (offset < script.size()) {
    std::size_t end = script.find('\n', offset);
    if (end == std::string_view::npos) end = script.size();
    text = script.substr(offset, end - offset);
    offset = end + 1;
    ++line;
    // A script saved with CR LF line ends reads the same.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    text.remove_prefix(first);
    if (!text.empty() && text[0] != '#') return true;
  }
  return false;
}

bool IsDateLine(std::string_view text) {
  return Words(text)[0] == "date";
}

// Reads the whole script before anything runs, so that a fault in it is found first, and
// counts its steps; the steps themselves are made from the text as the run reaches them.
void ParseScript(std::string_view script, Steps& steps) {
  bool firstCommand = steps.list.empty() && !steps.dateGiven;
  int line = 0;
  std::size_t offset = 0;
  long count = 0;
  std::string_view text;
  while (NextCommandLine(script, offset, line, text)) {
    if (IsDateLine(text)) {
      ParseDateLine(text, line, firstCommand, steps);
    } else {
      count += ParseLine(text, line).steps;
    }
    firstCommand = false;
  }
  if (count > 0) {
    steps.list.push_back({.kind = StepKind::Lines, .script = std::string(script), .steps = count});
  }
}

// Where a run is in the text of a Lines step: the line being made into steps and the next.
struct LinesCursor {
  std::string_view script;
  std::size_t offset = 0;
  int line = 0;
  std::string_view typed;
  int idles = 0;
  bool release = false;
  int button = 0;
};

// The next step the lines make, into `step`; false at their end.
bool NextLinesStep(LinesCursor& cursor, Step& step) {
  if (!cursor.typed.empty()) {
    step = {.kind = StepKind::Keys,
            .line = cursor.line,
            .keys = {FromKeystroke(TakeTypedKey(cursor.typed, cursor.line))}};
    return true;
  }
  if (cursor.idles > 0) {
    --cursor.idles;
    step = {.kind = StepKind::Idle, .line = cursor.line};
    return true;
  }
  if (cursor.release) {
    cursor.release = false;
    step = {.kind = StepKind::Release, .line = cursor.line, .button = cursor.button};
    return true;
  }
  std::string_view text;
  while (NextCommandLine(cursor.script, cursor.offset, cursor.line, text)) {
    if (IsDateLine(text)) continue;
    ScriptLine parsed = ParseLine(text, cursor.line);
    cursor.typed = parsed.typed;
    cursor.idles = parsed.idles;
    cursor.release = parsed.click;
    cursor.button = parsed.step.button;
    step = std::move(parsed.step);
    return true;
  }
  return false;
}

// The steps in the order they take effect, one at a time.
struct StepSource {
  const std::vector<Step>& steps;
  std::size_t next = 0;
  bool inLines = false;
  LinesCursor cursor{};
  Step made{};

  // The next step, or nullptr at the end.
  const Step* Next() {
    for (;;) {
      if (inLines) {
        if (NextLinesStep(cursor, made)) return &made;
        inLines = false;
      }
      if (next == steps.size()) return nullptr;
      const Step& step = steps[next++];
      if (step.kind != StepKind::Lines) return &step;
      cursor = LinesCursor{};
      cursor.script = step.script;
      inLines = true;
    }
  }
};

long CountSteps(const std::vector<Step>& steps) {
  long count = 0;
  for (const Step& step : steps) count += step.kind == StepKind::Lines ? step.steps : 1;
  return count;
}

struct ReplayRun {
  StepSource source;
  long total = 0;  // steps in all
  long used = 0;
  std::string scriptName;
  // The script's own file, which no shot may write over, by whatever name the shot gives it.
  bool scriptIsFile = false;
  struct stat scriptFile {};
  std::vector<std::string> failedShots{};
  int waitsAfterEnd = 0;
};

void TakeShot(ReplayRun& run, const Step& step) {
  static Frame frame;
  std::string error;
  if (run.scriptIsFile && NamesFile(step.file.c_str(), run.scriptFile)) {
    run.failedShots.push_back(run.scriptName + ":" + std::to_string(step.line) + ": shot " +
                              step.file + " is the script, which it would write over");
    return;
  }
  CaptureFrame(frame);
  if (!WriteShot(step.file, frame, error)) {
    run.failedShots.push_back(run.scriptName + ":" + std::to_string(step.line) +
                              ": cannot write shot " + step.file + ": " + error);
  }
}

// The wait handler: the steps up to and including the next input step take effect, each input
// step as the one unit of input that the wait takes (platform/session/input_queue.h), as a
// window's or a page's devices hand theirs over.
bool Advance(ReplayRun& run) {
  using Unit = platform::InputUnit;
  if (run.used == run.total) {
    ++run.waitsAfterEnd;
    return false;
  }
  while (run.used < run.total) {
    const Step* next = run.source.Next();
    if (next == nullptr) break;
    const Step& step = *next;
    ++run.used;
    switch (step.kind) {
      case StepKind::Keys: {
        Unit unit{.kind = Unit::Kind::kKeys};
        for (const ScriptKey& key : step.keys) {
          // The buffer takes no more than this at once anyway.
          if (unit.keyCount < platform::kKeyboardBufferKeys) {
            unit.keys[unit.keyCount++] = ToKeystroke(key);
          }
        }
        QueueUnit(platform::Session.input, unit);
        return true;
      }
      case StepKind::Paste:
        QueuePaste(platform::Session.input, step.file);
        return true;
      case StepKind::Mouse:
        QueueUnit(platform::Session.input, {.kind = Unit::Kind::kMove,
                                            .x = static_cast<int16_t>(step.x),
                                            .y = static_cast<int16_t>(step.y)});
        return true;
      case StepKind::MouseAway:
        QueueUnit(platform::Session.input, {.kind = Unit::Kind::kAway});
        return true;
      case StepKind::Press:
      case StepKind::Release:
        QueueUnit(platform::Session.input, {.kind = Unit::Kind::kButton,
                                            .button = static_cast<uint8_t>(step.button),
                                            .down = step.kind == StepKind::Press});
        return true;
      case StepKind::Close:
        QueueUnit(platform::Session.input, {.kind = Unit::Kind::kClose});
        return true;
      case StepKind::Idle:
        QueueUnit(platform::Session.input, {.kind = Unit::Kind::kNothing});
        return true;
      case StepKind::Shot:
        TakeShot(run, step);
        break;
      case StepKind::Call:
        step.call();
        break;
      case StepKind::Lines:
        break;  // the source reads them into the steps above
    }
  }
  return true;
}

}  // namespace

std::string ScreenWords(const ScreenView& view) {
  static constexpr const char* kMeanings[] = {"later", "esc", "enter-then-esc", "nothing"};
  std::string words = "[";
  words += kMeanings[static_cast<int>(view.close)];
  if (view.typingText) words += ", typing";
  if (view.unsavedAnswers) words += ", unsaved";
  words += "]";
  const std::string keys = platform::ScreenKeyNames(view.keys);
  if (!keys.empty()) words.append(" ").append(keys);
  words += '\n';
  platform::AppendConsoleText(words, view.text.data(), view.text.size());
  if (!view.remark.empty()) {
    words += "\nsaid: ";
    platform::AppendConsoleText(words, view.remark.data(), view.remark.size());
  }
  return words.append("\n\n");
}

Steps& Steps::Lines(std::string_view script) {
  ParseScript(script, *this);
  return *this;
}

Steps& Steps::Add(Step step) {
  list.push_back(std::move(step));
  return *this;
}

Steps& Steps::Check(std::function<void()> check) {
  return Add({.kind = StepKind::Call, .call = std::move(check)});
}

Steps& Steps::Do(std::function<void()> action) {
  return Add({.kind = StepKind::Call, .call = std::move(action)});
}

Steps Lines(std::string_view script) {
  Steps steps;
  steps.Lines(script);
  return steps;
}

void ForEachStep(const Steps& steps, const std::function<void(const Step&)>& visit) {
  StepSource source{steps.list};
  while (const Step* step = source.Next()) visit(*step);
}

Step KeyStep(uint8_t character) {
  return {.kind = StepKind::Keys, .keys = {{false, character}}};
}

Step ExtendedKeyStep(uint8_t scanCode) {
  return {.kind = StepKind::Keys, .keys = {{true, scanCode}}};
}

Step KeysStep(std::vector<ScriptKey> keys) {
  return {.kind = StepKind::Keys, .keys = std::move(keys)};
}

Step MouseStep(int x, int y) {
  return {.kind = StepKind::Mouse, .x = x, .y = y};
}

Step ButtonStep(int button, bool down) {
  return {.kind = down ? StepKind::Press : StepKind::Release, .button = button};
}

bool NamesFile(const char* path, const struct stat& file) {
  struct stat there {};
  return stat(path, &there) == 0 && there.st_dev == file.st_dev && there.st_ino == file.st_ino;
}

ReplayResult RunSteps(const Steps& steps, const Program& program, std::string_view scriptName) {
  ReplayRun run{.source = {steps.list},
                .total = CountSteps(steps.list),
                .scriptName = std::string(scriptName)};
  run.scriptIsFile =
      stat(run.scriptName.c_str(), &run.scriptFile) == 0 && S_ISREG(run.scriptFile.st_mode);
  SetWaitHandler([&run] { return Advance(run); });
  // The handler refers to this frame; it must not outlive it, also when the program throws.
  struct HandlerGuard {
    ~HandlerGuard() { SetWaitHandler(nullptr); }
  } guard;

  int status = 0;
  bool cutOff = false;
  try {
    status = program();
  } catch (const RunCutOff&) {
    status = kCutOffStatus;
    cutOff = true;
  }
  NoteScreenSaid();
  return {status,
          RetraceCount(),
          WaitedMilliseconds(),
          run.total - run.used,
          std::move(run.failedShots),
          cutOff,
          run.waitsAfterEnd};
}

ReplayResult Replay(const Steps& steps, const ReplayOptions& options, const Program& program,
                    std::string_view scriptName) {
  ReplayOptions startWith = options;
  if (steps.dateGiven && !options.dateFixed) {
    startWith.dateFixed = true;
    startWith.date = steps.date;
  }
  StartMachine(startWith);
  return RunSteps(steps, program, scriptName);
}

}  // namespace headless
