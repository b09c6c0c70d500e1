// How a session's input reaches the emulated PC: the devices' input queued by the rule of
// input_queue.h, the input requests of platform.h (the key test, the key read, the mouse read)
// counted by the rule of input_requests.h, the program's waits that take one unit of input
// each, and the recording of every wait. A machine hands its devices' input over through the
// calls below and implements the three hooks at the end, through which the input requests
// reach it.
#pragma once

#include <string_view>

#include "platform/pc/keyboard_buffer.h"
#include "platform/platform.h"
#include "platform/session/input_queue.h"
#include "platform/session/input_requests.h"
#include "platform/session/session_recorder.h"

namespace platform {

struct SessionState {
  InputRequests requests;
  InputQueue input;
  SessionRecorder recorder;
};
extern SessionState Session;

// As a run starts, beside StartPc: no request counted, nothing queued. A recording is left as
// it is: a window's starts before the window opens, so that a file that cannot take its first
// line stops the program before anything is shown; StartRecording starts one afresh, and a
// machine that runs one program after another resets the recorder itself.
void StartSession();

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
// Pasted text goes into the open line editor as if typed (PasteNow, pc.h). It reaches the PC at
// a wait, as one piece of input, and goes into the keyboard buffer from there a key at a time,
// whenever the buffer is empty, so that none is lost to its 15 places.
void PasteText(std::string_view utf8);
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
