#include "platform/web/page_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/common/date.h"
#include "platform/common/retrace_clock.h"
#include "platform/web/page.h"

namespace web {

PageMachine Page;

namespace {

using platform::pc;

// The longest sleep in one wait for input. The program's wait is only inferred from its
// polling; should it ever be taken for waiting while it still had something to draw, the
// picture is late by this much at most rather than until the next event.
constexpr Milliseconds kLongestSleep = 100;

enum class PictureShown { kNothingNew, kShown, kTooSoon };

// The grid is counted in whole microseconds since the page's origin, so that the retrace of a
// retrace's own instant is that retrace, however the page's clock rounds.
constexpr platform::RetraceClock kGrid{0, 1'000'000};

int64_t Microseconds(Milliseconds when) {
  return platform::MicrosecondsSince(Page.origin, when);
}

int64_t RetraceAt(Milliseconds when) {
  return platform::RetraceAt(kGrid, Microseconds(when));
}

// The start of the next retrace strictly after that instant.
Milliseconds NextRetrace(Milliseconds when) {
  const int64_t next = platform::NextRetrace(kGrid, Microseconds(when));
  return Page.origin + static_cast<Milliseconds>(next) / 1000.0;
}

// What the program last said about closing goes to the page before the page gets its turn: the
// system's keyboard for the line editor, the question before leaving, window.quorAppgen.
void TellThePage() {
  Page.status.closeMeaning = static_cast<uint8_t>(pc.close.meaning);
  Page.status.unsavedAnswers = pc.close.unsavedAnswers && !Page.status.ended ? 1 : 0;
  const bool typing = pc.close.typingText && !Page.status.textMode;
  Page.status.typingText = typing ? 1 : 0;
  if (typing != Page.typingShown) SetTypingText(typing);
  Page.typingShown = typing;
}

// Every sleep of the program goes through here.
void Sleep(Milliseconds until, bool wakeOnInput) {
  TellThePage();
  SleepUntil(until, wakeOnInput);
}

// Puts the display's picture on the canvas if it differs from the one there, unless a picture
// went up in this retrace already.
PictureShown ShowPicture() {
  if (Page.status.textMode) return PictureShown::kNothingNew;
  if (!platform::ComposeChangedFrame(Page.frame, pc.display, pc.mouse)) {
    return PictureShown::kNothingNew;
  }
  const int64_t retrace = RetraceAt(Now());
  if (retrace == Page.shownRetrace) return PictureShown::kTooSoon;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = Page.frame.palette[i];
    colours[i] =
        0xFF000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
  }
  for (int i = 0; i < platform::kScreenBytes; ++i) Page.rgba[i] = colours[Page.frame.pixels[i]];
  PutPicture(Page.rgba);
  platform::MarkFrameShown(Page.frame);
  Page.shownRetrace = retrace;
  ++Page.status.presents;
  Log("present");
  return PictureShown::kShown;
}

// The program is busy and asks for input without waiting: a picture it drew goes up at the
// next retrace, looked for once per retrace so that the busy requests stay cheap.
void ShowPictureWhileBusy() {
  const int64_t retrace = RetraceAt(Now());
  if (retrace == Page.checkedRetrace) return;
  Page.checkedRetrace = retrace;
  ShowPicture();
}

// The program waits for input: what it drew goes up, and the page sleeps until an event comes,
// or until a picture that was too soon for its retrace can go up.
// window.quorAppgen.waiting is true only while the canvas shows what the program drew, so that
// whoever watches it sees the picture of the wait.
void WaitForInput() {
  ++Page.status.waits;
  Log("wait");
  Milliseconds until = Now() + kLongestSleep;
  if (ShowPicture() == PictureShown::kTooSoon) {
    until = NextRetrace(Now());
  } else {
    Page.status.waiting = 1;
  }
  Sleep(until, true);
  Page.status.waiting = 0;
  ShowPicture();
}

void ShowText() {
  ShowTextScreen(TextScreenHtml(Page.text).c_str());
}

// The script stays whole in memory: the page's link may download it at any moment.
bool KeepScript(void*, std::size_t offset, std::string_view text) {
  Page.script.resize(std::min(offset, Page.script.size()));
  Page.script.append(text);
  return true;
}

}  // namespace

Milliseconds Now() {
  return emscripten_get_now();
}

void Log(const char* kind) {
  if (Page.log) LogPageEvent(kind);
}

bool OpenPage(std::string& error) {
  Page.status = {};
  Page.log = PageWantsLog();
  if (!SetUpPage(&Page.status, Page.log)) {
    error = "the page has no canvas with the id \"screen\"";
    return false;
  }
  char date[16] = {};
  DateParameter(date, sizeof date);
  Page.dateFixed = false;
  if (date[0] != '\0') {
    Page.dateFixed = platform::ParseDate(date, Page.date);
    if (!Page.dateFixed) {
      platform::ReportError(
          "quor-appgen: ?date= takes a date YYYY-MM-DD between 1980-01-01 and 2099-12-31; "
          "using today's");
    }
  }
  Page.recording = PageWantsRecording();
  ListenToPage();
  return true;
}

void StartMachine() {
  platform::StartPc(true, nullptr, false);
  ClearTextScreen(Page.text);
  const PageStatus kept = Page.status;
  Page.status = {};
  Page.status.frames = kept.frames;
  Page.status.waits = kept.waits;
  Page.status.presents = kept.presents;
  Page.status.saves = kept.saves;
  Page.origin = Now();
  Page.shownRetrace = -1;
  Page.checkedRetrace = -1;
  Page.frame.shownValid = false;
  Page.typingShown = false;
  Page.touchHoldingButton = -1;
  SetTypingText(false);
  Page.runDateFixed = false;
  if (Page.recording) {
    Page.runDate = platform::Today();
    Page.runDateFixed = true;
    Page.script.clear();
    platform::StartRecording({KeepScript, nullptr, true}, Page.runDate,
                             "recorded by the quor-appgen page as the session went; "
                             "quor-appgen-replay runs it again");
  }
  ShowCanvas();
  Log("start");
}

void EndRun() {
  platform::FinishRecording();
  if (!Page.status.textMode) {
    platform::EnterTextMode(pc.display);
    Page.status.textMode = 1;
  }
  ShowText();
  Page.status.ended = 1;
  TellThePage();
  Log("ended");
  AwaitStartAgain();
}

}  // namespace web

namespace platform {

using web::Page;

// ---- The PC's hooks -------------------------------------------------------------------------

// The page's events come while the program sleeps, in its waits and pauses.
void MachineTakeEvents() {}

// After the text mode nothing can be typed any more: the picture that took the keys is gone.
bool MachineWaitForInput() {
  if (Page.status.textMode) {
    web::Sleep(web::NextRetrace(web::Now()), false);
    return false;
  }
  if (platform::InputWaiting()) return true;
  web::WaitForInput();
  return true;
}

void MachineBusyPoll() {
  web::ShowPictureWhileBusy();
}

// ---- What waits, presents and reads the outside world ---------------------------------------

void SetGraphicsMode() {
  EnterGraphicsMode(pc.display);
}

// The text screen takes the picture's place here, blank as the mode switch leaves it.
void SetTextMode() {
  EnterTextMode(pc.display);
  web::ClearTextScreen(Page.text);
  Page.status.textMode = 1;
  web::ShowText();
}

void WaitRetrace() {
  const web::Milliseconds retrace = web::NextRetrace(web::Now());
  while (web::Now() < retrace) web::Sleep(retrace, false);
  ++Page.status.frames;
  web::Log("retrace");
  web::ShowPicture();
  platform::ProgramPaused();
}

void* AllocateMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

Date Today() {
  if (Page.dateFixed) return Page.date;
  if (Page.runDateFixed) return Page.runDate;
  return LocalDate(std::time(nullptr));
}

// Keys typed meanwhile are kept in the buffer; a picture drawn before the wait goes up at once.
void WaitMilliseconds(uint16_t milliseconds) {
  const web::Milliseconds deadline = web::Now() + milliseconds;
  for (;;) {
    const web::Milliseconds now = web::Now();
    if (now >= deadline) {
      platform::ProgramPaused();
      return;
    }
    web::Milliseconds until = deadline;
    if (web::ShowPicture() == web::PictureShown::kTooSoon) {
      until = std::min(until, web::NextRetrace(now));
    }
    web::Sleep(until, false);
  }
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

}  // namespace platform

// The session so far, for the page's link.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_session_script() {
  return web::Page.script.c_str();
}
