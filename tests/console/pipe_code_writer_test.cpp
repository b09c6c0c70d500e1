/*
 * Runs bar-coded strings through the console writer on a headless machine and compares what the
 * console then holds. Write starts the machine anew on each call, so the exact comparisons rely on
 * no text or colour carrying over.
 */
#include "console/pipe_code_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"
#include "runtime/run_time_error.h"

namespace {

std::string Write(std::string_view text, bool colour) {
  headless::MachineOptions options;
  options.consoleColour = colour;
  headless::StartMachine(options);
  console::PipeCodeWriter(text);
  return headless::ConsoleText();
}

TEST(PipeCodeWriter, CodesInPlainText) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // Code 16 takes a two-digit count of spaces, so |1605 gives five; a count of 00 or none gives
  // one. Unknown or cut-short codes print as they stand, while colour codes vanish.
  const Case cases[] = {
      {"", ""},
      {"plain text, no bar", "plain text, no bar"},
      {"a|LN", "a\n"},
      {"a|LN|LN", "a\n\n"},
      {"x|ln|Ln|lNy", "x\n\n\ny"},
      {"|1605|", "     |"},
      {"[|1612]", "[            ]"},
      {"[|1600]", "[ ]"},
      {"|AB|1A|", "|AB|1A|"},
      {"|07grey", "grey"},
      {"end|", "end|"},
      {"end|L", "end|L"},
      {"end|16", "end "},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.text, false), c.shown) << c.text;
}

// Going from 20 to 4 keeps the red, so only blink-off (SGR 25) is written.
TEST(PipeCodeWriter, ColoursBecomeTerminalAttributes) {
  // Colour 9 is light blue (SGR 94), 1 blue (34), 8 dark grey (90).
  EXPECT_EQ(Write("|09a|01b|08c", true), "\x1b[94ma\x1b[34mb\x1b[90mc");
  // The same code twice sets the colour once.
  EXPECT_EQ(Write("|04a|04b", true), "\x1b[31mab");
  // 17..99 blink: 20 is blinking red.
  EXPECT_EQ(Write("|20x|04y", true), "\x1b[31;5mx\x1b[25my");
}

TEST(PipeCodeWriter, CodePage437LineCharacters) {
  EXPECT_EQ(Write("\xC4\xC4", false), "\u2500\u2500");
}

TEST(PipeCodeWriter, FailedConsoleWriteIsARunTimeError) {
  headless::StartMachine({});
  headless::FailConsoleWritesFrom(3);
  try {
    console::PipeCodeWriter("abcdef");
    // Without this, a writer that returned normally would pass.
    FAIL() << "no run-time error";
  } catch (const runtime::RunTimeError& error) {
    EXPECT_EQ(error.code, runtime::kDiskWriteError);
  }
}

}  // namespace
