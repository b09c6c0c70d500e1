#include "platform/headless/headless_machine.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/common/date.h"
#include "platform/common/native_files.h"
#include "platform/common/pc.h"
#include "platform/common/retrace_clock.h"
#include "platform/common/terminal_write.h"
#include "platform/headless/native_file_faults.h"

namespace headless {

namespace {

using platform::pc;

struct FileFaults {
  long writeBudget = -1;  // bytes until FileWrite fails; negative: no fault
  int writeError = 0;
  int closeError = 0;  // 0: no fault
  int createError = 0;
};

struct Machine {
  MachineOptions options;
  std::string consoleText;
  std::vector<std::string> reported;
  std::time_t startTime;
  long retraces;
  long waitedMs;
  WaitHandler handler;
  BusyHandler busyHandler;
  bool failNextAllocation;
  long consoleWrites;
  long failConsoleFrom;  // 0: no fault
  FileFaults files;      // kept across StartMachine, as the files themselves are
  long screenNoted;      // the changes of what the screen says that screenSaid has seen
};
Machine machine;

// Without StartMachine a test still gets a machine as at power-on with the default options.
const bool kStarted = (StartMachine(MachineOptions{}), true);

bool ConsoleFaulted() {
  ++machine.consoleWrites;
  return machine.failConsoleFrom > 0 && machine.consoleWrites >= machine.failConsoleFrom;
}

}  // namespace

void StartMachine(const MachineOptions& options) {
  machine.options = options;
  platform::StartPc(options.mouseInstalled, options.console, options.consoleColour);
  machine.consoleText.clear();
  machine.reported.clear();
  machine.startTime = std::time(nullptr);
  machine.retraces = 0;
  machine.waitedMs = 0;
  machine.handler = nullptr;
  machine.busyHandler = nullptr;
  machine.failNextAllocation = false;
  machine.consoleWrites = 0;
  machine.failConsoleFrom = 0;
  machine.screenNoted = 0;
}

bool TypeKey(uint8_t character) {
  return platform::PutKey(pc.keyboard, character);
}

bool TypeExtendedKey(uint8_t scanCode) {
  return platform::PutExtendedKey(pc.keyboard, scanCode);
}

void MovePointer(int x, int y) {
  platform::DriverMoveToPixel(pc.mouse, x, y);
}

void SetButton(int button, bool down) {
  platform::DriverSetButton(pc.mouse, button, down);
}

void MovePointerAway() {
  platform::DriverMoveAway(pc.mouse);
}

void Paste(std::string_view utf8) {
  platform::PasteNow(utf8);
}

void PressCloseButton() {
  platform::RequestClose();
}

void SetWaitHandler(WaitHandler handler) {
  machine.handler = std::move(handler);
}

void SetBusyHandler(BusyHandler handler) {
  machine.busyHandler = std::move(handler);
}

const uint8_t* ScreenPixels() {
  return pc.display.screen;
}

bool InGraphicsMode() {
  return pc.display.videoMode == platform::kGraphicsMode;
}

void PaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  platform::GetPaletteEntry(index, red, green, blue);
}

void CaptureFrame(Frame& frame) {
  platform::ComposeFrame(pc.display, pc.mouse, frame.pixels, frame.palette);
}

long RetraceCount() {
  return machine.retraces;
}

long WaitedMilliseconds() {
  return machine.waitedMs;
}

const std::string& ConsoleText() {
  return machine.consoleText;
}

const std::vector<std::string>& ReportedLines() {
  return machine.reported;
}

PointerView Pointer() {
  const platform::MouseDriver& m = pc.mouse;
  return {m.installed, m.visibility, static_cast<uint16_t>(m.x), static_cast<uint16_t>(m.y),
          m.buttons};
}

CloseView Closing() {
  const platform::CloseState& c = pc.close;
  return {c.meaning, c.typingText, c.unsavedAnswers, c.pending, c.said};
}

ScreenView SaidScreen() {
  const platform::CloseState& c = pc.close;
  const platform::ScreenState& s = pc.screen;
  return {c.meaning, c.typingText,          c.unsavedAnswers,
          s.keys,    std::string(s.Text()), std::string(s.TypedChars()),
          s.changes};
}

void NoteScreenSaid() {
  if (pc.screen.changes == machine.screenNoted) return;
  machine.screenNoted = pc.screen.changes;
  if (machine.options.screenSaid) machine.options.screenSaid(SaidScreen());
}

void FailNextAllocation() {
  machine.failNextAllocation = true;
}

void FailConsoleWritesFrom(long n) {
  machine.consoleWrites = 0;
  machine.failConsoleFrom = n > 0 ? n : 0;
}

void FailFileWritesAfter(long bytes, int error) {
  machine.files.writeBudget = bytes < 0 ? -1 : bytes;
  machine.files.writeError = error;
}

void FailNextFileClose(int error) {
  machine.files.closeError = error;
}

void FailNextFileCreate(int error) {
  machine.files.createError = error;
}

void ResetFileState() {
  platform::ResetNativeFiles();
  machine.files = {};
}

}  // namespace headless

namespace platform {

using headless::machine;

// Nothing comes from outside: the script's input arrives only when the program waits.
void MachineTakeEvents() {
  if (machine.busyHandler) machine.busyHandler(headless::BusyPoint::kRequest);
}

// The handler brings the next input, and a run with nothing more to come ends here, out of the
// program's call. Each wait calls it once: input it put in directly, or none at all, lets the
// wait pass with nothing taken from the queue.
bool MachineWaitForInput() {
  headless::NoteScreenSaid();
  if (!machine.handler || !machine.handler()) throw headless::RunCutOff{};
  if (!InputWaiting()) QueueUnit(pc.input, InputUnit{});
  return true;
}

namespace {

void Pause() {
  if (machine.busyHandler) machine.busyHandler(headless::BusyPoint::kPause);
  ProgramPaused();
}

}  // namespace

void MachineBusyPoll() {}

void SetGraphicsMode() {
  EnterGraphicsMode(pc.display);
}

void SetTextMode() {
  EnterTextMode(pc.display);
}

void WaitRetrace() {
  ++machine.retraces;
  Pause();
}

void* AllocateMemory(std::size_t bytes) {
  if (machine.failNextAllocation) {
    machine.failNextAllocation = false;
    return nullptr;
  }
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

Date Today() {
  if (machine.options.dateFixed) return machine.options.date;
  const long long elapsedMs =
      machine.retraces * 1000LL / platform::kRetracesPerSecond + machine.waitedMs;
  return LocalDate(machine.startTime + static_cast<std::time_t>(elapsedMs / 1000));
}

void WaitMilliseconds(uint16_t milliseconds) {
  machine.waitedMs += milliseconds;
  Pause();
}

FileHandle FileCreate(const char* name) {
  if (machine.files.createError != 0) {
    headless::SetNativeFileError(std::exchange(machine.files.createError, 0));
    return kNoFile;
  }
  return CreateNativeFile(name);
}

// A write that crosses the budget puts down the bytes up to the mark, then fails.
bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  headless::FileFaults& faults = machine.files;
  std::size_t allowed = count;
  bool fault = false;
  if (faults.writeBudget >= 0 && count > static_cast<std::size_t>(faults.writeBudget)) {
    allowed = static_cast<std::size_t>(faults.writeBudget);
    fault = true;
  }
  if (!WriteNativeFile(file, bytes, allowed)) return false;
  if (faults.writeBudget >= 0) faults.writeBudget -= static_cast<long>(allowed);
  if (fault) {
    headless::FailNativeFileWrite(file, faults.writeError);
    return false;
  }
  return true;
}

bool FileClose(FileHandle file) {
  if (machine.files.closeError != 0 && NativeFileWritable(file)) {
    headless::DiscardNativeFile(file, std::exchange(machine.files.closeError, 0));
    return false;
  }
  return CloseNativeFile(file);
}

const char* FileErrorText() {
  return NativeFileErrorText();
}

bool ConsoleWrite(const char* bytes, std::size_t count) {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleText(pc.console, bytes, count, &machine.consoleText);
}

bool ConsoleWriteLineEnd() {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleLineEnd(pc.console, &machine.consoleText);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  if (headless::ConsoleFaulted()) return false;
  return SetConsoleAttribute(pc.console, foreground, blink, &machine.consoleText);
}

// Nothing is left to report to when standard error itself fails, so the result is not used.
void ReportError(const char* line) {
  machine.reported.emplace_back(line != nullptr ? line : "");
  const std::string text = machine.reported.back() + '\n';
  WriteToStream(stderr, text.data(), text.size());
}

}  // namespace platform
