#include "platform/web/page_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

#include "platform/formats/code_page_437.h"
#include "platform/formats/date.h"
#include "platform/host/host.h"
#include "platform/pacing/pacing.h"
#include "platform/pc/retrace_clock.h"
#include "platform/session/key_names.h"
#include "platform/session/script_input.h"
#include "platform/session/session.h"
#include "platform/web/page.h"

namespace web {

PageMachine Page;

namespace {

using platform::Pc;

// The grid is counted in whole microseconds since the page's origin, so that the retrace of a
// retrace's own instant is that retrace, however the page's clock rounds.
constexpr int64_t kTicksPerSecond = 1'000'000;

Milliseconds AtTicks(int64_t ticks) {
  return Page.origin + static_cast<Milliseconds>(ticks) * 1000.0 / kTicksPerSecond;
}

void KeepDraft();

// The on-screen keyboard a row's characters need, from the characters themselves: digits
// alone, digits and a phone number's signs, an address (an at sign among a few signs), or text.
const char* InputModeFor(std::string_view typed) {
  if (typed.empty()) return "text";
  if (typed.find_first_not_of("0123456789") == std::string_view::npos) return "numeric";
  if (typed.find_first_not_of("0123456789-+() ") == std::string_view::npos) return "tel";
  std::string signs;
  for (const char c : typed) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!plain && c != ' ' && signs.find(c) == std::string::npos) signs += c;
  }
  return signs.size() <= 6 && signs.find('@') != std::string::npos ? "email" : "text";
}

std::string Utf8(std::string_view codePage437) {
  std::string text;
  platform::AppendConsoleText(text, codePage437.data(), codePage437.size());
  return text;
}

// What the program last said about closing goes to the page before the page gets its turn: the
// system's keyboard for the line editor, the question before leaving, window.quorAppgen.
void TellThePage() {
  Page.status.closeMeaning = static_cast<uint8_t>(Pc.close.meaning);
  Page.status.unsavedAnswers = Pc.close.unsavedAnswers && !Page.status.ended ? 1 : 0;
  const bool typing = Pc.close.typingText && !Page.status.textMode;
  Page.status.typingText = typing ? 1 : 0;
  const std::string mode = typing ? InputModeFor(Pc.screen.TypedChars()) : "";
  if (mode != Page.typingShown || Pc.screen.cursorX != Page.cursorShownX ||
      Pc.screen.cursorY != Page.cursorShownY) {
    page_set_typing_text(mode.c_str(), Pc.screen.cursorX, Pc.screen.cursorY);
    Page.typingShown = mode;
    Page.cursorShownX = Pc.screen.cursorX;
    Page.cursorShownY = Pc.screen.cursorY;
  }
  KeepDraft();
  if (Pc.screen.changes != Page.saidChanges) {
    Page.saidChanges = Pc.screen.changes;
    page_say_screen(Utf8(Pc.screen.Text()).c_str(),
                    platform::ScreenKeyNames(Pc.screen.keys).c_str(),
                    Utf8(Pc.screen.Remark()).c_str());
  }
}

void ShowText() {
  if (!Page.textColoursAdded) {
    page_add_text_colours(TextColourRules().c_str());
    Page.textColoursAdded = true;
  }
  page_show_text_screen(TextScreenHtml(Page.text).c_str());
}

// The script stays whole in memory: the page's link may download it at any moment.
bool KeepScript(void*, std::size_t offset, std::string_view text) {
  Page.script.resize(std::min(offset, Page.script.size()));
  Page.script.append(text);
  ++Page.scriptChanges;
  return true;
}

// The browser keeps the session while there is something to lose, and forgets it once there
// is not: the answers saved, the program ended.
void KeepDraft() {
  if (Page.restoring) return;
  if (Page.status.unsavedAnswers != 0) {
    if (Page.draftKept != Page.scriptChanges) {
      page_keep_draft(Page.script.c_str());
      Page.draftKept = Page.scriptChanges;
    }
  } else if (Page.draftKept != 0) {
    page_keep_draft("");
    Page.draftKept = 0;
  }
}

// The session the browser kept, if the applicant goes on with it: read before the run's first
// wait for input, and brought back by MachineTakeEvents from that wait on. A draft that cannot
// be read is dropped.
void TakeDraft() {
  if (page_find_draft() == 0) return;
  const int size = page_offer_draft();
  if (size <= 0) return;
  std::string kept(static_cast<std::size_t>(size), '\0');
  page_draft_text(kept.data(), size);
  kept.resize(kept.size() - 1);
  // The browser keeps it until the program says there is nothing to lose.
  Page.draftKept = -1;
  if (platform::ReadScriptInput(kept, Page.restore)) {
    Page.restoring = !Page.restore.empty();
  } else {
    Page.restore.clear();
    platform::ReportError("quor-appgen: the answers kept in the browser cannot be read");
  }
}

// Until the program first waits for input it takes none and records none, and until its first
// picture is on the screen nothing else should hold that up (page.h, PageMachine::runSetUp).
void AfterFirstPicture() {
  if (Page.runSetUp) return;
  Page.runSetUp = true;
  TakeDraft();
  // A recorded run reads the date it started on, which its script names; a draft is only ever
  // brought back on the page, which reads the date when it saves.
  const platform::Date date = platform::Today();
  if (Page.recording) platform::FixDate(date);
  platform::StartRecording({KeepScript, nullptr, true}, date,
                           "recorded by the quor-appgen page as the session went; "
                           "quor-appgen-replay runs it again");
}

// The next unit of a kept session, as the one unit of input of this wait.
void BringBackNext() {
  if (Page.restoreNext < Page.restore.size()) {
    platform::ScriptInput& input = Page.restore[Page.restoreNext];
    if (--input.waits <= 0) ++Page.restoreNext;
    if (input.unit.kind == platform::InputUnit::Kind::kPaste) {
      QueuePaste(platform::Session.input, input.paste);
    } else {
      QueueUnit(platform::Session.input, input.unit);
    }
    return;
  }
  // All of it is back: from here on the page's own events and clock, and the picture as it is.
  Page.restoring = false;
  Page.restore.clear();
}

}  // namespace

Milliseconds Now() {
  return emscripten_get_now();
}

void Log(const char* kind) {
  if (Page.log) page_log_event(kind);
}

bool OpenPage(std::string& error) {
  Page.status = {};
  Page.log = page_wants_log() != 0;
  const std::string keyNames = platform::ScreenKeyNames(~platform::ScreenKeys{0});
  Page.textColoursAdded = false;
  if (page_set_up(&Page.status, Page.scriptText, sizeof Page.scriptText, Page.log ? 1 : 0,
                  keyNames.c_str()) == 0) {
    error = "the page has no canvas with the id \"screen\"";
    return false;
  }
  char date[16] = {};
  page_date_parameter(date, sizeof date);
  Page.dateFixed = false;
  if (date[0] != '\0') {
    Page.dateFixed = platform::ParseDate(date, Page.date);
    if (!Page.dateFixed) {
      platform::ReportError(
          "quor-appgen: ?date= takes a date YYYY-MM-DD between 1980-01-01 and 2099-12-31; "
          "using today's");
    }
  }
  Page.recording = page_wants_recording() != 0;
  // From the start, as the PC's keyboard buffer kept what was typed while the program started.
  ListenToPage();
  return true;
}

void StartMachine() {
  platform::StartPc(true, nullptr, false);
  platform::StartSession();
  ClearTextScreen(Page.text);
  const PageStatus kept = Page.status;
  Page.status = {};
  Page.status.frames = kept.frames;
  Page.status.waits = kept.waits;
  Page.status.presents = kept.presents;
  Page.status.saves = kept.saves;
  Page.origin = Now();
  platform::StartPacing(0, kTicksPerSecond);
  Page.frame.shownValid = false;
  Page.typingShown.clear();
  Page.cursorShownX = Page.cursorShownY = 0;
  Page.saidChanges = 0;
  Page.touchHoldingButton = -1;
  Page.touchPinched = false;
  page_set_typing_text("", 0, 0);
  Page.restore.clear();
  Page.restoreNext = 0;
  Page.restoring = false;
  Page.skippedTicks = 0;
  Page.draftKept = 0;
  if (Page.dateFixed) {
    platform::FixDate(Page.date);
  } else {
    platform::UnfixDate();
  }
  Page.script.clear();
  Page.scriptChanges = 0;
  Page.runSetUp = false;
  page_show_canvas();
  Log("start");
}

void EndRun() {
  platform::FinishRecording();
  Page.restoring = false;
  if (!Page.status.textMode) {
    platform::EnterTextMode(Pc.display);
    Page.status.textMode = 1;
  }
  ShowText();
  Page.status.ended = 1;
  TellThePage();
  Log("ended");
  page_await_start_again();
}

}  // namespace web

namespace platform {

using web::Page;

// ---- The PC's hooks and the waits' ---------------------------------------------------------

// The page's events come while the program sleeps, in its waits and pauses; a kept session
// being brought back brings one command at each wait.
void MachineTakeEvents() {
  if (Page.restoring && Session.input.programWaiting && !InputWaiting()) web::BringBackNext();
}

int64_t MachineNow() {
  return platform::MicrosecondsSince(Page.origin, web::Now()) + Page.skippedTicks;
}

// Nothing is shown of a kept session until all of it is back.
bool MachineFrameChanged() {
  return !Page.status.textMode && !Page.restoring &&
         platform::ComposeChangedFrame(Page.frame, Pc.display, Pc.mouse);
}

void MachinePresent() {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = Page.frame.palette[i];
    colours[i] =
        0xFF000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
  }
  for (int i = 0; i < platform::kScreenBytes; ++i) Page.rgba[i] = colours[Page.frame.pixels[i]];
  page_put_picture(Page.rgba);
  platform::MarkFrameShown(Page.frame);
  ++Page.status.presents;
  web::Log("present");
}

// Every sleep of the program goes through here, and it is the only time the page gets its turn.
// A kept session being brought back does not sleep: its clock skips to the deadline.
void MachineSleep(int64_t until, bool wakeOnInput) {
  if (!Page.runSetUp && page_first_picture_shown() != 0) web::AfterFirstPicture();
  if (Page.restoring && until != kNoDeadline) {
    Page.skippedTicks += std::max<int64_t>(0, until - MachineNow());
    return;
  }
  Page.restoring = false;
  web::TellThePage();
  page_sleep_until(
      until == kNoDeadline ? std::numeric_limits<double>::infinity() : web::AtTicks(until),
      wakeOnInput ? 1 : 0);
}

// window.quorAppgen.waiting is true only while the canvas shows what the program drew, so that
// whoever watches it sees the picture of the wait.
void MachineWaitBegins(bool everythingShown) {
  ++Page.status.waits;
  web::Log("wait");
  Page.status.waiting = everythingShown ? 1 : 0;
}

void MachineWaitEnds() {
  Page.status.waiting = 0;
}

// After the text mode nothing can be typed any more: the picture that took the keys is gone.
// Asked first by every wait for input: the run's set-up is done by then, at the latest.
bool MachineTakesInput() {
  web::AfterFirstPicture();
  return !Page.status.textMode;
}

void MachineRetrace() {
  ++Page.status.frames;
  web::Log("retrace");
}

// ---- What presents and reads the outside world ----------------------------------------------

void SetGraphicsMode() {
  EnterGraphicsMode(Pc.display);
}

// The text screen takes the picture's place here, blank as the mode switch leaves it.
void SetTextMode() {
  EnterTextMode(Pc.display);
  web::ClearTextScreen(Page.text);
  Page.status.textMode = 1;
  web::ShowText();
}

// Before the text mode the console is on no screen the applicant sees (the picture is), and
// the mode switch would clear it anyway.
bool ConsoleWrite(const char* bytes, std::size_t count) {
  if (!Page.status.textMode) return true;
  web::WriteTeletype(Page.text, bytes, count);
  web::ShowText();
  return true;
}

bool ConsoleWriteLineEnd() {
  return ConsoleWrite("\r\n", 2);
}

bool ConsoleSetColour(uint8_t foreground, bool blink) {
  if (Page.status.textMode) web::SetTextAttribute(Page.text, foreground, blink);
  return true;
}

void ReportError(const char* line) {
  page_report_error(line != nullptr ? line : "");
}

}  // namespace platform

// The session so far, for the page's link.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_session_script() {
  return web::Page.script.c_str();
}
