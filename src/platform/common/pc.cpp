#include "platform/common/pc.h"

#include "platform/platform.h"

namespace platform {

Pc pc;

void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8) {
  StartDisplayAdapter(pc.display);
  ResetKeyboardBuffer(pc.keyboard);
  StartMouseDriver(pc.mouse, mouseInstalled);
  ResetInputRequests(pc.requests);
  StartConsoleWriter(pc.console, terminal, colour, utf8);
  ResetClickKeeper(pc.clicks);
  pc.close = {CloseMeaning::kLater, false, false, false, 0};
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

bool WaitForInput() {
  ProgramWaits(pc.clicks);
  return MachineWaitForInput();
}

// Counts an input request: the second in a row that gets nothing new is the program's wait.
void CountRequest(bool somethingNew) {
  if (RequestIsWait(pc.requests, somethingNew)) {
    WaitForInput();
  } else if (!somethingNew) {
    MachineBusyPoll();
  }
}

}  // namespace

void RequestClose() {
  if (pc.close.meaning == CloseMeaning::kLater) {
    pc.close.pending = true;
  } else {
    TypeCloseKeys(pc.close.meaning);
  }
}

void SetCloseMeaning(CloseMeaning meaning, bool typingText, bool unsavedAnswers) {
  pc.close.meaning = meaning;
  pc.close.typingText = typingText;
  pc.close.unsavedAnswers = unsavedAnswers;
  ++pc.close.said;
  if (pc.close.pending && meaning != CloseMeaning::kLater) {
    pc.close.pending = false;
    TypeCloseKeys(meaning);
  }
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
  CountRequest(KeyByteWaiting(pc.keyboard));
  return KeyByteWaiting(pc.keyboard);
}

uint8_t ReadKey() {
  MachineTakeEvents();
  while (!KeyByteWaiting(pc.keyboard)) {
    if (!WaitForInput()) return kEscKey;
  }
  RequestIsWait(pc.requests, true);
  return TakeKeyByte(pc.keyboard);
}

uint16_t MouseDriverReset() {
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
  CountRequest(MouseReadBringsNew(pc.requests, pc.mouse));
  RecordMouseRead(pc.requests, pc.mouse);
  DriverGetState(pc.mouse, buttons, x, y);
  PressesSeen(pc.clicks);
}

// Function 4 moves the driver's pointer only. The desktop's pointer belongs to the applicant.
void MouseDriverSetPosition(int16_t x, int16_t y) {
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
