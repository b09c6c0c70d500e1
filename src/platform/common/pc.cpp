#include "platform/common/pc.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/code_page_437.h"
#include "platform/common/key_names.h"
#include "platform/platform.h"

namespace platform {

Pc pc;

void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8) {
  StartDisplayAdapter(pc.display);
  ResetKeyboardBuffer(pc.keyboard);
  StartMouseDriver(pc.mouse, mouseInstalled);
  ResetInputRequests(pc.requests);
  StartConsoleWriter(pc.console, terminal, colour, utf8);
  pc.close = {CloseMeaning::kLater, false, false, false, 0};
  pc.screen = {};
  pc.paste = {};
  ResetInputQueue(pc.input);
  ResetRecorder(pc.recorder);
}

namespace {

void TypeCloseKeys(CloseMeaning meaning) {
  switch (meaning) {
    case CloseMeaning::kEsc:
      PutKey(pc.keyboard, kEscKey);
      break;
    case CloseMeaning::kEnterThenEsc:
      PutKey(pc.keyboard, kEnterKey);
      PutKey(pc.keyboard, kEscKey);
      break;
    case CloseMeaning::kLater:
    case CloseMeaning::kNothing:
      break;
  }
}

// Puts what a wait brought into the PC and writes it down.
void Take(const InputUnit& unit) {
  InputQueue& input = pc.input;
  const int before = pc.keyboard.count;
  std::vector<BiosKeystroke> closeKeys;
  switch (unit.kind) {
    case InputUnit::Kind::kKeys:
      for (int i = 0; i < unit.keyCount; ++i) PutKeystroke(pc.keyboard, unit.keys[i]);
      KeysTyped(input, before, pc.keyboard.count - before);
      break;
    case InputUnit::Kind::kMove:
      DriverMoveToPixel(pc.mouse, unit.x, unit.y);
      NoKeysTyped(input);
      break;
    case InputUnit::Kind::kButton:
      DriverSetButton(pc.mouse, unit.button, unit.down);
      NoKeysTyped(input);
      break;
    case InputUnit::Kind::kClose: {
      const CloseMeaning meaning = pc.close.meaning;
      RequestClose();
      if (meaning == CloseMeaning::kEnterThenEsc) {
        closeKeys = {{BiosKeystroke::kCharacter, kEnterKey}, {BiosKeystroke::kCharacter, kEscKey}};
      } else if (meaning == CloseMeaning::kEsc) {
        closeKeys = {{BiosKeystroke::kCharacter, kEscKey}};
      }
      if (closeKeys.empty()) {
        NoKeysTyped(input);
      } else {
        KeysTyped(input, before, pc.keyboard.count - before);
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
      RecordPaste(pc.recorder, text);
      input.pasteLength = 0;
      return;
    }
    case InputUnit::Kind::kAway:
      DriverMoveAway(pc.mouse);
      NoKeysTyped(input);
      break;
  }
  RecordUnit(pc.recorder, unit, closeKeys.data(), static_cast<int>(closeKeys.size()));
}

// Each wait takes exactly one unit of input, as a replay's wait takes one line; keyRequest: the
// program waits in a key test or read, not in a mouse read.
bool WaitForInput(bool keyRequest) {
  InputUnit unit;
  WaitBegins(pc.input);
  for (;;) {
    pc.input.programWaiting = true;
    const bool more = MachineWaitForInput();
    pc.input.programWaiting = false;
    if (!more) return false;
    if (TakeUnit(pc.input, unit, keyRequest)) {
      Take(unit);
      return true;
    }
    // The PC's program, polling, saw a held button again on every pass.
    if (pc.mouse.buttons != 0) {
      Take(InputUnit{});
      return true;
    }
  }
}

// A pasted key goes in only when the buffer is empty, as the program takes them.
void TypeNextPastedKey() {
  if (pc.paste.next >= pc.paste.count || KeyByteWaiting(pc.keyboard)) return;
  PutKey(pc.keyboard, static_cast<uint8_t>(pc.paste.keys[pc.paste.next++]));
  if (pc.paste.next == pc.paste.count) pc.paste = {};
}

std::size_t Copy(std::string_view from, char* to, std::size_t capacity) {
  const std::size_t length = std::min(from.size(), capacity);
  std::copy_n(from.data(), length, to);
  return length;
}

// Counts an input request: the second in a row that gets nothing new is the program's wait.
void CountRequest(bool somethingNew, bool keyRequest) {
  if (RequestIsWait(pc.requests, somethingNew)) {
    WaitForInput(keyRequest);
  } else if (!somethingNew) {
    MachineBusyPoll();
  }
}

}  // namespace

void DeviceKey(BiosKeystroke key) {
  if (KeyScriptName(key).empty()) return;
  if (QueueKey(pc.input, pc.keyboard, key) == KeyFate::kJoined) RecordJoinedKey(pc.recorder, key);
}

void DevicePointer(int x, int y) {
  QueueMove(pc.input, pc.mouse, x, y);
}

void DeviceButton(int button, bool down) {
  QueueButton(pc.input, pc.mouse, button, down);
}

void DeviceClose() {
  QueueClose(pc.input);
}

bool InputWaiting() {
  return pc.input.count > 0;
}

void ProgramPaused() {
  platform::ProgramPaused(pc.input);
}

void StartRecording(RecordSink sink, const Date& date, std::string_view comment) {
  char line[32];
  std::snprintf(line, sizeof line, "date %04d-%02d-%02d\n", date.year, date.month, date.day);
  std::string header = line;
  if (!comment.empty()) header.append("# ").append(comment).append("\n");
  StartRecording(pc.recorder, sink, header);
}

void FinishRecording() {
  FinishRecording(pc.recorder);
}

void RequestClose() {
  if (pc.close.meaning == CloseMeaning::kLater) {
    pc.close.pending = true;
  } else {
    TypeCloseKeys(pc.close.meaning);
  }
}

void SayScreen(const ScreenMeaning& screen) {
  pc.close.meaning = screen.close;
  pc.close.typingText = screen.typingText;
  pc.close.unsavedAnswers = screen.unsavedAnswers;
  ++pc.close.said;
  const std::string_view text = screen.text.substr(0, kLongestScreenText);
  if (!text.empty() && (screen.keys != pc.screen.keys || text != pc.screen.Text())) {
    pc.screen.keys = screen.keys;
    pc.screen.textLength = Copy(text, pc.screen.text, kLongestScreenText);
    ++pc.screen.changes;
  }
  pc.screen.typedLength =
      Copy(screen.typedChars, pc.screen.typedChars, sizeof pc.screen.typedChars);
  // What was pasted belongs to the editor it was pasted into.
  if (!screen.typingText) pc.paste = {};
  if (pc.close.pending && screen.close != CloseMeaning::kLater) {
    pc.close.pending = false;
    TypeCloseKeys(screen.close);
  }
}

std::string TypedKeys(std::string_view utf8) {
  return TextToCodePage437(utf8, pc.screen.TypedChars());
}

void PasteNow(std::string_view utf8) {
  if (!pc.close.typingText) return;
  // What is still waiting moves to the front, and the new keys follow it as far as they fit.
  PasteState& paste = pc.paste;
  std::copy(paste.keys + paste.next, paste.keys + paste.count, paste.keys);
  paste.count -= paste.next;
  paste.next = 0;
  const auto add = [&](std::string_view keys) {
    paste.count += Copy(keys, paste.keys + paste.count, kLongestPaste - paste.count);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    const bool end = i == utf8.size();
    if (!end && utf8[i] != '\r' && utf8[i] != '\n' && utf8[i] != '\t') continue;
    add(TypedKeys(utf8.substr(start, i - start)));
    const bool lineEndGoesOn =
        !end && utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';
    if (!end && !lineEndGoesOn) add(" ");
    start = i + 1;
  }
}

void PasteText(std::string_view utf8) {
  QueuePaste(pc.input, utf8);
}

void PointerAway() {
  QueueAway(pc.input);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = pc.display.palette[index][0];
  green = pc.display.palette[index][1];
  blue = pc.display.palette[index][2];
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(pc.display, index, red, green, blue);
}

uint8_t* Screen() {
  return pc.display.screen;
}

uint8_t BiosVideoMode() {
  return pc.display.videoMode;
}

bool KeyPressed() {
  MachineTakeEvents();
  TypeNextPastedKey();
  CountRequest(KeyByteWaiting(pc.keyboard), true);
  const bool waiting = KeyByteWaiting(pc.keyboard);
  if (!waiting) KeyboardSeenEmpty(pc.input);
  return waiting;
}

uint8_t ReadKey() {
  MachineTakeEvents();
  TypeNextPastedKey();
  while (!KeyByteWaiting(pc.keyboard)) {
    if (!WaitForInput(true)) return kEscKey;
  }
  RequestIsWait(pc.requests, true);
  return TakeKeyByte(pc.keyboard);
}

uint16_t MouseDriverReset() {
  PointerPlaced(pc.input);
  return DriverReset(pc.mouse);
}

void MouseDriverShow() {
  DriverShow(pc.mouse);
}

void MouseDriverHide() {
  DriverHide(pc.mouse);
}

void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  MachineTakeEvents();
  CountRequest(MouseReadBringsNew(pc.requests, pc.mouse), false);
  RecordMouseRead(pc.requests, pc.mouse);
  DriverGetState(pc.mouse, buttons, x, y);
}

// Function 4 moves the driver's pointer only. The desktop's pointer belongs to the applicant.
void MouseDriverSetPosition(int16_t x, int16_t y) {
  PointerPlaced(pc.input);
  DriverSetPosition(pc.mouse, x, y);
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
  DriverSetXRange(pc.mouse, min, max);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
  DriverSetYRange(pc.mouse, min, max);
}

void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  DriverSetGraphicsCursor(pc.mouse, hotX, hotY, masks);
}

}  // namespace platform
