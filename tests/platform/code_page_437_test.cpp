// Typed text to the PC's bytes: what every machine with a desktop keyboard types through.
#include "platform/common/code_page_437.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage437, TypedTextBecomesCodePage437AndWhatItLacksIsDropped) {
  EXPECT_EQ(platform::TextToCodePage437("Az 9@"), "Az 9@");
  // e acute, u umlaut, pound sign, Greek beta as the German sharp s: all in the code page.
  EXPECT_EQ(platform::TextToCodePage437("\xC3\xA9\xC3\xBC\xC2\xA3\xC3\x9F"), "\x82\x81\x9C\xE1");
  // The euro sign, a CJK character and an emoji have no byte there.
  EXPECT_EQ(platform::TextToCodePage437("a\xE2\x82\xAC"
                                        "b\xE4\xB8\xAD"
                                        "c\xF0\x9F\x98\x80"),
            "abc");
  // Broken sequences are skipped without taking the next character with them.
  EXPECT_EQ(platform::TextToCodePage437("\xC3"
                                        "x\x80y\xE2\x82"),
            "xy");
  // An overlong encoding of a slash is not a slash.
  EXPECT_EQ(platform::TextToCodePage437("\xC0\xAF"), "");
}

}  // namespace
