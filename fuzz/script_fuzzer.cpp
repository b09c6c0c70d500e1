// The replay tool's script reader, given any bytes as a script. It must either read them, or
// refuse them with a ScriptError that names one of the script's lines and says what is wrong
// in one line of text a terminal shows; never crash, hang or take memory that grows with the
// numbers in the script rather than with its text. What it read must come, as a run reaches
// it, to exactly the steps it counted, each one a line could make: keys the keyboard buffer can
// hold, a pointer on the Screen, a button, a shot's .png name, a paste of UTF-8.
//
// Run under libFuzzer with an RSS limit (scripts/fuzz), and over fuzz/script-seeds and
// fuzz/script-regressions in every build with tests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/formats/code_page_437.h"
#include "platform/headless/replay.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/platform.h"

namespace {

// Counting the steps of a script of a few kilobytes whose every line is idle 1000000 takes
// longer than a fuzzer's run should; such a count is checked up to here.
constexpr long kMostStepsWalked = 100'000;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "quor-appgen-script-fuzz: %s\n", what.c_str());
  std::abort();
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (platform::DecodeUtf8(text, i) < 0) return false;
  }
  return true;
}

void CheckStep(const headless::Step& step, int lines) {
  using headless::StepKind;
  if (step.line < 1 || step.line > lines) Fault("a step of line " + std::to_string(step.line));
  switch (step.kind) {
    case StepKind::Keys:
      if (step.keys.empty() ||
          step.keys.size() > static_cast<std::size_t>(platform::kKeyboardBufferKeys)) {
        Fault(std::to_string(step.keys.size()) + " keys in one step");
      }
      break;
    case StepKind::Mouse:
      if (step.x < 0 || step.x >= platform::kScreenWidth || step.y < 0 ||
          step.y >= platform::kScreenHeight) {
        Fault("the pointer off the Screen");
      }
      break;
    case StepKind::Press:
    case StepKind::Release:
      if (step.button < 0 || step.button > 2) Fault("button " + std::to_string(step.button));
      break;
    case StepKind::Shot:
      if (step.file.size() < 5 || step.file.substr(step.file.size() - 4) != ".png" ||
          step.file.find_first_of(" \t\n") != std::string::npos) {
        Fault("a shot named " + step.file);
      }
      break;
    case StepKind::Paste:
      if (step.file.empty() || !IsValidUtf8(step.file)) Fault("a paste that is no text");
      break;
    case StepKind::MouseAway:
    case StepKind::Close:
    case StepKind::Idle:
      break;
    case StepKind::Call:
    case StepKind::Lines:
      Fault("a step that no script line makes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (const char c : script) lines += c == '\n' ? 1 : 0;

  headless::Steps steps;
  try {
    steps = headless::Lines(script);
  } catch (const headless::ScriptError& problem) {
    if (problem.line < 1 || problem.line > lines) {
      Fault("an error on line " + std::to_string(problem.line) + " of " + std::to_string(lines));
    }
    const std::string_view message = problem.what();
    if (message.empty()) Fault("an error that says nothing");
    for (const char c : message) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) Fault("an error message with byte " + std::to_string(byte));
    }
    return 0;
  }

  if (steps.dateGiven && (steps.date.year < 1980 || steps.date.year > 2099)) {
    Fault("a date in " + std::to_string(steps.date.year));
  }
  // The text once, whatever the numbers in it.
  if (steps.list.size() > 1) Fault(std::to_string(steps.list.size()) + " parts for one script");
  long counted = 0;
  for (const headless::Step& step : steps.list) {
    if (step.kind != headless::StepKind::Lines || step.script.size() > size) {
      Fault("a script kept otherwise than as its text");
    }
    counted += step.steps;
  }
  if (counted > kMostStepsWalked) return 0;
  long made = 0;
  headless::ForEachStep(steps, [&](const headless::Step& step) {
    CheckStep(step, lines);
    ++made;
  });
  if (made != counted) {
    Fault(std::to_string(made) + " steps made of " + std::to_string(counted) + " counted");
  }
  return 0;
}
