#include "platform/headless/headless_machine.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/common/console_writer.h"
#include "platform/common/date.h"
#include "platform/common/display_adapter.h"
#include "platform/common/input_requests.h"
#include "platform/common/keyboard_buffer.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/terminal_write.h"

namespace headless {

namespace {

struct Machine {
  MachineOptions options;
  platform::DisplayAdapter display;
  platform::KeyboardBuffer keyboard;
  platform::MouseDriver mouse;
  platform::ConsoleWriter console;
  std::string consoleText;
  std::vector<std::string> reported;
  std::time_t startTime;
  long retraces;
  long waitedMs;
  WaitHandler handler;
  platform::InputRequests requests;
  bool failNextAllocation;
  long consoleWrites;
  long failConsoleFrom;  // 0: no fault
};
Machine machine;

// Without StartMachine a test still gets a machine as at power-on with the default options.
const bool kStarted = (StartMachine(MachineOptions{}), true);

// The program waits for input: the handler brings the next input, and a run with nothing more
// to come ends here, out of the program's call.
void Wait() {
  if (!machine.handler || !machine.handler()) throw RunCutOff{};
}

bool ConsoleFaulted() {
  ++machine.consoleWrites;
  return machine.failConsoleFrom > 0 && machine.consoleWrites >= machine.failConsoleFrom;
}

}  // namespace

void StartMachine(const MachineOptions& options) {
  machine.options = options;
  platform::StartDisplayAdapter(machine.display);
  platform::ResetKeyboardBuffer(machine.keyboard);
  platform::StartMouseDriver(machine.mouse, options.mouseInstalled);
  platform::StartConsoleWriter(machine.console, options.console, options.consoleColour);
  machine.consoleText.clear();
  machine.reported.clear();
  machine.startTime = std::time(nullptr);
  machine.retraces = 0;
  machine.waitedMs = 0;
  machine.handler = nullptr;
  platform::ResetInputRequests(machine.requests);
  machine.failNextAllocation = false;
  machine.consoleWrites = 0;
  machine.failConsoleFrom = 0;
}

bool TypeKey(uint8_t character) {
  return platform::PutKey(machine.keyboard, character);
}

bool TypeExtendedKey(uint8_t scanCode) {
  return platform::PutExtendedKey(machine.keyboard, scanCode);
}

void MovePointer(int x, int y) {
  platform::DriverMoveToPixel(machine.mouse, x, y);
}

void SetButton(int button, bool down) {
  platform::DriverSetButton(machine.mouse, button, down);
}

void SetWaitHandler(WaitHandler handler) {
  machine.handler = std::move(handler);
}

const uint8_t* ScreenPixels() {
  return machine.display.screen;
}

bool InGraphicsMode() {
  return machine.display.videoMode == platform::kGraphicsMode;
}

void PaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = machine.display.palette[index][0];
  green = machine.display.palette[index][1];
  blue = machine.display.palette[index][2];
}

void CaptureFrame(Frame& frame) {
  platform::ComposeFrame(machine.display, machine.mouse, frame.pixels, frame.palette);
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
  const platform::MouseDriver& m = machine.mouse;
  return {m.installed, m.visibility, static_cast<uint16_t>(m.x), static_cast<uint16_t>(m.y),
          m.buttons};
}

void FailNextAllocation() {
  machine.failNextAllocation = true;
}

void FailConsoleWritesFrom(long n) {
  machine.consoleWrites = 0;
  machine.failConsoleFrom = n > 0 ? n : 0;
}

}  // namespace headless

namespace platform {

using headless::machine;

void SetGraphicsMode() {
  EnterGraphicsMode(machine.display);
}

void SetTextMode() {
  EnterTextMode(machine.display);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  headless::PaletteEntry(index, red, green, blue);
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(machine.display, index, red, green, blue);
}

void WaitRetrace() {
  ++machine.retraces;
}

uint8_t* Screen() {
  return machine.display.screen;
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

bool KeyPressed() {
  if (RequestIsWait(machine.requests, KeyByteWaiting(machine.keyboard))) headless::Wait();
  return KeyByteWaiting(machine.keyboard);
}

uint8_t ReadKey() {
  while (!KeyByteWaiting(machine.keyboard)) headless::Wait();
  RequestIsWait(machine.requests, true);
  return TakeKeyByte(machine.keyboard);
}

uint16_t MouseDriverReset() {
  return DriverReset(machine.mouse);
}

void MouseDriverShow() {
  DriverShow(machine.mouse);
}

void MouseDriverHide() {
  DriverHide(machine.mouse);
}

void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  if (RequestIsWait(machine.requests, MouseReadBringsNew(machine.requests, machine.mouse))) {
    headless::Wait();
  }
  RecordMouseRead(machine.requests, machine.mouse);
  DriverGetState(machine.mouse, buttons, x, y);
}

void MouseDriverSetPosition(int16_t x, int16_t y) {
  DriverSetPosition(machine.mouse, x, y);
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
  DriverSetXRange(machine.mouse, min, max);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
  DriverSetYRange(machine.mouse, min, max);
}

void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  DriverSetGraphicsCursor(machine.mouse, hotX, hotY, masks);
}

uint8_t BiosVideoMode() {
  return machine.display.videoMode;
}

Date Today() {
  if (machine.options.dateFixed) return machine.options.date;
  const long long elapsedMs = machine.retraces * 1000LL / 70 + machine.waitedMs;
  return LocalDate(machine.startTime + static_cast<std::time_t>(elapsedMs / 1000));
}

void WaitMilliseconds(uint16_t milliseconds) {
  machine.waitedMs += milliseconds;
}

bool ConsoleWrite(const char* bytes, std::size_t count) {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleText(machine.console, bytes, count, &machine.consoleText);
}

bool ConsoleWriteLineEnd() {
  if (headless::ConsoleFaulted()) return false;
  return WriteConsoleLineEnd(machine.console, &machine.consoleText);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  if (headless::ConsoleFaulted()) return false;
  return SetConsoleAttribute(machine.console, foreground, blink, &machine.consoleText);
}

// Nothing is left to report to when standard error itself fails, so the result is not used.
void ReportError(const char* line) {
  machine.reported.emplace_back(line != nullptr ? line : "");
  const std::string text = machine.reported.back() + '\n';
  WriteToStream(stderr, text.data(), text.size());
}

}  // namespace platform
