/*
 * Holds the one shared PC and hands the program's calls to its parts. SayScreen records what the
 * current screen means, and RequestClose, TypedKeys and PasteNow act on that record. Closes and
 * pasted text both end as keys in the same keyboard buffer: a close types its keys at once or when
 * a later SayScreen gives it a meaning, while a paste waits in Pc.paste for TypeNextPastedKey.
 */
#include "platform/pc/pc.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/formats/code_page_437.h"
#include "platform/platform.h"

namespace platform {

EmulatedPc Pc;

void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8) {
  StartDisplayAdapter(Pc.display);
  ResetKeyboardBuffer(Pc.keyboard);
  StartMouseDriver(Pc.mouse, mouseInstalled);
  StartConsoleWriter(Pc.console, terminal, colour, utf8);
  Pc.close = {CloseMeaning::kLater, false, false, false, 0};
  Pc.screen = {};
  Pc.paste = {};
}

// Returns how many places of `keys` were filled; the others are left unset, so a caller may read
// only that many.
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

namespace {

void TypeCloseKeys(CloseMeaning meaning) {
  BiosKeystroke keys[2];
  const int count = CloseKeys(meaning, keys);
  for (int i = 0; i < count; ++i) PutKeystroke(Pc.keyboard, keys[i]);
}

// Cuts what exceeds the capacity and writes no terminator, so the returned length has to be kept
// beside the characters.
std::size_t Copy(std::string_view from, char* to, std::size_t capacity) {
  const std::size_t length = std::min(from.size(), capacity);
  std::copy_n(from.data(), length, to);
  return length;
}

}  // namespace

void TypeNextPastedKey() {
  if (Pc.paste.next >= Pc.paste.count || KeyByteWaiting(Pc.keyboard)) return;
  PutKey(Pc.keyboard, static_cast<uint8_t>(Pc.paste.keys[Pc.paste.next++]));
  if (Pc.paste.next == Pc.paste.count) Pc.paste = {};
}

void RequestClose() {
  if (Pc.close.meaning == CloseMeaning::kLater) {
    // A flag and not a count: several closes before the next meaning type their keys once.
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
  // The text is cut before it is compared, because the stored one was cut too; otherwise a text
  // over 4095 bytes would count as changed at each call.
  const std::string_view text = screen.text.substr(0, kLongestScreenText);
  // A remark is news each time it is made, the same letter typed twice too; a change of the
  // words without one leaves none standing.
  const bool changed = !text.empty() && (screen.keys != Pc.screen.keys || text != Pc.screen.Text());
  if (changed || !screen.remark.empty()) {
    // A remark said without words leaves the stored keys and words standing, even if screen.keys
    // differs.
    if (!text.empty()) {
      Pc.screen.keys = screen.keys;
      Pc.screen.textLength = Copy(text, Pc.screen.text, kLongestScreenText);
    }
    Pc.screen.remarkLength = Copy(screen.remark, Pc.screen.remark, sizeof Pc.screen.remark);
    ++Pc.screen.changes;
  }
  Pc.screen.cursorX = screen.cursorX;
  Pc.screen.cursorY = screen.cursorY;
  Pc.screen.typedLength =
      Copy(screen.typedChars, Pc.screen.typedChars, sizeof Pc.screen.typedChars);
  // What was pasted belongs to the editor it was pasted into.
  if (!screen.typingText) Pc.paste = {};
  // A kept close is used up by the first meaning other than kLater. With kNothing that types no
  // key, and the close is still over.
  if (Pc.close.pending && screen.close != CloseMeaning::kLater) {
    Pc.close.pending = false;
    TypeCloseKeys(screen.close);
  }
}

// The result depends on the characters the last SayScreen gave, so the same text can yield other
// bytes on another screen.
std::string TypedKeys(std::string_view utf8) {
  return TextToCodePage437(utf8, Pc.screen.TypedChars());
}

void PasteNow(std::string_view utf8) {
  if (!Pc.close.typingText) return;
  // What is still waiting moves to the front, and the new keys follow it as far as they fit.
  PasteState& paste = Pc.paste;
  // With count 10 and next 4, the six waiting keys move to places 0 to 5 and new ones start at
  // place 6.
  std::copy(paste.keys + paste.next, paste.keys + paste.count, paste.keys);
  paste.count -= paste.next;
  paste.next = 0;
  const auto add = [&](std::string_view keys) {
    paste.count += Copy(keys, paste.keys + paste.count, kLongestPaste - paste.count);
  };
  std::size_t start = 0;
  // The loop runs one step past the last byte, so that the end of the text closes the last piece
  // as a line break would.
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    const bool end = i == utf8.size();
    if (!end && utf8[i] != '\r' && utf8[i] != '\n' && utf8[i] != '\t') continue;
    add(TypedKeys(utf8.substr(start, i - start)));
    // The '\r' of a "\r\n" ends the piece but adds no space; the '\n' after it adds the one space.
    // So "a\r\nb" becomes "a b", while two lone '\n' give two spaces.
    const bool lineEndGoesOn =
        !end && utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';
    if (!end && !lineEndGoesOn) add(" ");
    start = i + 1;
  }
}

// Gives the components as the DAC keeps them, in 6 bits: a red set as 64 reads back as 0.
void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = Pc.display.palette[index][0];
  green = Pc.display.palette[index][1];
  blue = Pc.display.palette[index][2];
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(Pc.display, index, red, green, blue);
}

// The caller writes straight into display memory, with no call to tell of it; a change comes to
// light when ComposeChangedFrame next compares the frames.
uint8_t* Screen() {
  return Pc.display.screen;
}

uint8_t BiosVideoMode() {
  return Pc.display.videoMode;
}

void MouseDriverShow() {
  DriverShow(Pc.mouse);
}

void MouseDriverHide() {
  DriverHide(Pc.mouse);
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
