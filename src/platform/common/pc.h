// The emulated PC that every machine shares: its display adapter, keyboard buffer, mouse driver
// and text console, and the count of input requests by which a machine sees the program wait.
// The platform.h calls that only touch this state (the palette, the Screen, the mouse driver's
// functions, the video mode byte, the key test, the key read and the mouse read) are written
// once, in pc.cpp. A machine writes what waits, what presents and what reads the outside world,
// and the three hooks below, through which the shared input calls reach it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/common/console_writer.h"
#include "platform/common/display_adapter.h"
#include "platform/common/input_queue.h"
#include "platform/common/input_requests.h"
#include "platform/common/keyboard_buffer.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/session_recorder.h"

namespace platform {

// What closing the window means now, as the program last said (SayScreen).
struct CloseState {
  CloseMeaning meaning;
  bool typingText;
  bool unsavedAnswers;
  bool pending;  // a close came while the meaning was kLater; the next meaning applies it
  long said;     // how often the program has said it since the start
};

// What the program last said about its screen beyond the close: the keys it takes and its
// words, as the last saying with words left them, and the open editor's characters. Plain
// arrays, like the rest of the PC, so that the machine is there before any constructor runs.
inline constexpr std::size_t kLongestScreenText = 4095;
struct ScreenState {
  ScreenKeys keys;
  char text[kLongestScreenText + 1];
  std::size_t textLength;
  char typedChars[256];
  std::size_t typedLength;
  long changes;  // how often keys or words have changed since the start

  std::string_view Text() const { return {text, textLength}; }
  std::string_view TypedChars() const { return {typedChars, typedLength}; }
};

// Text the applicant pasted and a wait has taken, not yet typed: it goes into the keyboard
// buffer a key at a time, whenever the buffer is empty, so that none is lost to its 15 places.
// More than any field holds can never go in, however the cursor stands, so a longer paste is
// cut.
inline constexpr std::size_t kLongestPaste = 255;
struct PasteState {
  char keys[kLongestPaste];  // code page 437 bytes, as typed
  std::size_t count;
  std::size_t next;
};

struct EmulatedPc {
  DisplayAdapter display;
  KeyboardBuffer keyboard;
  MouseDriver mouse;
  InputRequests requests;
  ConsoleWriter console;
  CloseState close;
  ScreenState screen;
  PasteState paste;
  InputQueue input;
  SessionRecorder recorder;
};
extern EmulatedPc Pc;

// As at power-on: the text mode, Screen and palette zero, the keyboard buffer empty, the mouse
// driver hidden at (0, 0) (or not installed), no request counted, the console writing to the
// terminal (nullptr: nowhere but where the machine keeps it).
// Until the program says what a close means, a close is kept for when it does. A recording
// is left as it is: a window's starts before the window opens, so that a file that cannot
// take its first line stops the program before anything is shown.
void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8 = true);

// The applicant closes the window (or the tab): the keys the close stands for now go into the
// keyboard buffer, or, while the meaning is kLater, the close is kept for the next meaning.
void RequestClose();

// The key bytes that typed text puts into the keyboard buffer, as the PC's keyboard would:
// code page 437, with marked letters folded where the open line editor's row takes only their
// plain letters (see TypedCodePage437).
std::string TypedKeys(std::string_view utf8);

// ---- The devices' input -------------------------------------------------------------------

// What a window's or a page's devices give the PC goes through these, never straight into the
// keyboard buffer or the mouse driver, so that it reaches the program at its waits by the rule
// of input_queue.h and a recording can say it. Keys that no keyboard types (they have no name
// in scripts) are dropped.
void DeviceKey(BiosKeystroke key);
// The pointer onto Screen pixel (x, y).
void DevicePointer(int x, int y);
// button: 0 left, 1 right, 2 middle.
void DeviceButton(int button, bool down);
void DeviceClose();
// Pasted text goes into the open line editor as if typed, each character through the row's
// rules; line breaks and tabs become spaces. With no editor open, a paste does nothing. It
// reaches the PC at a wait, as one piece of input, and goes into the keyboard buffer from there
// a key at a time, whenever the buffer is empty, so that none is lost to its 15 places.
void PasteText(std::string_view utf8);
// The same paste at once, as a wait takes it: for a machine that brings input itself.
void PasteNow(std::string_view utf8);
// The device's pointer has left the picture (a finger lifted): the driver's pointer goes where
// no screen takes it for a hit and is not drawn until the device points again. It reaches the
// PC at a wait, after a release that came before it.
void PointerAway();
// Input is queued for the program's next wait: a machine's wait need not sleep.
bool InputWaiting();
// A machine calls this at the end of each pause of the program: a retrace wait, a wait of
// milliseconds.
void ProgramPaused();

// From now on every wait of the program is written to the sink as a script line (see
// session_recorder.h), after a first line with the date the program reads and a comment.
void StartRecording(RecordSink sink, const Date& date, std::string_view comment);
// The last line is written whole; the recording ends.
void FinishRecording();

// ---- Hooks each machine implements ----------------------------------------------------------

// Before each input request: the machine takes what its devices have for the PC now.
void MachineTakeEvents();
// The program waits for input (see input_requests.h): the machine brings input, through the
// device calls above, or lets time pass until some may have come; the PC then takes one unit
// (input_queue.h) and calls it again while none has come. It need not sleep while InputWaiting(),
// and while a mouse button is held down it returns within about 100 ms even when nothing came:
// the program sees the held button again, as the PC's polling did. False when no input can
// come any more; a key read then answers Esc, the key that leaves every screen, rather than
// waiting for ever.
bool MachineWaitForInput();
// An input request that got nothing new but is not yet a wait: the program is busy.
void MachineBusyPoll();

}  // namespace platform
