// The browser machine: the emulated PC (platform::pc) fed by the page's events, a 70 Hz retrace
// clock on the page's own clock, the picture on a canvas and the text screen as page text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/pc.h"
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

// The machine's own state beside the PC it shows.
struct PageMachine {
  TextScreen text;
  PageStatus
      status;  // status.textMode: from then on the text screen stands in place of the picture
  bool log;
  bool dateFixed;
  platform::Date date;
  Milliseconds origin;     // retrace 0
  int64_t shownRetrace;    // the retrace of the last picture: one picture per retrace at most
  int64_t checkedRetrace;  // the retrace in which a busy input request last looked for changes
  platform::ShownFrame frame;
  uint32_t rgba[platform::kScreenBytes];
  bool typingShown;         // the page was last told that the line editor is open
  long touchHoldingButton;  // the identifier of the touch that holds the left button, or -1
};
extern PageMachine Page;

Milliseconds Now();
// A time stamp in window.quorAppgen.log when the page asked for one (?log=1).
void Log(const char* kind);

// ---- Events (page_events.cpp) ---------------------------------------------------------------

// Registers the page's keyboard, pointer, touch and leave-page handlers.
void ListenToPage();
// Lets the held releases of clicks go to the driver (platform/common/click_keeper.h).
void LetHeldReleasesGo();
// An input event came: a program that sleeps in a wait for input goes on.
void InputArrived();

}  // namespace web
