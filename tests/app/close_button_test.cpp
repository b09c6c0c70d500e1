// The window's close button: what the program says it means at each of its screens, and the
// program's reaction to it, run through the replay tool's engine and compared with the keys
// the close stands for there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/driver.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "platform/platform.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/test_date.h"

namespace {

using platform::CloseMeaning;

// What the program said at each wait of a run that edits the handle and leaves.
TEST(CloseMeaning, TheProgramSaysItAtEachScreen) {
  std::vector<headless::CloseView> said;
  const auto note = [&said] {
    if (said.empty() || said.back().said != headless::Closing().said) {
      said.push_back(headless::Closing());
    }
  };
  headless::Steps steps;
  for (const char* key : {"Enter", "Enter", "a", "Enter", "Esc", "n"}) {
    steps.Check(note).Lines(std::string("key ") + key);
  }
  ScratchDirectory scratch;
  const headless::ReplayResult result =
      headless::Replay(steps, {.dateFixed = true, .date = kTestDate}, app::RunProgram);
  EXPECT_EQ(result.status, 0);

  struct Expected {
    const char* screen;
    CloseMeaning meaning;
    bool typingText, unsavedAnswers;
  };
  const Expected expected[] = {
      {"menu", CloseMeaning::kEsc, false, false},
      {"page", CloseMeaning::kEsc, false, false},
      {"editor", CloseMeaning::kEnterThenEsc, true, false},
      // An answer being typed is not saved yet.
      {"editor with an answer typed", CloseMeaning::kEnterThenEsc, true, true},
      {"page after the edit", CloseMeaning::kEsc, false, true},
      {"save prompt", CloseMeaning::kNothing, false, true},
  };
  ASSERT_EQ(said.size(), std::size(expected));
  for (std::size_t i = 0; i < said.size(); ++i) {
    SCOPED_TRACE(expected[i].screen);
    EXPECT_EQ(said[i].meaning, expected[i].meaning);
    EXPECT_EQ(said[i].typingText, expected[i].typingText);
    EXPECT_EQ(said[i].unsavedAnswers, expected[i].unsavedAnswers);
    EXPECT_FALSE(said[i].pending);
  }
}

// Everything a run leaves: its result, its console, and every file it wrote (shots included).
struct Outcome {
  int status = 0;
  long frames = 0, waitedMs = 0;
  long left = 0;
  std::string console;
  std::map<std::string, std::string> files;
};

Outcome RunScript(const std::string& script, const std::function<void()>& fault) {
  ScratchDirectory where;
  headless::ResetFileState();
  if (fault) fault();
  headless::ReplayOptions options;
  options.dateFixed = true;
  options.date = kTestDate;
  const headless::ReplayResult result =
      headless::Replay(headless::Lines(script), options, app::RunProgram, "close");
  headless::ResetFileState();
  Outcome outcome{result.status, result.frames,           result.waitedMs,
                  result.left,   headless::ConsoleText(), {}};
  for (const auto& entry : std::filesystem::directory_iterator(where.path())) {
    outcome.files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  }
  return outcome;
}

// A close at each screen does what the keys it stands for there do: the same pictures, the
// same file, the same end. On the save prompt and the failed-save line it does nothing, so the
// keys script simply leaves the line out.
TEST(CloseMeaning, TheProgramReactsAtEachScreenAsItsKeysWould) {
  struct Case {
    const char* screen;
    const char* withClose;
    const char* withKeys;
    std::function<void()> fault;
  };
  const Case cases[] = {
      {"role menu: ends", "shot a.png\nclose\n", "shot a.png\nkey Esc\n", {}},
      {"page 1: the save prompt",
       "key Enter\nclose\nshot a.png\nkey n\n",
       "key Enter\nkey Esc\nshot a.png\nkey n\n",
       {}},
      {"page 2: the save prompt",
       "key Enter\nkey PgUp\nclose\nshot a.png\nkey y\nkey Enter\n",
       "key Enter\nkey PgUp\nkey Esc\nshot a.png\nkey y\nkey Enter\n",
       {}},
      {"page 1 editor: the text is kept, then the save prompt",
       "key Enter\nkey Enter\ntype neon\nclose\nshot a.png\nkey y\nshot b.png\nkey Enter\n",
       "key Enter\nkey Enter\ntype neon\nkeys Enter Esc\nshot a.png\nkey y\nshot b.png\n"
       "key Enter\n",
       {}},
      {"page 2 editor: the text is kept, then the save prompt",
       "key Enter\nkey PgUp\nkey Enter\ntype c and asm\nclose\nshot a.png\nkey y\nkey Enter\n",
       "key Enter\nkey PgUp\nkey Enter\ntype c and asm\nkeys Enter Esc\nshot a.png\nkey y\n"
       "key Enter\n",
       {}},
      {"page after an edit: the save prompt",
       "key Enter\nkey Enter\ntype x\nkey Enter\nclose\nshot a.png\nkey y\nkey Enter\n",
       "key Enter\nkey Enter\ntype x\nkey Enter\nkey Esc\nshot a.png\nkey y\nkey Enter\n",
       {}},
      {"save prompt: stays standing, also when closed again",
       "key Enter\nkey Esc\nclose\nshot a.png\nclose\nshot b.png\nkey Esc\nshot c.png\nkey Esc\n"
       "key n\n",
       "key Enter\nkey Esc\nshot a.png\nshot b.png\nkey Esc\nshot c.png\nkey Esc\nkey n\n",
       {}},
      {"failed-save line: stays standing", "key Enter\nkey Esc\nkey y\nclose\nshot a.png\nkey n\n",
       "key Enter\nkey Esc\nkey y\nshot a.png\nkey n\n", [] { headless::FailNextFileCreate(); }},
      {"instructions: ends",
       "key Enter\nkey Esc\nkey y\nshot a.png\nclose\n",
       "key Enter\nkey Esc\nkey y\nshot a.png\nkey Esc\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const Outcome closed = RunScript(c.withClose, c.fault);
    const Outcome typed = RunScript(c.withKeys, c.fault);
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.left, 0);
    EXPECT_EQ(closed.status, typed.status);
    EXPECT_EQ(closed.frames, typed.frames);
    EXPECT_EQ(closed.waitedMs, typed.waitedMs);
    EXPECT_EQ(closed.console, typed.console);
    EXPECT_EQ(closed.files, typed.files);
    EXPECT_TRUE(closed.files.count("a.png"));
  }
}

}  // namespace
