// The browser machine: the emulated PC's parts (display adapter, keyboard buffer, mouse driver,
// input request counting) fed by the page's events, a 70 Hz retrace clock on the page's own
// clock, the picture on a canvas and the text screen as page text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/display_adapter.h"
#include "platform/common/input_requests.h"
#include "platform/common/keyboard_buffer.h"
#include "platform/common/mouse_driver.h"
#include "platform/platform.h"
#include "platform/web/page_dom.h"
#include "platform/web/text_screen.h"

namespace web {

// Sets up the page once; false, with the reason, when the document is not the program's page.
bool OpenPage(std::string& error);
// A fresh machine for a run of the program, as at power-on.
void StartMachine();
// The program has ended with the banner on the text screen; returns when the applicant asks to
// start again.
void EndRun();

// ---- Inside the machine ---------------------------------------------------------------------

using Milliseconds = double;  // performance.now()

struct PageMachine {
  platform::DisplayAdapter display;
  platform::KeyboardBuffer keyboard;
  platform::MouseDriver mouse;
  platform::InputRequests requests;
  TextScreen text;
  bool textShown;  // from the text mode on, the text screen stands in place of the picture
  PageStatus status;
  bool log;
  bool dateFixed;
  platform::Date date;
  Milliseconds origin;     // retrace 0
  int64_t shownRetrace;    // the retrace of the last picture: one picture per retrace at most
  int64_t checkedRetrace;  // the retrace in which a busy input request last looked for changes
  uint8_t composed[platform::kScreenBytes];
  uint8_t composedPalette[256][3];
  uint8_t shownPixels[platform::kScreenBytes];
  uint8_t shownPalette[256][3];
  bool shownValid;
  uint32_t rgba[platform::kScreenBytes];
  // A click's press and release can arrive together, before the program has read the state
  // in between; the release is then held back until a read has seen the press, or for a
  // moment at most.
  uint16_t pressesUnseen;
  uint16_t releasesHeld;
  Milliseconds releasesHeldSince;
};
extern PageMachine Page;

Milliseconds Now();

// ---- Events (page_events.cpp) ---------------------------------------------------------------

// Registers the page's keyboard, pointer, touch and leave-page handlers.
void ListenToPage();
// Lets go of held releases whose press the program has seen, or that waited too long.
void LetHeldReleasesGo();
// An input event came: a program that sleeps in a wait for input goes on.
void InputArrived();

}  // namespace web
