// A session recorded as a script replays exactly. The whole program runs on the headless
// machine fed the way a window's or a page's devices feed it: input that comes while the
// program waits, and input that comes while it is busy, at an input request or in a pause. Its
// session is recorded; the script is then replayed on a fresh machine, and every wait must show
// the same screen, and the run must write the same file and banner and end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "platform/pc/pc.h"
#include "platform/session/session.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

namespace fs = std::filesystem;
using platform::BiosKeystroke;

// ---- What the devices do, and when --------------------------------------------------------

struct Item {
  enum Kind {
    kWait,     // what follows comes at the next wait that finds everything before taken
    kNothing,  // that wait brings nothing, as time passing with a button held down
    kPause,    // what follows comes in the n-th pause after the last wait
    kRequest,  // what follows comes at the n-th input request after the last wait
    kExpect,   // looked at the next wait that finds everything before taken
    kKey,
    kMove,
    kButton,
    kClose,
    kPaste,
    kAway,
  } kind;
  int n = 0;
  BiosKeystroke key{};
  int x = 0, y = 0;
  bool down = false;
  std::function<void()> expect{};
  std::string text{};
};

Item Wait() {
  return {Item::kWait};
}
Item Nothing() {
  return {Item::kNothing};
}
Item InPause(int n) {
  return {Item::kPause, n};
}
Item AtRequest(int n) {
  return {Item::kRequest, n};
}
Item Expect(std::function<void()> expect) {
  return {.kind = Item::kExpect, .expect = std::move(expect)};
}
Item Key(uint8_t character) {
  return {.kind = Item::kKey, .key = {BiosKeystroke::kCharacter, character}};
}
Item Extended(uint8_t scanCode) {
  return {.kind = Item::kKey, .key = {BiosKeystroke::kExtended, scanCode}};
}
Item Move(int x, int y) {
  return {.kind = Item::kMove, .x = x, .y = y};
}
Item Press() {
  return {.kind = Item::kButton, .down = true};
}
Item Release() {
  return {.kind = Item::kButton, .down = false};
}
Item Close() {
  return {Item::kClose};
}
Item Paste(std::string text) {
  return {.kind = Item::kPaste, .text = std::move(text)};
}
// A finger lifts off the picture.
Item Away() {
  return {Item::kAway};
}

using Items = std::vector<Item>;

Items Typed(std::string_view text) {
  Items items;
  for (const char c : text) {
    items.push_back(Wait());
    items.push_back(Key(static_cast<uint8_t>(c)));
  }
  return items;
}

Items operator+(Items a, const Items& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Item kEnter = Key(platform::kEnterKey);
const Item kEsc = Key(platform::kEscKey);
const Item kDown = Extended(platform::kDownKey);

// From the start to page 1 of ARTIST, Enter on the menu.
Items ToThePage() {
  return {Wait(), kEnter};
}

// Saves from a page and ends: Esc, Y, a key on the instructions.
Items SaveAndEnd() {
  return {Wait(), kEsc, Wait(), Key('y'), Wait(), kEnter};
}

bool Typing() {
  return headless::Closing().typingText;
}

// ---- The session, recorded ----------------------------------------------------------------

uint64_t FrameHash() {
  static headless::Frame frame;
  headless::CaptureFrame(frame);
  uint64_t hash = 14695981039346656037u;
  const auto add = [&](const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  };
  add(frame.pixels, sizeof frame.pixels);
  add(&frame.palette[0][0], sizeof frame.palette);
  return hash;
}

struct Outcome {
  int status = 0;
  std::vector<uint64_t> frames;  // at each wait, before it takes its input
  std::string console;
  std::vector<std::string> files;  // name, then content
};

std::vector<std::string> FilesHere() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    files.push_back(entry.path().filename().string());
    files.push_back(ReadWholeFile(entry.path()));
  }
  return files;
}

bool KeepScript(void* context, std::size_t offset, std::string_view text) {
  auto& script = *static_cast<std::string*>(context);
  script.resize(std::min(offset, script.size()));
  script.append(text);
  return true;
}

class Feeder {
 public:
  // lenient: what was to come while the program was busy, and did not before it waited again,
  // comes at that wait instead.
  explicit Feeder(const Items& items, bool lenient = false) : items_(items), lenient_(lenient) {}

  bool AtWait(std::vector<uint64_t>& frames) {
    frames.push_back(FrameHash());
    pauses_ = requests_ = 0;
    if (platform::InputWaiting()) return true;
    while (next_ < items_.size() && items_[next_].kind == Item::kExpect) items_[next_++].expect();
    if (next_ == items_.size()) return false;
    const Item& item = items_[next_];
    if (item.kind == Item::kPause || item.kind == Item::kRequest) {
      if (!lenient_) {
        ADD_FAILURE() << "the program waited before busy item " << next_ << " came";
        return false;
      }
      ++next_;
      Give();
      return true;
    }
    ++next_;
    if (item.kind == Item::kWait) Give();
    return true;
  }

  void AtBusyPoint(headless::BusyPoint point) {
    const bool pause = point == headless::BusyPoint::kPause;
    const int count = pause ? ++pauses_ : ++requests_;
    if (next_ == items_.size()) return;
    const Item& item = items_[next_];
    if (item.kind == (pause ? Item::kPause : Item::kRequest) && item.n == count) {
      ++next_;
      Give();
    }
  }

  bool UsedUp() const { return next_ == items_.size(); }

 private:
  // The device items up to the next marker.
  void Give() {
    for (; next_ < items_.size(); ++next_) {
      const Item& item = items_[next_];
      if (item.kind == Item::kKey) {
        platform::DeviceKey(item.key);
      } else if (item.kind == Item::kMove) {
        platform::DevicePointer(item.x, item.y);
      } else if (item.kind == Item::kButton) {
        platform::DeviceButton(0, item.down);
      } else if (item.kind == Item::kClose) {
        platform::DeviceClose();
      } else if (item.kind == Item::kPaste) {
        platform::PasteText(item.text);
      } else if (item.kind == Item::kAway) {
        platform::PointerAway();
      } else {
        return;
      }
    }
  }

  const Items& items_;
  bool lenient_;
  std::size_t next_ = 0;
  int pauses_ = 0, requests_ = 0;
};

Outcome RecordSession(const Items& items, std::string& script, bool lenient = false) {
  ScratchDirectory directory;
  headless::MachineOptions options;
  options.dateFixed = true;
  options.date = kTestDate;
  headless::StartMachine(options);
  platform::StartRecording({KeepScript, &script, true}, kTestDate, "a test's session");
  Outcome run;
  Feeder feeder(items, lenient);
  headless::SetWaitHandler([&] { return feeder.AtWait(run.frames); });
  headless::SetBusyHandler([&](headless::BusyPoint point) { feeder.AtBusyPoint(point); });
  try {
    run.status = app::RunProgram();
  } catch (const headless::RunCutOff&) {
    run.status = headless::kCutOffStatus;
  }
  headless::SetWaitHandler(nullptr);
  headless::SetBusyHandler(nullptr);
  platform::FinishRecording();
  if (!lenient) {
    EXPECT_TRUE(feeder.UsedUp()) << "the program ended before the session's input was used up";
  }
  run.console = headless::ConsoleText();
  run.files = FilesHere();
  return run;
}

// Runs the script with a look at the screen at every wait that takes a line.
Outcome ReplayScript(const std::string& script) {
  ScratchDirectory directory;
  Outcome run;
  const headless::Steps recorded = headless::Lines(script);
  headless::Steps steps;
  steps.dateGiven = recorded.dateGiven;
  steps.date = recorded.date;
  headless::ForEachStep(recorded, [&](const headless::Step& step) {
    if (step.kind != headless::StepKind::Shot && step.kind != headless::StepKind::Call) {
      steps.Check([&] { run.frames.push_back(FrameHash()); });
    }
    steps.Add(step);
  });
  const headless::ReplayResult result = headless::Replay(steps, {}, app::RunProgram);
  run.status = result.status;
  EXPECT_EQ(result.left, 0);
  run.console = headless::ConsoleText();
  run.files = FilesHere();
  return run;
}

struct Case {
  const char* what;
  Items items;
  // What the session did, beyond replaying the same: the file it saved (none: nullptr), and a
  // line the script must hold.
  const char* saved;
  const char* scriptHolds;
};

// The replay of the recorded script shows the same screen at every wait and ends the same way.
void ExpectTheSameRun(const Outcome& session, const std::string& script) {
  const Outcome replay = ReplayScript(script);
  EXPECT_EQ(replay.status, session.status);
  EXPECT_EQ(replay.files, session.files);
  EXPECT_EQ(replay.console, session.console);
  // The session's last wait, where its input ran out, takes no line.
  const std::size_t waits = session.frames.size() - (session.status == 3 ? 1 : 0);
  ASSERT_EQ(replay.frames.size(), waits);
  for (std::size_t i = 0; i < waits; ++i) {
    ASSERT_EQ(replay.frames[i], session.frames[i]) << "the screens differ at wait " << i + 1;
  }
}

void ExpectReplaysTheSession(const Case& c) {
  SCOPED_TRACE(c.what);
  std::string script;
  const Outcome session = RecordSession(c.items, script);
  SCOPED_TRACE("script:\n" + script);
  ASSERT_EQ(script.rfind("date 1996-12-02\n", 0), 0u);
  if (c.scriptHolds != nullptr) {
    EXPECT_NE(script.find(std::string("\n") + c.scriptHolds + "\n"), std::string::npos)
        << c.scriptHolds;
  }
  if (c.saved == nullptr) {
    EXPECT_TRUE(session.files.empty());
  } else {
    ASSERT_EQ(session.files.size(), 2u);
    EXPECT_EQ(session.files[0], c.saved);
  }
  ExpectTheSameRun(session, script);
}

// ---- The rule, case by case ----------------------------------------------------------------

TEST(SessionRecording, WhatCameWhileTheProgramWaitedReplaysWaitForWait) {
  const Case cases[] = {
      {"one key a wait, a whole application",
       ToThePage() + Items{Wait(), kEnter} + Typed("neon") + Items{Wait(), kEnter} + SaveAndEnd(),
       "ARTIST.app", "type neon"},
      // Several keys come at one wait when the desktop is slow to wake the program: each is
      // taken at a wait of its own, as the PC's polling program took them.
      {"keys that come together at a wait",
       {Wait(), kDown, kEnter, Wait(), kEnter, Key('a'), Key('b'), kEnter, Wait(), kEsc, Key('y'),
        Wait(), kEnter},
       "WRITER.app",
       "type ab"},
      {"a move and a key at one wait: the move first",
       {Wait(), Move(160, 96), kEnter, Wait(), kEsc, Wait(), Key('n')},
       nullptr,
       "mouse 160 96"},
      // The wait after the press shows the program the button down, as the PC's polling did.
      {"a press and its release at one wait",
       ToThePage() + Items{Wait(), Move(150, 32), Press(), Release()} + Typed("zed") +
           Items{Wait(), kEnter} + SaveAndEnd(),
       "ARTIST.app", "press left\nidle\nrelease left"},
      // The paste reaches the editor at a wait and goes in a key at a time from there.
      {"a paste into the editor, lines and all",
       ToThePage() + Items{Wait(), kEnter, Wait(), Paste("ne\r\non\tx"), Wait(), kEnter} +
           SaveAndEnd(),
       "ARTIST.app", "paste ne on x"},
      // A tap: the press and the release where the finger was, then the pointer off the picture.
      {"a tap on a row",
       ToThePage() +
           Items{Wait(), Move(150, 41), Press(), Release(), Away(),
                 Expect([] { EXPECT_TRUE(Typing()); }), Wait(), Key('q'), Wait(), kEnter} +
           SaveAndEnd(),
       "ARTIST.app", "mouse away"},
      {"the close button on a page, then in the editor",
       ToThePage() + Items{Wait(), Close(), Wait(), kEsc, Wait(), kEnter} + Typed("x") +
           Items{Wait(), Close(), Wait(), Key('y'), Wait(), kEnter},
       "ARTIST.app", "close"},
  };
  for (const Case& c : cases) ExpectReplaysTheSession(c);
}

TEST(SessionRecording, KeysTypedWhileTheProgramIsBusyReplayAsTypedAhead) {
  const auto onRow = [](int row) { return [row] { EXPECT_EQ(form::Loop.Selection, row); }; };
  const Case cases[] = {
      // The page empties the keyboard before it is drawn, as on the PC.
      {"keys typed during the fade after the menu",
       {Wait(), kEnter, InPause(20), kDown, kDown, Expect(onRow(1)), Wait(), kEnter, Wait(),
        Key('k'), Wait(), kEnter},
       nullptr,
       "keys Enter Down Down"},
      // After a click on the menu the page still drops them: they come before the click's
      // release, which the busy program did not read either.
      {"keys typed during the fade after a click on the menu",
       {Wait(), Move(160, 96), Wait(), Press(), InPause(20), Release(), kDown, kDown,
        Expect(onRow(1)), Wait(), kEsc, Wait(), Key('n')},
       nullptr,
       "keys Down Down"},
      {"a key during the pause after an edit acts on the next pass",
       ToThePage() +
           Items{Wait(), kEnter, Wait(), kEnter, InPause(1), kDown, Expect(onRow(2)), Wait(),
                 kEnter} +
           Typed("qq") + Items{Wait(), kEnter} + SaveAndEnd(),
       "ARTIST.app", "keys Enter Down"},
      // The prompt empties the keyboard: the Y typed before it was drawn does not save.
      {"Esc and Y during the pause after an edit",
       ToThePage() +
           Items{Wait(), kEnter, Wait(), kEnter, InPause(1), kEsc, Key('y'), Wait(), Key('n')},
       nullptr, "keys Enter Esc y"},
      {"the close button in the editor, then a key during the pause",
       ToThePage() + Items{Wait(), kEnter} + Typed("x") +
           Items{Wait(), Close(), InPause(1), Key('y'), Wait(), Key('n')},
       nullptr, "keys Enter Esc y"},
      // The Down came with the Enter that ended the edit: it is still queued when the pause
      // after the edit brings another Enter, which comes after it.
      {"a key typed in a pause after keys still queued from the wait before",
       ToThePage() + Items{Wait(), kEnter, Wait(), kEnter, kDown, InPause(1), kEnter, Expect([] {
                             EXPECT_TRUE(Typing());
                             EXPECT_EQ(form::Loop.Selection, 2);
                           }),
                           Wait(), kEsc, Wait(), kEsc, Wait(), Key('n')},
       nullptr, "key Down"},
      {"a key at the request right after a wait",
       ToThePage() +
           Items{Wait(), kEnter, Wait(), Key('a'), AtRequest(1), Key('b'), Wait(), kEnter} +
           SaveAndEnd(),
       "ARTIST.app", "keys a b"},
      // More than the buffer holds with the wait's own key: the rest are dropped, as the PC
      // dropped them, and the page finds none of them.
      {"sixteen keys during a fade",
       Items{Wait(), kEnter, InPause(30)} + Items(16, Key('I')) +
           Items{Expect([] { EXPECT_EQ(form::Loop.CurrentPage, 1); }), Wait(), kEsc, Wait(),
                 Key('n')},
       nullptr, "keys Enter I I I I I I I I I I I I I I"},
      {"a key during the title's fade is the menu's",
       {InPause(5), kDown, Wait(), kEnter, Wait(), kEsc, Wait(), Key('n')},
       nullptr,
       "key Down"},
  };
  for (const Case& c : cases) ExpectReplaysTheSession(c);
}

TEST(SessionRecording, ThePointerWhileTheProgramIsBusyAndAHeldButton) {
  const Case cases[] = {
      // Neither a fade nor the pause after an edit reads the pointer: such a click is lost, as it
      // was on the PC.
      {"a click during the fade into the form",
       {Wait(), kEnter, InPause(20), Move(150, 32), Press(), Release(),
        Expect([] { EXPECT_FALSE(Typing()); }), Wait(), kEsc, Wait(), Key('n')},
       nullptr,
       "mouse 150 32"},
      {"a click during the pause after an edit",
       ToThePage() + Items{Wait(), kEnter, Wait(), kEnter, InPause(1), Move(150, 41), Press(),
                           Release(), Expect([] { EXPECT_FALSE(Typing()); }), Wait(), kEsc, Wait(),
                           Key('n')},
       nullptr, nullptr},
      // The program sees a held button on every pass: the editor opens while it is down, and
      // again after the edit.
      {"a button held down",
       ToThePage() + Items{Wait(),
                           Move(150, 32),
                           Wait(),
                           Press(),
                           Nothing(),
                           Expect([] { EXPECT_TRUE(Typing()); }),
                           Wait(),
                           Key('a'),
                           Wait(),
                           kEnter,
                           Nothing(),
                           Nothing(),
                           Expect([] { EXPECT_TRUE(Typing()); }),
                           Wait(),
                           kEsc,
                           Wait(),
                           Release(),
                           Wait(),
                           kEsc,
                           Wait(),
                           Key('n')},
       nullptr, "idle 2"},
      // The page reads the pointer as soon as it is drawn and clears what it read; the click
      // still counts, as the PC's program saw the button down when it looked again.
      {"a click that comes while the page is drawn",
       {Wait(), Move(150, 32), Wait(), kEnter, AtRequest(3), Press(), Release(),
        Expect([] { EXPECT_TRUE(Typing()); }), Wait(), kEsc, Wait(), kEsc, Wait(), Key('n')},
       nullptr,
       "press left"},
      // The release came with the press; the key typed in the pause after the toggle comes
      // after it, as it did.
      {"a key typed while busy after a click's release",
       ToThePage() + Items{Wait(), Move(150, 113), Wait(), Press(), Release(), InPause(1),
                           Extended(platform::kPgUpKey), Expect([] {
                             EXPECT_EQ(form::Loop.CurrentPage, 2);
                             EXPECT_EQ(form::Form.GeneralAnswers.sysopFlag, 'Y');
                           }),
                           Wait(), kEsc, Wait(), Key('n')},
       nullptr, "release left"},
      // Both came in the pause: the page's wait, a mouse read, takes the release first, so the
      // page does not see the button still down when it takes the key.
      {"a release and a key typed in the pause after the toggle",
       ToThePage() + Items{Wait(), Move(150, 113), Wait(), Press(), InPause(1), Release(),
                           Extended(platform::kPgUpKey), Expect([] {
                             EXPECT_EQ(form::Loop.CurrentPage, 2);
                             EXPECT_EQ(form::Form.GeneralAnswers.sysopFlag, 'Y');
                           }),
                           Wait(), kEsc, Wait(), Key('n')},
       nullptr, "release left"},
      // The program puts the pointer where it wants it first; a move before that is lost.
      {"a move during the title's fade",
       {InPause(5), Move(160, 96), Expect([] { EXPECT_EQ(form::Loop.Selection, 1); }), Wait(),
        kEsc},
       nullptr,
       nullptr},
  };
  for (const Case& c : cases) ExpectReplaysTheSession(c);
}

// Sessions made up at random from a fixed seed: keys, moves, clicks, a held button, pastes, a
// lifted finger and the close button, at waits, at requests and in pauses, wherever the program
// happens to be.
TEST(SessionRecording, SessionsMadeUpAtRandomReplayExactly) {
  const Item keys[] = {kEnter,
                       kEnter,
                       kEsc,
                       kDown,
                       kDown,
                       Extended(platform::kUpKey),
                       Extended(platform::kPgUpKey),
                       Extended(platform::kPgDnKey),
                       Extended(platform::kHomeKey),
                       Extended(platform::kDelKey),
                       Key(platform::kBackspaceKey),
                       Key('a'),
                       Key('7'),
                       Key('I'),
                       Key('Q'),
                       Key('y'),
                       Key('n'),
                       Key('r')};
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Items items;
    bool down = false;
    for (int event = 0; event < 60; ++event) {
      const int when = below(20);
      if (when < 12) {
        items.push_back(Wait());
      } else if (when < 16) {
        items.push_back(InPause(1 + below(12)));
      } else if (when < 19) {
        items.push_back(AtRequest(1 + below(4)));
      } else {
        items.push_back(down ? Nothing() : Wait());
      }
      for (int more = below(3) == 0 ? 2 : 1; more > 0; --more) {
        const int what = below(20);
        if (what < 12) {
          items.push_back(keys[below(static_cast<int>(std::size(keys)))]);
        } else if (what < 16) {
          // Mostly onto the rows' answers, where a click edits.
          items.push_back(Move(below(2) == 0 ? 150 : below(320), 20 + below(170)));
        } else if (what < 18) {
          down = !down;
          items.push_back(down ? Press() : Release());
        } else if (what < 19) {
          items.push_back(below(2) == 0 ? Paste("J\u00E9r\u00F4me 9\r\n-x") : Away());
        } else {
          items.push_back(Close());
        }
      }
    }
    std::string script;
    const Outcome session = RecordSession(items, script, true);
    SCOPED_TRACE("script:\n" + script);
    ExpectTheSameRun(session, script);
    if (HasFailure()) return;
  }
}

}  // namespace
