// The page's document, as the machine uses it: the canvas the picture goes into, the text
// screen that takes its place in the text mode, the download of a saved file, the on-screen
// keys and the system's on-screen keyboard, the read-only window.quorAppgen that tests and
// measurements watch, and the sleep that gives the browser its turn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

// What window.quorAppgen shows. The page reads it straight from the machine's memory, so
// keeping it up to date costs the program nothing.
struct PageStatus {
  uint32_t frames;    // retrace waits so far
  uint32_t waits;     // waits for input begun so far
  uint32_t presents;  // pictures put on the canvas so far
  uint32_t saves;     // files handed to the browser as downloads
  uint8_t waiting;    // the program waits for input now
  uint8_t ended;      // the banner is on the text screen
  uint8_t typingText;
  uint8_t unsavedAnswers;
  uint8_t closeMeaning;
  uint8_t textMode;
  uint8_t reserved[2];
};

// Finds the page's elements, sets up window.quorAppgen over `status`, makes a button for each
// of the keys (names separated by spaces, in the order they stand), adds the text screen's
// colour rules (one a line) and wires the keyboard's target; false when the document lacks the
// canvas.
bool SetUpPage(const PageStatus* status, bool wantsLog, const char* keyNames,
               const char* colourRules);
// What the screen says, in UTF-8 with a line of meaning a line, into the page's live region, and
// the names of the keys it takes (separated by spaces) as the buttons shown.
void SayScreen(const char* words, const char* keys);
// The text the page's scripts left for the machine before calling it: the name of an on-screen
// key, or text typed, composed or pasted.
const char* PageScriptText();
// Whether ?log=1 asks for a time stamp of every retrace, picture and key in
// window.quorAppgen.log, for measurements.
bool PageWantsLog();
void LogPageEvent(const char* kind);
// The ?date= parameter, or an empty text; at most `size` - 1 bytes.
void DateParameter(char* text, int size);
// Whether ?record=1 asks for the session as a script: the page then shows its link, which
// downloads what web_session_script() gives at that moment.
bool PageWantsRecording();

// 320x200 pixels of 32-bit RGBA onto the canvas.
void PutPicture(const uint32_t* rgba);
// The canvas's place and size on the page, in CSS pixels.
void CanvasBox(double& left, double& top, double& width, double& height);

// The text screen in place of the picture (HTML of its 25 lines), or the picture again.
void ShowTextScreen(const char* html);
void ShowCanvas();
// Offers the way to start again, and returns once the applicant takes it.
void AwaitStartAgain();

// Starts the browser's download of the bytes under that name, and keeps a link to download
// them again; false when the browser refused.
bool OfferDownload(const char* name, const uint8_t* bytes, std::size_t count);

// The line editor opened or closed: on a device without a keyboard the system's on-screen
// keyboard comes up while it is open.
void SetTypingText(bool typing);

// Sleeps until about the deadline of performance.now() (the browser's timers may end it a
// little early or late), or, with wakeOnInput, until an input event calls WakeFromSleep, or the
// page comes back into view or gets the focus, whichever comes first. An infinite deadline
// sets no timer at all. Nothing else in the program sleeps.
void SleepUntil(double deadline, bool wakeOnInput);
void WakeFromSleep();

}  // namespace web
