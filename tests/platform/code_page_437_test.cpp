// The PC's character bytes as a terminal shows them, and typed text back to those bytes, which
// every machine with a desktop keyboard types through.
#include "platform/formats/code_page_437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <string>

namespace {

std::string Text(const std::string& bytes) {
  std::string out;
  platform::AppendConsoleText(out, bytes.data(), bytes.size());
  return out;
}

// The C library's own code page 437 converter is an independent witness for the table.
TEST(CodePage437, UpperHalfMatchesTheSystemConverter) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<size_t>(-1));
    EXPECT_EQ(Text(std::string(1, static_cast<char>(byte))), std::string(out, outPointer))
        << "byte " << byte;
  }
  iconv_close(converter);
}

TEST(CodePage437, ControlBytesShowTheirPicturesExceptTheTeletypeOnes) {
  EXPECT_EQ(Text("A\x01\x02\x7F"), "A\u263A\u263B\u2302");
  EXPECT_EQ(Text(std::string("\0", 1)), " ");
  EXPECT_EQ(Text("\a\b\n\r"), "\a\b\n\r");
  EXPECT_EQ(Text("\x1B\x1A"), "\u2190\u2192");  // never a raw escape into the terminal
}

TEST(CodePage437, BytesComeBackFromTheirCharacters) {
  EXPECT_EQ(platform::CodePage437Byte(U'a'), 'a');
  EXPECT_EQ(platform::CodePage437Byte(U'\u00E9'), 0x82);
  EXPECT_EQ(platform::CodePage437Byte(U'\u2593'), 0xB2);
  EXPECT_EQ(platform::CodePage437Byte(U'\u263A'), -1);  // a picture of a control byte
  EXPECT_EQ(platform::CodePage437Byte(U'\u20AC'), -1);
}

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

// A marked letter goes in as its plain letter only where the row refuses it and takes that,
// in either case (the editor upper-cases); everything else goes in as before.
TEST(CodePage437, MarkedLettersFoldToPlainOnesWhereTheRowTakesOnlyThose) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kDigits = "1234567890";
  constexpr std::string_view kAnswer =
      "1234567890abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ'-.";
  struct Case {
    const char* typed;
    std::string_view row;
    const char* keys;
  };
  const Case cases[] = {
      {"J\u00E9r\u00F4me M\u00FCller", kLetters, "Jerome Muller"},
      {"\u00E9\u00E8\u00EA\u00EB\u00C9\u00FC\u00F1\u00E7\u00C7", kLetters, "eeeeEuncC"},
      {"Stra\u00DFe \u00C6sir \u0152uvre", kLetters, "Strasse AEsir OEuvre"},
      // Letters the code page lacks, from other Latin scripts.
      {"\u0141\u00F3d\u017A \u0218tefan Nguy\u1EC5n \u0130stanbul", kLetters,
       "Lodz Stefan Nguyen Istanbul"},
      // Signs that phones and word processors type for the plain ones.
      {"it\u2019s \u201Cok\u201D \u2013 \u2026", kAnswer, "it's ok - ..."},
      {"a\u00A0b\u3000c", kLetters, "a b c"},
      {"\uFF21\uFF42\uFF11", kAnswer, "Ab1"},
      // A row that takes neither keeps the byte as typed (and refuses it itself), and a sign
      // whose plain spelling it lacks is dropped as before.
      {"\u00E9", kDigits, "\x82"},
      {"\u2026\u0141", kDigits, ""},
      // With no editor open nothing folds: outside the editor a plain letter can be a key of
      // its own (a typed capital I turns the page).
      {"\u00E9\u00FC\u00CC", "", "\x82\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(platform::TextToCodePage437(c.typed, c.row), c.keys);
  }
}

TEST(CodePage437, ATerminalWithoutUtf8GetsTheNearestAscii) {
  std::string out;
  const char bytes[] = "\xC4\xB3\xDA\xCD\xBA\x82\x81\xDB\xB0\x01\x1A\xE1 ok\r\n\a\b";
  platform::AppendConsoleText(out, bytes, sizeof bytes - 1, false);
  EXPECT_EQ(out, "-|+=|eu#.o>B ok\r\n\a\b");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = platform::kCodePage437Ascii[byte];
    EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << byte;
  }
}

}  // namespace
