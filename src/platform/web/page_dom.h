// The page's document, as the machine uses it: the scripts of js/, declared to C++. They find
// the page's elements, put the picture on the canvas and the text screen in its place, offer
// downloads, show the on-screen keys and the system's on-screen keyboard, keep the read-only
// window.quorAppgen that tests and measurements watch, and sleep to give the browser its turn.
// Flags come back as 1 or 0.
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
static_assert(offsetof(PageStatus, waiting) == 16 && offsetof(PageStatus, textMode) == 21,
              "js/page.js reads these offsets");

}  // namespace web

extern "C" {

// ---- js/page.js ---------------------------------------------------------------------------

// Finds the page's elements, sets up window.quorAppgen over `status`, makes a button for each
// of the keys (names separated by spaces, in the order they stand) and wires the keyboard's
// target; the page's scripts leave the texts they hand the machine (a key's name, text typed,
// composed or pasted) in `text` before they call it. 0 when the document lacks the canvas.
int page_set_up(const web::PageStatus* status, char* text, int textSize, int wantsLog,
                const char* keyNames);
// The text screen's colour rules (one a line) into the page's style sheet, before the text
// screen first shows.
void page_add_text_colours(const char* colourRules);
// Whether ?log=1 asks for a time stamp of every retrace, picture and key in
// window.quorAppgen.log, for measurements.
int page_wants_log();
void page_log_event(const char* kind);
// The ?date= parameter, or an empty text; at most `size` - 1 bytes.
void page_date_parameter(char* text, int size);
// 320x200 pixels of 32-bit RGBA onto the canvas.
void page_put_picture(const uint32_t* rgba);
// The canvas's place and size on the page in CSS pixels: left, top, width, height.
void page_canvas_box(double box[4]);
// The text screen in place of the picture (HTML of its 25 lines), or the picture again.
void page_show_text_screen(const char* html);
void page_show_canvas();
// Offers the way to start again, and returns once the applicant takes it.
void page_await_start_again();
// Sleeps until about the deadline of performance.now() (the browser's timers may end it a
// little early or late), or, with wakeOnInput, until an input event calls
// page_wake_from_sleep, or the page comes back into view or gets the focus, whichever comes
// first. An infinite deadline sets no timer at all. Nothing else in the program sleeps.
void page_sleep_until(double deadline, int wakeOnInput);
void page_wake_from_sleep();
// An error line in the browser's console, the page's standard error.
void page_report_error(const char* line);

// The frame that shows the program's first picture is over (or the page, hidden, draws none).
int page_first_picture_shown();

// ---- js/keyboard.js -----------------------------------------------------------------------

// The keyboard's target has the focus: characters come as the text it takes.
int page_keyboard_has_focus();
// One of the page's own controls (a button, a link) has the focus: its keys are its own.
int page_control_has_focus();
// The line editor opened (inputMode names the on-screen keyboard its characters need, as the
// inputmode attribute does) or closed (an empty inputMode): on a device without a keyboard the
// system's on-screen keyboard comes up while it is open. Its cursor is at Screen pixel
// (cursorX, cursorY), where a word that an input method is composing shows.
void page_set_typing_text(const char* inputMode, int cursorX, int cursorY);

// ---- js/words.js --------------------------------------------------------------------------

// What the screen says, in UTF-8 with a line of meaning a line, and the names of the keys it
// takes (separated by spaces) as the buttons shown. The page's live region says the remark on
// the key just taken when there is one, otherwise the lines that changed.
void page_say_screen(const char* words, const char* keys, const char* remark);

// ---- js/downloads.js ----------------------------------------------------------------------

// Starts the browser's download of the bytes under that name, and keeps a link to download
// them again; 0 when the browser refused.
int page_offer_download(const char* name, const uint8_t* bytes, std::size_t count);
// Whether ?record=1 asks for the session as a script: the page then shows its link, which
// downloads what web_session_script() gives at that moment.
int page_wants_recording();

// ---- js/draft.js --------------------------------------------------------------------------

// Whether the browser's storage keeps a session from before that the page can offer: answered
// at once, so that a visit with nothing kept (most of them) never sleeps for it.
int page_find_draft();
// The session page_find_draft found, offered to the applicant: the size of its script in UTF-8
// with a terminating zero when they go on with it, which page_draft_text then gives; 0
// otherwise (the kept one is then forgotten). Returns once the applicant has chosen.
int page_offer_draft();
void page_draft_text(char* text, int size);
// Keeps the session so far as the draft, or with an empty text forgets it.
void page_keep_draft(const char* script);

}  // extern "C"
