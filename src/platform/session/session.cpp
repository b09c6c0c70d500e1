#include "platform/session/session.h"

#include <string>

#include "platform/formats/date.h"
#include "platform/pc/pc.h"
#include "platform/session/key_names.h"

namespace platform {

SessionState Session;

void StartSession() {
  ResetInputRequests(Session.requests);
  ResetInputQueue(Session.input);
}

namespace {

// Puts what a wait brought into the PC and writes it down.
void Take(const InputUnit& unit) {
  InputQueue& input = Session.input;
  const int before = Pc.keyboard.count;
  BiosKeystroke closeKeys[2];
  int closeKeyCount = 0;
  switch (unit.kind) {
    case InputUnit::Kind::kKeys:
      for (int i = 0; i < unit.keyCount; ++i) PutKeystroke(Pc.keyboard, unit.keys[i]);
      KeysTyped(input, before, Pc.keyboard.count - before);
      break;
    case InputUnit::Kind::kMove:
      DriverMoveToPixel(Pc.mouse, unit.x, unit.y);
      NoKeysTyped(input);
      break;
    case InputUnit::Kind::kButton:
      DriverSetButton(Pc.mouse, unit.button, unit.down);
      NoKeysTyped(input);
      break;
    case InputUnit::Kind::kClose: {
      closeKeyCount = CloseKeys(Pc.close.meaning, closeKeys);
      RequestClose();
      if (closeKeyCount == 0) {
        NoKeysTyped(input);
      } else {
        KeysTyped(input, before, Pc.keyboard.count - before);
      }
      break;
    }
    case InputUnit::Kind::kNothing:
      NoKeysTyped(input);
      break;
    case InputUnit::Kind::kPaste: {
      const std::string_view text(input.paste, static_cast<std::size_t>(input.pasteLength));
      PasteNow(text);
      NoKeysTyped(input);
      RecordPaste(Session.recorder, text);
      input.pasteLength = 0;
      return;
    }
    case InputUnit::Kind::kAway:
      DriverMoveAway(Pc.mouse);
      NoKeysTyped(input);
      break;
  }
  RecordUnit(Session.recorder, unit, closeKeys, closeKeyCount);
}

// Each wait takes exactly one unit of input, as a replay's wait takes one line; keyRequest: the
// program waits in a key test or read, not in a mouse read. Once no input can come any more,
// the wait finds Esc in the keyboard buffer, the key that leaves the role menu and the
// instructions, so that the key test sees it as well as the key read and a program left
// without input ends rather than asking again at once, for ever. Nobody typed it, so no
// recording says it.
void WaitForInput(bool keyRequest) {
  InputUnit unit;
  WaitBegins(Session.input);
  for (;;) {
    Session.input.programWaiting = true;
    const bool more = MachineWaitForInput();
    Session.input.programWaiting = false;
    if (!more) {
      if (!KeyByteWaiting(Pc.keyboard)) PutKey(Pc.keyboard, kEscKey);
      return;
    }
    if (TakeUnit(Session.input, unit, keyRequest)) {
      Take(unit);
      return;
    }
    // The PC's program, polling, saw a held button again on every pass.
    if (Pc.mouse.buttons != 0) {
      Take(InputUnit{});
      return;
    }
  }
}

// Counts an input request: the second in a row that gets nothing new is the program's wait.
void CountRequest(bool somethingNew, bool keyRequest) {
  if (RequestIsWait(Session.requests, somethingNew)) {
    WaitForInput(keyRequest);
  } else if (!somethingNew) {
    MachineBusyPoll();
  }
}

}  // namespace

bool KeyPressed() {
  MachineTakeEvents();
  TypeNextPastedKey();
  CountRequest(KeyByteWaiting(Pc.keyboard), true);
  const bool waiting = KeyByteWaiting(Pc.keyboard);
  if (!waiting) KeyboardSeenEmpty(Session.input);
  return waiting;
}

uint8_t ReadKey() {
  MachineTakeEvents();
  TypeNextPastedKey();
  while (!KeyByteWaiting(Pc.keyboard)) WaitForInput(true);
  RequestIsWait(Session.requests, true);
  return TakeKeyByte(Pc.keyboard);
}

void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  MachineTakeEvents();
  CountRequest(MouseReadBringsNew(Session.requests, Pc.mouse), false);
  RecordMouseRead(Session.requests, Pc.mouse);
  DriverGetState(Pc.mouse, buttons, x, y);
}

// A reset and function 4 place the pointer over any move still queued.
uint16_t MouseDriverReset() {
  PointerPlaced(Session.input);
  return DriverReset(Pc.mouse);
}

// Function 4 moves the driver's pointer only. The desktop's pointer belongs to the applicant.
void MouseDriverSetPosition(int16_t x, int16_t y) {
  PointerPlaced(Session.input);
  DriverSetPosition(Pc.mouse, x, y);
}

void DeviceKey(BiosKeystroke key) {
  if (KeyScriptName(key).empty()) return;
  if (QueueKey(Session.input, Pc.keyboard, key) == KeyFate::kJoined) {
    RecordJoinedKey(Session.recorder, key);
  }
}

void DevicePointer(int x, int y) {
  QueueMove(Session.input, Pc.mouse, x, y);
}

void DeviceButton(int button, bool down) {
  QueueButton(Session.input, Pc.mouse, button, down);
}

void DeviceClose() {
  QueueClose(Session.input);
}

void PasteText(std::string_view utf8) {
  QueuePaste(Session.input, utf8);
}

void PointerAway() {
  QueueAway(Session.input);
}

bool InputWaiting() {
  return Session.input.count > 0;
}

void ProgramPaused() {
  platform::ProgramPaused(Session.input);
}

void StartRecording(RecordSink sink, const Date& date, std::string_view comment) {
  std::string header = "date " + DateText(date) + "\n";
  if (!comment.empty()) header.append("# ").append(comment).append("\n");
  StartRecording(Session.recorder, sink, header);
}

void FinishRecording() {
  FinishRecording(Session.recorder);
}

}  // namespace platform
