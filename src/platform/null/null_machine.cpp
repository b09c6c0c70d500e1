#include "platform/null/null_machine.h"

#include <cerrno>
#include <cstdio>

#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/session/session.h"

namespace null {

void StartMachine() {
  // No mouse driver, the console on standard output without colours.
  platform::StartPc(false, stdout, false);
  platform::StartSession();
}

}  // namespace null

// What platform.h asks of a machine beyond what the emulated PC (pc/), the session (session/)
// and the computer it runs on (host/) already give, and the hooks of session/session.h.
namespace platform {

void SetGraphicsMode() {
  EnterGraphicsMode(Pc.display);
}

void SetTextMode() {
  EnterTextMode(Pc.display);
}

void WaitRetrace() {
  ProgramPaused();
}

void WaitMilliseconds(uint16_t) {
  ProgramPaused();
}

// No file system: a save fails, and says why.
FileHandle FileCreate(const char*) {
  return kNoFile;
}

bool FileWrite(FileHandle, const void*, std::size_t) {
  return false;
}

bool FileClose(FileHandle) {
  return false;
}

const char* FileErrorText() {
  return "this machine has no files";
}

bool ConsoleWrite(const char* bytes, std::size_t count) {
  return WriteConsoleText(Pc.console, bytes, count, nullptr);
}

bool ConsoleWriteLineEnd() {
  return WriteConsoleLineEnd(Pc.console, nullptr);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  return SetConsoleAttribute(Pc.console, foreground, blink, nullptr);
}

// Nothing comes from a device.
void MachineTakeEvents() {}

// No input can ever come: the wait hands the program Esc (session.h), and it goes on.
bool MachineWaitForInput() {
  return false;
}

// Nothing to show while the program is busy.
void MachineBusyPoll() {}

}  // namespace platform
