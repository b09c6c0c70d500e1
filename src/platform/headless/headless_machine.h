// The headless machine: Screen and palette in memory, a virtual clock, a BIOS keyboard buffer
// and the shared mouse driver emulation, all driven from a script or a test instead of from
// devices. A retrace wait advances the clock by 1/70 s and a millisecond wait by its length;
// nothing sleeps.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace headless {

struct ScreenView;

struct MachineOptions {
  bool mouseInstalled = true;
  // The date the program reads; when not fixed it comes from the virtual clock, which starts
  // at the real time the machine was started.
  bool dateFixed = false;
  platform::Date date{};
  // Where the text console goes as a terminal would receive it (UTF-8, ANSI SGR colours).
  // It is always kept in memory as well (ConsoleText).
  std::FILE* console = nullptr;
  bool consoleColour = true;
  // Called with what the program says about its screen whenever its keys or words have
  // changed, at the program's waits for input and when the run ends.
  std::function<void(const ScreenView&)> screenSaid{};
};

// A fresh machine, as at power-on: text mode, Screen and palette zero, empty keyboard buffer,
// pointer at driver (0, 0) with no button down, clock at 0, no wait or busy handler, nothing
// reported or
// recorded, no allocation or console faults. The files are the real ones and keep their faults
// (ResetFileState).
void StartMachine(const MachineOptions& options);

// ---- Input ----------------------------------------------------------------------------------

// A key into the keyboard buffer, as typed; false when the buffer (15 keys) is full and the key
// is dropped. An extended key is one key in the buffer and reads as 0, then its scan code.
bool TypeKey(uint8_t character);
bool TypeExtendedKey(uint8_t scanCode);
// Moves the pointer to Screen pixel (x, y): driver position (2x, y), clamped to the driver's
// ranges. No effect without a driver.
void MovePointer(int x, int y);
// button: 0 left, 1 right, 2 middle.
void SetButton(int button, bool down);
// Text pasted into the open line editor at once (platform::PasteNow).
void Paste(std::string_view utf8);
// The window's close button: the keys that the program's close meaning stands for go into the
// keyboard buffer, or the close is kept while the meaning is kLater.
void PressCloseButton();

// Called when the program waits for input: it reads a key while none is waiting, or makes its
// second input request in a row that gets nothing new (a key test finding no key, a mouse read
// returning the same state as the read before it). The input requests are the key test, the
// key read and the mouse state read; the other driver calls and the clock are not. The first
// mouse read after the start brings something new; without a driver no mouse read ever does.
// The handler supplies input and returns true, or returns false when nothing more will come;
// the machine then throws RunCutOff out of the program's call. After the handler the request
// is answered with the new state, and the count of requests with nothing new starts again; a
// key read goes on calling the handler until a key is there. With no handler set, a wait cuts
// the run off, so a test whose program outlives its input ends instead of spinning.
using WaitHandler = std::function<bool()>;
void SetWaitHandler(WaitHandler handler);
struct RunCutOff {};

// For tests of how a window's or a page's devices hand their input to the PC
// (platform/session/input_queue.h): called at each point where such a machine takes its
// devices' events while the program is busy, at each input request before it is counted and
// in each pause (a retrace wait, a wait of milliseconds). The handler hands input over with the
// platform::Device calls; a wait handler that does the same gives the input that comes while
// the program waits.
enum class BusyPoint { kRequest, kPause };
using BusyHandler = std::function<void(BusyPoint)>;
void SetBusyHandler(BusyHandler handler);

// ---- Observation ----------------------------------------------------------------------------

const uint8_t* ScreenPixels();
bool InGraphicsMode();
// 6-bit components as the program wrote them.
void PaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// What the applicant sees: the Screen with the pointer composited where it is shown, and the
// palette widened to 8 bits as (c << 2) | (c >> 4).
struct Frame {
  uint8_t pixels[platform::kScreenBytes];
  uint8_t palette[256][3];
};
void CaptureFrame(Frame& frame);

long RetraceCount();
long WaitedMilliseconds();
// Everything written to the text console so far, exactly as sent to MachineOptions::console.
const std::string& ConsoleText();
// Every line the program reported with platform::ReportError since the machine was started,
// without its line end. Each also goes to standard error as it is reported.
const std::vector<std::string>& ReportedLines();

struct PointerView {
  bool installed;
  int visibility;  // the driver's counter; drawn while 0
  uint16_t x, y;   // driver coordinates
  uint16_t buttons;
};
PointerView Pointer();

// What the program last said a close means, and whether a close is being kept for later.
struct CloseView {
  platform::CloseMeaning meaning;  // kLater until the program says
  bool typingText;
  bool unsavedAnswers;
  bool pending;
  long said;  // how often the program has said it since the start
};
CloseView Closing();

// What the program last said about its screen (platform::SayScreen): the keys it takes and
// its words, as the last saying with words left them, and the open editor's characters.
struct ScreenView {
  platform::CloseMeaning close;
  bool typingText;
  bool unsavedAnswers;
  platform::ScreenKeys keys;
  std::string text;  // code page 437, lines separated by '\n'
  std::string typedChars;
  std::string remark;  // what the last key did, said with this change; code page 437
  long changes;        // how often keys or words changed since the start
};
ScreenView SaidScreen();
// Calls MachineOptions::screenSaid if the keys, words or remark changed since it was last
// called; the machine does at each wait for input and before each pause of milliseconds, where
// a page says them too.
void NoteScreenSaid();

// ---- Faults ---------------------------------------------------------------------------------

// The next AllocateMemory returns nullptr.
void FailNextAllocation();
// The console write number n (from 1, counted from now) and every later one fail; each call of
// ConsoleWrite, ConsoleWriteLineEnd and ConsoleSetColour is one write. n < 1 takes the fault
// away.
void FailConsoleWritesFrom(long n);

// Files that fail the way a full disk or a failing device makes them fail, also where
// permissions would not stop the test's user. Each failing call sets the error that
// FileErrorText then describes.
//
// FileWrite fails once this many more bytes have been written, counted over all files from
// now on: the write that crosses the mark puts down the bytes up to it and then fails, and so
// does every write after it. A negative count takes the fault away.
void FailFileWritesAfter(long bytes, int error = ENOSPC);
// The next FileClose fails at its flush to the device and discards the file.
void FailNextFileClose(int error = EIO);
// The next FileCreate fails before it touches the directory.
void FailNextFileCreate(int error = EACCES);
// No file faults, no error text; a file a test left open is closed and its temporary removed.
void ResetFileState();

}  // namespace headless
