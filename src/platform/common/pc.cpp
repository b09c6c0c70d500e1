/*
 * Keeps the one emulated PC, Pc, and carries input from the devices to the program. Device calls
 * queue units in Pc.input; the program's key and mouse requests are counted, and one that amounts
 * to a wait takes a unit, applies it to the keyboard buffer, the mouse driver or the close, and
 * records it. A key typed while the program is busy may join the keyboard buffer without a wait.
 * SayScreen sets what a close means and whether a paste has an editor to go to, so both depend on
 * the program's latest saying.
 */
#include "platform/common/pc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/common/code_page_437.h"
#include "platform/common/key_names.h"
#include "platform/platform.h"

namespace platform {

EmulatedPc Pc;

void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8) {
  StartDisplayAdapter(Pc.display);
  ResetKeyboardBuffer(Pc.keyboard);
  StartMouseDriver(Pc.mouse, mouseInstalled);
  ResetInputRequests(Pc.requests);
  StartConsoleWriter(Pc.console, terminal, colour, utf8);
  Pc.close = {CloseMeaning::kLater, false, false, false, 0};
  Pc.screen = {};
  Pc.paste = {};
  ResetInputQueue(Pc.input);
}

namespace {

// The keys a close stands for at a meaning: none while it only counts for a later screen or
// while only the applicant can answer.
int CloseKeys(CloseMeaning meaning, BiosKeystroke (&keys)[2]) {
  switch (meaning) {
    case CloseMeaning::kEsc:
      keys[0] = {BiosKeystroke::kCharacter, kEscKey};
      return 1;
    case CloseMeaning::kEnterThenEsc:
      keys[0] = {BiosKeystroke::kCharacter, kEnterKey};
      keys[1] = {BiosKeystroke::kCharacter, kEscKey};
      return 2;
    case CloseMeaning::kLater:
    case CloseMeaning::kNothing:
      break;
  }
  return 0;
}

void TypeCloseKeys(CloseMeaning meaning) {
  BiosKeystroke keys[2];
  const int count = CloseKeys(meaning, keys);
  for (int i = 0; i < count; ++i) PutKeystroke(Pc.keyboard, keys[i]);
}

// Puts what a wait brought into the PC and writes it down.
void Take(const InputUnit& unit) {
  InputQueue& input = Pc.input;
  // The count from before lets KeysTyped work out the room left for keys that join later. With 14
  // of 15 places taken, a unit of three keys gets one in, and 15 - 14 - 1 leaves no room.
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
      // RequestClose types the keys itself; this copy is for the record, which names what the
      // close stood for at this moment.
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
      RecordPaste(Pc.recorder, text);
      // The view text points into input.paste, so the length is cleared only after the paste has
      // been typed and recorded.
      input.pasteLength = 0;
      // RecordPaste has written this wait down already; going on to RecordUnit would record it
      // twice.
      return;
    }
    case InputUnit::Kind::kAway:
      DriverMoveAway(Pc.mouse);
      NoKeysTyped(input);
      break;
  }
  RecordUnit(Pc.recorder, unit, closeKeys, closeKeyCount);
}

// Each wait takes exactly one unit of input, as a replay's wait takes one line; keyRequest: the
// program waits in a key test or read, not in a mouse read.
bool WaitForInput(bool keyRequest) {
  InputUnit unit;
  // Counted once per wait, not once per pass of the loop, because queued units carry this number
  // to tell one busy time from another.
  WaitBegins(Pc.input);
  for (;;) {
    // The flag is up only while the machine brings input: units queued meanwhile are marked as not
    // busy, and keys go to the queue instead of joining the buffer.
    Pc.input.programWaiting = true;
    const bool more = MachineWaitForInput();
    Pc.input.programWaiting = false;
    if (!more) return false;
    if (TakeUnit(Pc.input, unit, keyRequest)) {
      Take(unit);
      return true;
    }
    // The PC's program, polling, saw a held button again on every pass.
    if (Pc.mouse.buttons != 0) {
      Take(InputUnit{});
      return true;
    }
  }
}

// A pasted key goes in only when the buffer is empty, as the program takes them.
void TypeNextPastedKey() {
  // KeyPressed calls this before it counts its request, so a pasted key is something new and the
  // request does not become a wait.
  if (Pc.paste.next >= Pc.paste.count || KeyByteWaiting(Pc.keyboard)) return;
  PutKey(Pc.keyboard, static_cast<uint8_t>(Pc.paste.keys[Pc.paste.next++]));
  if (Pc.paste.next == Pc.paste.count) Pc.paste = {};
}

// Cuts what does not fit and writes no terminator, so the caller must keep the returned length.
std::size_t Copy(std::string_view from, char* to, std::size_t capacity) {
  const std::size_t length = std::min(from.size(), capacity);
  std::copy_n(from.data(), length, to);
  return length;
}

// Counts an input request: the second in a row that gets nothing new is the program's wait.
void CountRequest(bool somethingNew, bool keyRequest) {
  // Asked on every request, also when something new came, since that ends the row of empty ones.
  // The first empty request only polls, the next one waits.
  if (RequestIsWait(Pc.requests, somethingNew)) {
    WaitForInput(keyRequest);
  } else if (!somethingNew) {
    MachineBusyPoll();
  }
}

}  // namespace

void DeviceKey(BiosKeystroke key) {
  if (KeyScriptName(key).empty()) return;
  // A joined key is in the keyboard buffer already and never passes through Take, so it is
  // recorded here.
  if (QueueKey(Pc.input, Pc.keyboard, key) == KeyFate::kJoined) RecordJoinedKey(Pc.recorder, key);
}

void DevicePointer(int x, int y) {
  QueueMove(Pc.input, Pc.mouse, x, y);
}

void DeviceButton(int button, bool down) {
  QueueButton(Pc.input, Pc.mouse, button, down);
}

void DeviceClose() {
  QueueClose(Pc.input);
}

bool InputWaiting() {
  return Pc.input.count > 0;
}

void ProgramPaused() {
  platform::ProgramPaused(Pc.input);
}

void StartRecording(RecordSink sink, const Date& date, std::string_view comment) {
  char line[32];
  std::snprintf(line, sizeof line, "date %04d-%02d-%02d\n", date.year, date.month, date.day);
  std::string header = line;
  if (!comment.empty()) header.append("# ").append(comment).append("\n");
  StartRecording(Pc.recorder, sink, header);
}

void FinishRecording() {
  FinishRecording(Pc.recorder);
}

void RequestClose() {
  if (Pc.close.meaning == CloseMeaning::kLater) {
    // A flag, not a count: several closes during kLater are delivered as one.
    Pc.close.pending = true;
  } else {
    TypeCloseKeys(Pc.close.meaning);
  }
}

void SayScreen(const ScreenMeaning& screen) {
  Pc.close.meaning = screen.close;
  Pc.close.typingText = screen.typingText;
  Pc.close.unsavedAnswers = screen.unsavedAnswers;
  ++Pc.close.said;
  // Cut before the comparison, so that an overlong text said again unchanged does not count as a
  // change. An empty text leaves the earlier keys and words standing.
  const std::string_view text = screen.text.substr(0, kLongestScreenText);
  if (!text.empty() && (screen.keys != Pc.screen.keys || text != Pc.screen.Text())) {
    Pc.screen.keys = screen.keys;
    Pc.screen.textLength = Copy(text, Pc.screen.text, kLongestScreenText);
    ++Pc.screen.changes;
  }
  Pc.screen.typedLength =
      Copy(screen.typedChars, Pc.screen.typedChars, sizeof Pc.screen.typedChars);
  // What was pasted belongs to the editor it was pasted into.
  if (!screen.typingText) Pc.paste = {};
  // The first meaning other than kLater uses up the kept close, even kNothing, which types no
  // keys.
  if (Pc.close.pending && screen.close != CloseMeaning::kLater) {
    Pc.close.pending = false;
    TypeCloseKeys(screen.close);
  }
}

std::string TypedKeys(std::string_view utf8) {
  return TextToCodePage437(utf8, Pc.screen.TypedChars());
}

void PasteNow(std::string_view utf8) {
  if (!Pc.close.typingText) return;
  // What is still waiting moves to the front, and the new keys follow it as far as they fit.
  PasteState& paste = Pc.paste;
  // With count 10 and next 4, keys 4 to 9 move to places 0 to 5 and count becomes 6.
  std::copy(paste.keys + paste.next, paste.keys + paste.count, paste.keys);
  paste.count -= paste.next;
  paste.next = 0;
  const auto add = [&](std::string_view keys) {
    // The capacity is what is still free: with 250 keys waiting, only the first 5 of 10 new ones
    // go in.
    paste.count += Copy(keys, paste.keys + paste.count, kLongestPaste - paste.count);
  };
  std::size_t start = 0;
  // The pass at i == utf8.size() adds the last piece, which has no separator after it. Splitting
  // at these ASCII bytes cannot cut a character, as the bytes of a longer UTF-8 sequence are all
  // 0x80 or above.
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    const bool end = i == utf8.size();
    if (!end && utf8[i] != '\r' && utf8[i] != '\n' && utf8[i] != '\t') continue;
    add(TypedKeys(utf8.substr(start, i - start)));
    // A carriage return with a line feed after it leaves the space to the line feed, so "a\r\nb"
    // becomes "a b" with one space.
    const bool lineEndGoesOn =
        !end && utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';
    if (!end && !lineEndGoesOn) add(" ");
    start = i + 1;
  }
}

void PasteText(std::string_view utf8) {
  QueuePaste(Pc.input, utf8);
}

void PointerAway() {
  QueueAway(Pc.input);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = Pc.display.palette[index][0];
  green = Pc.display.palette[index][1];
  blue = Pc.display.palette[index][2];
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(Pc.display, index, red, green, blue);
}

uint8_t* Screen() {
  return Pc.display.screen;
}

uint8_t BiosVideoMode() {
  return Pc.display.videoMode;
}

bool KeyPressed() {
  MachineTakeEvents();
  TypeNextPastedKey();
  CountRequest(KeyByteWaiting(Pc.keyboard), true);
  // Tested again because the request may have waited and brought a key, or a pointer change that
  // leaves the buffer empty.
  const bool waiting = KeyByteWaiting(Pc.keyboard);
  // The program has now seen no key, so one typed after this must not join the buffer: a replay
  // would have it there before this test.
  if (!waiting) KeyboardSeenEmpty(Pc.input);
  return waiting;
}

uint8_t ReadKey() {
  MachineTakeEvents();
  TypeNextPastedKey();
  // A wait may bring a move or a button instead of a key, so one wait is not always enough.
  while (!KeyByteWaiting(Pc.keyboard)) {
    if (!WaitForInput(true)) return kEscKey;
  }
  // The answer is not needed; the call tells the count that this request got something, so the
  // next empty one starts a new row.
  RequestIsWait(Pc.requests, true);
  return TakeKeyByte(Pc.keyboard);
}

uint16_t MouseDriverReset() {
  // Moves queued earlier would otherwise pull the pointer away from where the program has just put
  // it. Button changes stay queued.
  PointerPlaced(Pc.input);
  return DriverReset(Pc.mouse);
}

void MouseDriverShow() {
  DriverShow(Pc.mouse);
}

void MouseDriverHide() {
  DriverHide(Pc.mouse);
}

void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  MachineTakeEvents();
  CountRequest(MouseReadBringsNew(Pc.requests, Pc.mouse), false);
  // Noted after any wait and after the comparison, so that the next read is compared with the
  // state this one returns.
  RecordMouseRead(Pc.requests, Pc.mouse);
  DriverGetState(Pc.mouse, buttons, x, y);
}

// Function 4 moves the driver's pointer only. The desktop's pointer belongs to the applicant.
void MouseDriverSetPosition(int16_t x, int16_t y) {
  PointerPlaced(Pc.input);
  DriverSetPosition(Pc.mouse, x, y);
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
  DriverSetXRange(Pc.mouse, min, max);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
  DriverSetYRange(Pc.mouse, min, max);
}

void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  DriverSetGraphicsCursor(Pc.mouse, hotX, hotY, masks);
}

}  // namespace platform
