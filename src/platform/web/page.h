// The page machine's own state, shared by its parts: the machine and its pacing
// (page_machine.cpp), the page's events (page_events.cpp) and the downloads (page_files.cpp).
// The PC it shows is platform::Pc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/display_adapter.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/session/script_input.h"
#include "platform/session/session.h"
#include "platform/web/page_dom.h"
#include "platform/web/page_machine.h"
#include "platform/web/text_screen.h"

namespace web {

using Milliseconds = double;  // performance.now()

// The machine's own state beside the PC it shows.
struct PageMachine {
  // Where the page's scripts leave a text for the machine (a key's name, typed text) before
  // they call it.
  char scriptText[4096];
  TextScreen text;
  PageStatus
      status;  // status.textMode: from then on the text screen stands in place of the picture
  bool textColoursAdded;  // the text screen's colour rules are in the page's style sheet
  bool log;
  bool dateFixed;
  platform::Date date;
  Milliseconds origin;  // retrace 0: the pacing's clock counts microseconds from here
  platform::ShownFrame frame;
  uint32_t rgba[platform::kScreenBytes];
  // What the page was last told of the line editor: the on-screen keyboard it asks for (empty
  // while none is open) and where its cursor stands.
  std::string typingShown;
  int16_t cursorShownX, cursorShownY;
  long saidChanges;         // the changes of what the screen says that the page has shown
  long touchHoldingButton;  // the identifier of the touch that will click as it lifts, or -1
  bool touchPinched;        // two fingers are down, or were: no tap until all have lifted
  // Each run is written down as a script: ?record=1's link downloads it, and while the form
  // holds answers not yet saved the browser keeps it as the draft that a reload brings back.
  bool recording;
  std::string script;
  long scriptChanges;  // how often the script has changed
  long draftKept;      // the change the browser keeps as the draft; 0: it keeps none
  // A kept session being brought back: its commands go to the program one a wait, on a clock
  // that skips the time the program would have paused, with nothing shown until the last.
  std::vector<platform::ScriptInput> restore;
  std::size_t restoreNext;
  bool restoring;
  int64_t skippedTicks;
  // What of a run waits until its first picture is on the screen, so as not to hold it up: the
  // look for a kept session and the recording's start. Done at the first sleep after that, and
  // at the latest as the run first waits for input, before that wait takes anything.
  bool runSetUp;
};
extern PageMachine Page;

Milliseconds Now();
// A time stamp in window.quorAppgen.log when the page asked for one (?log=1).
void Log(const char* kind);

// ---- Events (page_events.cpp) ---------------------------------------------------------------

// Registers the page's keyboard, pointer, touch and leave-page handlers.
void ListenToPage();
// An input event came: a program that sleeps in a wait for input goes on.
void InputArrived();

}  // namespace web
