// The devices' input on its way to the PC, handed over so that a script can say it and a replay
// brings it back exactly: the replay tool's script moves on one input line at each of the
// program's waits, so a machine hands its input over in the same units at the same points.
//
// The rule:
//  - Keys, pastes, pointer moves, button changes, a finger lifting off the picture and the
//    close button queue up in the order they come; each is one unit. At each wait the PC takes
//    the first unit; with none queued, the machine sleeps until one comes. A wait therefore
//    brings exactly one unit, as a replay's wait brings exactly one line. Moves that follow one
//    another merge into the last, and a move to where the pointer is is none. A paste, once a
//    wait has taken it, goes into the keyboard buffer a key at a time whenever it is empty, the
//    same in the session and in the replay.
//  - Only a held button lets a wait end with nothing: the PC's program, polling, saw the button
//    still down on every pass, and a wait that brought nothing is a line of its own. The wait
//    right after a press passes so at once, before anything queued after it: the PC's program
//    looked again at once and saw the button down. A pause of the program before that wait
//    makes it none: after the pause the program sees the button as it is then.
//  - Keys that come while the program is busy (between two waits) go into the keyboard buffer
//    at once, as the PC's keyboard put them, when they can join the keys of the wait before:
//    that wait brought keys, the program has not found the buffer empty since, and no keys or
//    close are queued before them. The script then has them typed ahead at that wait, which
//    the program cannot tell from what happened; beyond the 15 keys the buffer holds counting
//    that wait's own, they are dropped, as the PC dropped keys typed ahead. Otherwise they
//    queue as one unit of keys typed ahead. Of what came in one busy time, a wait in a key test
//    takes the keys first and a wait in a mouse read the pointer's changes: the busy program
//    read neither, and on the PC both were there when it looked (a page and the save prompt
//    empty the keyboard first; a page's wait reads the mouse and must see a release). What was
//    queued before that busy time stays first.
//  - A button's press and release that both came or waited while the program paused (a fade,
//    the pause after an edit) cancel each other: the program, pausing, could not have seen
//    them, as the PC's program, which reads only the driver's state, did not.
//
// What it guarantees: at every input request the replay's PC holds what the session's held,
// except for keys that joined a line, which the replay put in at that line's wait and which no
// request since could have seen differently. The program therefore makes the same requests and
// gets the same answers, so it shows the same screen at every wait, writes the same bytes and
// ends the same way. What it does not say: how long anything took, and what the world did (the
// files already in the directory, a disk that filled up). What a machine never hands over
// (input that came after the last wait it took, as when the program is killed) is in no line.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"

namespace platform {

// One input as the program takes it at a wait, and as one script line says it.
struct InputUnit {
  // kPaste: the queue's paste text; kAway: the device's pointer off the picture.
  enum class Kind : uint8_t { kKeys, kMove, kButton, kClose, kNothing, kPaste, kAway };
  Kind kind = Kind::kNothing;
  uint8_t keyCount = 0;  // kKeys: one, or several typed ahead at once
  BiosKeystroke keys[kKeyboardBufferKeys] = {};
  int16_t x = 0, y = 0;  // kMove: a Screen pixel
  uint8_t button = 0;    // kButton: 0 left, 1 right, 2 middle
  bool down = false;
  bool busy = false;         // came while the program was busy
  bool pausedSince = false;  // the program has paused since it came
  bool fromDevice = false;   // a device's, not a script line's
  uint32_t came = 0;         // the wait it came in, or after which it came while busy
};

// Far more than can come between two waits: the program takes a unit at each wait, and waits
// again within moments. Input that finds the queue full is dropped.
inline constexpr int kQueuedUnits = 64;
// Text pasted and not yet taken, UTF-8 as pasted; the PC keeps no more than a field holds.
inline constexpr int kQueuedPasteBytes = 1024;

// Plain data, as all of the PC: the machines start it before anything else runs.
struct InputQueue {
  InputUnit units[kQueuedUnits];  // in the order they are taken, from units[0]
  int count;
  char paste[kQueuedPasteBytes];  // the text of the one kPaste unit
  int pasteLength;
  uint32_t waits;       // waits of the program begun so far
  bool programWaiting;  // the machine sleeps in a wait now: what comes is the wait's
  // Keys that come while the program is busy may still join the last wait's keys.
  bool keysMayJoin;
  // How many more keys the replay's buffer takes at that wait, having had all the line's keys
  // put in at once.
  int replayRoom;
};

void ResetInputQueue(InputQueue& queue);

enum class KeyFate { kQueued, kJoined, kDropped };
// A key from the keyboard. kJoined: it went into the buffer now, as one more key of the last
// wait's line (or was dropped by the full buffer, as the replay drops it too).
KeyFate QueueKey(InputQueue& queue, KeyboardBuffer& buffer, BiosKeystroke key);
// The pointer onto a Screen pixel; a move to where it will be anyway is none.
void QueueMove(InputQueue& queue, const MouseDriver& driver, int x, int y);
// A button goes down or up; a change to the state it will have anyway is none.
void QueueButton(InputQueue& queue, const MouseDriver& driver, int button, bool down);
void QueueClose(InputQueue& queue);
// Pasted text, one unit; what is pasted before it is taken joins it.
void QueuePaste(InputQueue& queue, std::string_view utf8);
// The device's pointer off the picture, as a finger lifts: after what is queued.
void QueueAway(InputQueue& queue);
// A unit exactly as given, for a machine that brings script lines.
void QueueUnit(InputQueue& queue, const InputUnit& unit);

// The program has placed the pointer (a reset, function 4): moves still queued came before,
// and the placement stands over them, as it stood over the PC mouse's motion before it; so
// does it over the pointer going away.
void PointerPlaced(InputQueue& queue);

// A pause of the program has ended (a retrace wait, a wait of milliseconds).
void ProgramPaused(InputQueue& queue);

// A wait of the program begins.
void WaitBegins(InputQueue& queue);
// The unit the wait takes: the first, but of what came in one busy time a wait in a mouse read
// takes the pointer's changes before the keys, as the program that reads the mouse first saw
// them. After a device's press the next wait takes nothing.
bool TakeUnit(InputQueue& queue, InputUnit& unit, bool keyRequest);

// A wait has put keys into the buffer: `accepted` of them went in when it held `before`. Keys
// that come while the program is busy may join them now.
void KeysTyped(InputQueue& queue, int before, int accepted);
// A wait brought something other than keys.
void NoKeysTyped(InputQueue& queue);
// The program found the keyboard buffer empty: from now on a key that comes could not have
// been typed ahead at the last wait.
void KeyboardSeenEmpty(InputQueue& queue);

}  // namespace platform
