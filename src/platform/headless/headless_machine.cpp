#include "platform/headless/headless_machine.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/formats/date.h"
#include "platform/headless/native_file_faults.h"
#include "platform/pc/pc.h"
#include "platform/pc/retrace_clock.h"
#include "platform/pc/terminal_write.h"
#include "platform/posix/native_files.h"
#include "platform/session/session.h"

namespace headless {

namespace {

using platform::Pc;

struct FileFaults {
  long writeBudget = -1;  // bytes until FileWrite fails; negative: no fault
  int writeError = 0;
  int closeError = 0;  // 0: no fault
  int createError = 0;
};

struct HeadlessMachine {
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
HeadlessMachine Machine;

// Without StartMachine a test still gets a machine as at power-on with the default options.
const bool kStarted = (StartMachine(MachineOptions{}), true);

bool ConsoleFaulted() {
  ++Machine.consoleWrites;
  return Machine.failConsoleFrom > 0 && Machine.consoleWrites >= Machine.failConsoleFrom;
}

}  // namespace

void StartMachine(const MachineOptions& options) {
  Machine.options = options;
  platform::StartPc(options.mouseInstalled, options.console, options.consoleColour);
  platform::StartSession();
  platform::ResetRecorder(platform::Session.recorder);
  Machine.consoleText.clear();
  Machine.reported.clear();
  Machine.startTime = std::time(nullptr);
  Machine.retraces = 0;
  Machine.waitedMs = 0;
  Machine.handler = nullptr;
  Machine.busyHandler = nullptr;
  Machine.failNextAllocation = false;
  Machine.consoleWrites = 0;
  Machine.failConsoleFrom = 0;
  Machine.screenNoted = 0;
}

bool TypeKey(uint8_t character) {
  return platform::PutKey(Pc.keyboard, character);
}

bool TypeExtendedKey(uint8_t scanCode) {
  return platform::PutExtendedKey(Pc.keyboard, scanCode);
}

void MovePointer(int x, int y) {
  platform::DriverMoveToPixel(Pc.mouse, x, y);
}

void SetButton(int button, bool down) {
  platform::DriverSetButton(Pc.mouse, button, down);
}

void Paste(std::string_view utf8) {
  platform::PasteNow(utf8);
}

void PressCloseButton() {
  platform::RequestClose();
}

void SetWaitHandler(WaitHandler handler) {
  Machine.handler = std::move(handler);
}

void SetBusyHandler(BusyHandler handler) {
  Machine.busyHandler = std::move(handler);
}

const uint8_t* ScreenPixels() {
  return Pc.display.screen;
}

bool InGraphicsMode() {
  return Pc.display.videoMode == platform::kGraphicsMode;
}

void PaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  platform::GetPaletteEntry(index, red, green, blue);
}

void CaptureFrame(Frame& frame) {
  platform::ComposeFrame(Pc.display, Pc.mouse, frame.pixels, frame.palette);
}

long RetraceCount() {
  return Machine.retraces;
}

long WaitedMilliseconds() {
  return Machine.waitedMs;
}

const std::string& ConsoleText() {
  return Machine.consoleText;
}

const std::vector<std::string>& ReportedLines() {
  return Machine.reported;
}

PointerView Pointer() {
  const platform::MouseDriver& m = Pc.mouse;
  return {m.installed, m.visibility, static_cast<uint16_t>(m.x), static_cast<uint16_t>(m.y),
          m.buttons};
}

CloseView Closing() {
  const platform::CloseState& c = Pc.close;
  return {c.meaning, c.typingText, c.unsavedAnswers, c.pending, c.said};
}

ScreenView SaidScreen() {
  const platform::CloseState& c = Pc.close;
  const platform::ScreenState& s = Pc.screen;
  return {c.meaning,
          c.typingText,
          c.unsavedAnswers,
          s.keys,
          std::string(s.Text()),
          std::string(s.TypedChars()),
          std::string(s.Remark()),
          s.changes};
}

void NoteScreenSaid() {
  if (Pc.screen.changes == Machine.screenNoted) return;
  Machine.screenNoted = Pc.screen.changes;
  if (Machine.options.screenSaid) Machine.options.screenSaid(SaidScreen());
}

void FailNextAllocation() {
  Machine.failNextAllocation = true;
}

void FailConsoleWritesFrom(long n) {
  Machine.consoleWrites = 0;
  Machine.failConsoleFrom = n > 0 ? n : 0;
}

void FailFileWritesAfter(long bytes, int error) {
  Machine.files.writeBudget = bytes < 0 ? -1 : bytes;
  Machine.files.writeError = error;
}

void FailNextFileClose(int error) {
  Machine.files.closeError = error;
}

void FailNextFileCreate(int error) {
  Machine.files.createError = error;
}

void ResetFileState() {
  platform::ResetNativeFiles();
  Machine.files = {};
}

}  // namespace headless

namespace platform {

using headless::Machine;

// Nothing comes from outside: the script's input arrives only when the program waits.
void MachineTakeEvents() {
  if (Machine.busyHandler) Machine.busyHandler(headless::BusyPoint::kRequest);
}

// The handler brings the next input, and a run with nothing more to come ends here, out of the
// program's call. Each wait calls it once: input it put in directly, or none at all, lets the
// wait pass with nothing taken from the queue.
bool MachineWaitForInput() {
  headless::NoteScreenSaid();
  if (!Machine.handler || !Machine.handler()) throw headless::RunCutOff{};
  if (!InputWaiting()) QueueUnit(Session.input, InputUnit{});
  return true;
}

namespace {

void Pause() {
  if (Machine.busyHandler) Machine.busyHandler(headless::BusyPoint::kPause);
  ProgramPaused();
}

}  // namespace

void MachineBusyPoll() {}

void SetGraphicsMode() {
  EnterGraphicsMode(Pc.display);
}

void SetTextMode() {
  EnterTextMode(Pc.display);
}

void WaitRetrace() {
  ++Machine.retraces;
  Pause();
}

void* AllocateMemory(std::size_t bytes) {
  if (Machine.failNextAllocation) {
    Machine.failNextAllocation = false;
    return nullptr;
  }
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

Date Today() {
  if (Machine.options.dateFixed) return Machine.options.date;
  const long long elapsedMs =
      Machine.retraces * 1000LL / platform::kRetracesPerSecond + Machine.waitedMs;
  return LocalDate(Machine.startTime + static_cast<std::time_t>(elapsedMs / 1000));
}

// A pause is long enough for the page to say what changed before it, as it does at a wait.
void WaitMilliseconds(uint16_t milliseconds) {
  headless::NoteScreenSaid();
  Machine.waitedMs += milliseconds;
  Pause();
}

FileHandle FileCreate(const char* name) {
  if (Machine.files.createError != 0) {
    headless::SetNativeFileError(std::exchange(Machine.files.createError, 0));
    return kNoFile;
  }
  return CreateNativeFile(name);
}

// A write that crosses the budget puts down the bytes up to the mark, then fails.
bool FileWrite(FileHandle file, const void* bytes, std::size_t count) {
  headless::FileFaults& faults = Machine.files;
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
  if (Machine.files.closeError != 0 && NativeFileWritable(file)) {
    headless::DiscardNativeFile(file, std::exchange(Machine.files.closeError, 0));
    return false;
  }
  return CloseNativeFile(file);
}

const char* FileErrorText() {
  return NativeFileErrorText();
}

bool ConsoleWrite(const char* bytes, std::size_t count) {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleText(Pc.console, bytes, count, &Machine.consoleText);
}

bool ConsoleWriteLineEnd() {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleLineEnd(Pc.console, &Machine.consoleText);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  if (headless::ConsoleFaulted()) return false;
  return SetConsoleAttribute(Pc.console, foreground, blink, &Machine.consoleText);
}

// Nothing is left to report to when standard error itself fails, so the result is not used.
void ReportError(const char* line) {
  Machine.reported.emplace_back(line != nullptr ? line : "");
  const std::string text = Machine.reported.back() + '\n';
  WriteToStream(stderr, text.data(), text.size());
}

}  // namespace platform
