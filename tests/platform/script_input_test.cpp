// A session the page kept, read back unit by unit: exactly the input the replay tool's reader
// finds in the same script, so that what the page brings back is what a replay would play.
#include "platform/session/script_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/replay.h"
#include "support/file_text.h"

namespace {

using platform::InputUnit;
using Kind = InputUnit::Kind;

// The replay tool's steps as the units their waits take.
std::vector<platform::ScriptInput> StepsAsInput(std::string_view script) {
  std::vector<platform::ScriptInput> inputs;
  // Each step becomes at most one unit with a wait count of 1, so this side never folds repeated
  // waits together; Describe evens that out before the comparison.
  headless::ForEachStep(headless::Lines(script), [&inputs](const headless::Step& step) {
    InputUnit unit{};
    std::string paste;
    switch (step.kind) {
      case headless::StepKind::Keys:
        unit.kind = Kind::kKeys;
        // All the keys of one step go into one unit, in script order, because a keys line brings
        // them on a single wait.
        for (const headless::ScriptKey key : step.keys) {
          unit.keys[unit.keyCount++] = {key.extended ? platform::BiosKeystroke::kExtended
                                                     : platform::BiosKeystroke::kCharacter,
                                        key.code};
        }
        break;
      case headless::StepKind::Paste:
        unit.kind = Kind::kPaste;
        // For a paste step the file field carries the text to paste, which is what ScriptInput
        // keeps beside its unit.
        paste = step.file;
        break;
      case headless::StepKind::Mouse:
        // Assigning a whole unit puts the fields not named here back to their defaults, so a move
        // carries no keys and no button.
        unit = {.kind = Kind::kMove,
                .x = static_cast<int16_t>(step.x),
                .y = static_cast<int16_t>(step.y)};
        break;
      case headless::StepKind::MouseAway:
        unit.kind = Kind::kAway;
        break;
      case headless::StepKind::Press:
      case headless::StepKind::Release:
        unit = {.kind = Kind::kButton,
                .button = static_cast<uint8_t>(step.button),
                .down = step.kind == headless::StepKind::Press};
        break;
      case headless::StepKind::Close:
        unit.kind = Kind::kClose;
        break;
      case headless::StepKind::Idle:
        unit.kind = Kind::kNothing;
        break;
      case headless::StepKind::Shot:
      case headless::StepKind::Call:
      case headless::StepKind::Lines:
        // These steps give the program no input. Returning from the lambda skips the push below,
        // so they leave no trace in the list.
        return;
    }
    inputs.push_back({unit, paste, 1});
  });
  return inputs;
}

// A unit for several waits counts as that many.
std::string Describe(const std::vector<platform::ScriptInput>& inputs) {
  std::string text;
  for (const platform::ScriptInput& input : inputs) {
    // Writing one line per wait makes the two sides comparable: a single unit with waits 3 and
    // three units with waits 1 both give three equal lines.
    for (long wait = 0; wait < input.waits; ++wait) {
      const InputUnit& u = input.unit;
      text += std::to_string(static_cast<int>(u.kind)) + ":";
      for (int i = 0; i < u.keyCount; ++i) {
        text += std::to_string(static_cast<int>(u.keys[i].kind)) + "/" +
                std::to_string(u.keys[i].value) + " ";
      }
      text += std::to_string(u.x) + "," + std::to_string(u.y) + " " + std::to_string(u.button) +
              (u.down ? "d " : "u ") + input.paste + "\n";
    }
  }
  return text;
}

TEST(ScriptInput, ReadsBackWhatTheReplayToolReads) {
  // Mixes input with lines that bring none (date, comment, shot). The trailing space after kool
  // must be read as a typed key, and the last line ends in CR LF to show that the CR is not taken
  // as part of the key name.
  const std::string every =
      "date 1996-12-02\n# a comment\ntype zero kool \nkey Enter\nkeys Down Down Ctrl+A @\n"
      "paste J\u00F6rg, 12\nmouse 150 31\nmouse away\nclick left\npress right\nidle 3\n"
      "release right\nshot a.png\nclose\nkey Space\r\n";
  for (const std::string& script :
       {every, TestData("coder-keys.script"), TestData("distro-pointer.script"),
        TestData("every-answer-full.script")}) {
    std::vector<platform::ScriptInput> read;
    EXPECT_TRUE(platform::ReadScriptInput(script, read));
    EXPECT_EQ(Describe(read), Describe(StepsAsInput(script)));
  }
}

TEST(ScriptInput, SaysWhenALineIsNotInput) {
  // Covers values out of range (x 320, idle 0), missing or extra words, and unknown names.
  for (const char* line : {"mouse 320 1", "mouse 1", "key Nope", "keys", "press thumb", "type",
                           "idle many", "idle 0", "close now", "wave"}) {
    std::vector<platform::ScriptInput> read;
    // A good line comes first, so the reader has to report failure even after it has already read
    // some input.
    EXPECT_FALSE(platform::ReadScriptInput(std::string("key Enter\n") + line + "\n", read)) << line;
  }
}

}  // namespace
