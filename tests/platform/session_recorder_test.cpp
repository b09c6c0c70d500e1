#include "platform/session/session_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using platform::BiosKeystroke;
using platform::InputUnit;
using Kind = InputUnit::Kind;

// A sink that keeps what it was given, and how often it was given something.
struct Kept {
  std::string text;
  std::vector<std::size_t> offsets;
  bool fails = false;
};

bool Keep(void* context, std::size_t offset, std::string_view text) {
  auto& kept = *static_cast<Kept*>(context);
  if (kept.fails) return false;
  kept.offsets.push_back(offset);
  kept.text.resize(std::min(offset, kept.text.size()));
  kept.text.append(text);
  return true;
}

BiosKeystroke Char(uint8_t c) {
  return {BiosKeystroke::kCharacter, c};
}

InputUnit Keys(std::vector<BiosKeystroke> keys) {
  InputUnit unit{.kind = Kind::kKeys};
  for (BiosKeystroke key : keys) unit.keys[unit.keyCount++] = key;
  return unit;
}

InputUnit Button(bool down) {
  return {.kind = Kind::kButton, .button = 0, .down = down};
}

// What a wait brought, or keys that joined the last wait's while the program was busy.
struct Event {
  InputUnit unit;
  std::vector<BiosKeystroke> joined{};
  std::vector<BiosKeystroke> closeKeys{};
};

std::string Recorded(const std::vector<Event>& events, bool rewrites = true) {
  Kept kept;
  platform::SessionRecorder recorder{};
  platform::StartRecording(recorder, {Keep, &kept, rewrites}, "date 1996-12-02\n");
  for (const Event& event : events) {
    platform::RecordUnit(recorder, event.unit, event.closeKeys.data(),
                         static_cast<int>(event.closeKeys.size()));
    for (BiosKeystroke key : event.joined) platform::RecordJoinedKey(recorder, key);
  }
  platform::FinishRecording(recorder);
  return kept.text.substr(16);
}

TEST(SessionRecorder, EachWaitIsOneLineAndLinesThatBelongTogetherAreOne) {
  const BiosKeystroke enter = Char(platform::kEnterKey), esc = Char(platform::kEscKey);
  const BiosKeystroke down = {BiosKeystroke::kExtended, platform::kDownKey};
  const struct {
    const char* what;
    std::vector<Event> events;
    const char* script;
  } cases[] = {
      {"typed characters",
       {{Keys({Char('n')})}, {Keys({Char('e')})}, {Keys({Char('o')})}},
       "type neo\n"},
      // An editor may strip a line's trailing spaces; a key line keeps them.
      {"trailing spaces",
       {{Keys({Char('a')})}, {Keys({Char(' ')})}, {Keys({Char(' ')})}},
       "type a\nkey Space\nkey Space\n"},
      {"keys by name",
       {{Keys({enter})}, {Keys({down})}, {Keys({Char(1)})}, {Keys({Char(9)})}},
       "key Enter\nkey Down\nkey Ctrl+A\nkey Tab\n"},
      {"code page 437 characters as UTF-8",
       {{Keys({Char(0x82)})}, {Keys({Char(0x82), enter})}},
       "type \xC3\xA9\nkeys \xC3\xA9 Enter\n"},
      {"keys typed ahead", {{Keys({Char('a'), Char(' '), down})}}, "keys a Space Down\n"},
      // Keys typed while the program was busy went into the buffer with the wait's own.
      {"keys joining a key", {{Keys({enter}), {down, down}}}, "keys Enter Down Down\n"},
      {"keys joining typed characters",
       {{Keys({Char('a')})}, {Keys({Char('b')}), {esc, Char('y')}}},
       "type a\nkeys b Esc y\n"},
      {"keys joining the close",
       {{{.kind = Kind::kClose}, {Char('y')}, {enter, esc}}},
       "# the close button, then keys typed while the program was busy\nkeys Enter Esc y\n"},
      {"the close alone",
       {{{.kind = Kind::kClose}}, {{.kind = Kind::kClose}, {}, {esc}}},
       "close\nclose\n"},
      {"a press and the release at the next wait",
       {{Button(true)}, {Button(false)}},
       "click left\n"},
      {"a press, a wait with it down, the release",
       {{Button(true)}, {{.kind = Kind::kNothing}}, {Button(false)}},
       "press left\nidle\nrelease left\n"},
      {"waits that brought nothing",
       {{{.kind = Kind::kNothing}},
        {{.kind = Kind::kNothing}},
        {{.kind = Kind::kNothing}},
        {{.kind = Kind::kMove, .x = 319, .y = 0}},
        {{.kind = Kind::kNothing}}},
       "idle 3\nmouse 319 0\nidle\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Recorded(c.events), c.script);
    // A sink that cannot go back gets the same lines, each once it is whole.
    EXPECT_EQ(Recorded(c.events, false), c.script);
  }
}

// A script line holds no line break: the paste makes spaces of them anyway.
TEST(SessionRecorder, APasteIsOneLineAndTheLiftedFingerOneToo) {
  Kept kept;
  platform::SessionRecorder recorder{};
  platform::StartRecording(recorder, {Keep, &kept, true}, "");
  platform::RecordPaste(recorder, "Zero\r\nKool\tJ\xC3\xA9r\xC3\xB4me\n\xFF!");
  platform::RecordUnit(recorder, {.kind = Kind::kAway}, nullptr, 0);
  // A paste of nothing but what no script can say changes nothing: a wait with nothing.
  platform::RecordPaste(recorder, "\xFF");
  platform::FinishRecording(recorder);
  EXPECT_EQ(kept.text, "paste Zero Kool J\xC3\xA9r\xC3\xB4me !\nmouse away\nidle\n");
}

TEST(SessionRecorder, TheOpenLineIsWrittenAtOnceAndOverWhenItChanges) {
  Kept kept;
  platform::SessionRecorder recorder{};
  platform::StartRecording(recorder, {Keep, &kept, true}, "date 1996-12-02\n");
  platform::RecordUnit(recorder, Keys({Char('h')}), nullptr, 0);
  EXPECT_EQ(kept.text, "date 1996-12-02\ntype h");
  platform::RecordUnit(recorder, Keys({Char('i')}), nullptr, 0);
  EXPECT_EQ(kept.text, "date 1996-12-02\ntype hi");
  platform::RecordUnit(recorder, Button(true), nullptr, 0);
  EXPECT_EQ(kept.text, "date 1996-12-02\ntype hi\npress left");
  EXPECT_EQ(kept.offsets, (std::vector<std::size_t>{0, 16, 16, 16, 24}));
  // A sink that fails ends the recording: nothing more is put to it.
  kept.fails = true;
  platform::RecordUnit(recorder, Button(false), nullptr, 0);
  EXPECT_FALSE(recorder.on);
  kept.fails = false;
  platform::RecordUnit(recorder, Keys({Char('x')}), nullptr, 0);
  platform::FinishRecording(recorder);
  EXPECT_EQ(kept.text, "date 1996-12-02\ntype hi\npress left");
}

}  // namespace
