// The page's key names against the BIOS bytes, and its text screen's teletype and page text.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/web/keys.h"
#include "platform/web/text_screen.h"

namespace {

using web::PageKey;

// One key press, with the name and modifiers the browser reports, and what the page must make of
// it.
struct KeyCase {
  const char* key;
  web::KeyModifiers modifiers;
  PageKey::Kind kind;
  uint8_t value;
  // True when the page takes the press for itself; false leaves the browser free to act on it.
  bool keepFromBrowser;
};

// The flags are Ctrl, Alt, Meta and Shift, in that order; where the fourth is left out, Shift
// keeps its default.
constexpr web::KeyModifiers kPlain{false, false, false};
constexpr web::KeyModifiers kCtrl{true, false, false};
constexpr web::KeyModifiers kAlt{false, true, false};
constexpr web::KeyModifiers kMeta{false, false, true};
// Browsers on Windows can report AltGr as Ctrl and Alt together. The pair must therefore still
// type text such as "@", while Ctrl or Alt alone with a character does not.
constexpr web::KeyModifiers kAltGr{true, true, false};
constexpr web::KeyModifiers kShift{false, false, false, true};

TEST(PageKeys, NamesTypeTheWindowsBytes) {
  // Ctrl with a letter gives its place in the alphabet in either case, so "a" is 1 and "Z" is 26.
  // The length of a name in bytes cannot tell text from a named key: "\xC3\xA9" is one character
  // in two bytes, while "F5" is a key that types nothing.
  const KeyCase cases[] = {
      {"Enter", kPlain, PageKey::kCharacter, platform::kEnterKey, true},
      {"Escape", kPlain, PageKey::kCharacter, platform::kEscKey, true},
      {"Backspace", kPlain, PageKey::kCharacter, platform::kBackspaceKey, true},
      // Tab moves the focus through the page, as on any page; the program has no use for it
      {"Tab", kPlain, PageKey::kNone, 0, false},
      {"ArrowUp", kPlain, PageKey::kExtended, platform::kUpKey, true},
      {"ArrowDown", kPlain, PageKey::kExtended, platform::kDownKey, true},
      {"ArrowLeft", kPlain, PageKey::kExtended, platform::kLeftKey, true},
      {"ArrowRight", kPlain, PageKey::kExtended, platform::kRightKey, true},
      {"PageUp", kPlain, PageKey::kExtended, platform::kPgUpKey, true},
      {"PageDown", kPlain, PageKey::kExtended, platform::kPgDnKey, true},
      {"Home", kPlain, PageKey::kExtended, platform::kHomeKey, true},
      {"End", kPlain, PageKey::kExtended, platform::kEndKey, true},
      {"Insert", kPlain, PageKey::kExtended, platform::kInsKey, true},
      {"Delete", kPlain, PageKey::kExtended, platform::kDelKey, true},
      // older browsers' names
      {"Esc", kPlain, PageKey::kCharacter, platform::kEscKey, true},
      {"Down", kPlain, PageKey::kExtended, platform::kDownKey, true},
      {"Del", kPlain, PageKey::kExtended, platform::kDelKey, true},
      // Ctrl with a letter: the control character, and the shortcut stays the browser's
      {"a", kCtrl, PageKey::kCharacter, 1, false},
      {"Z", kCtrl, PageKey::kCharacter, 26, false},
      {"Enter", kCtrl, PageKey::kCharacter, platform::kEnterKey, false},
      {"1", kCtrl, PageKey::kNone, 0, false},
      // the paste keys type nothing: the browser's paste brings their text
      {"v", kCtrl, PageKey::kNone, 0, false},
      {"V", kCtrl, PageKey::kNone, 0, false},
      {"Insert", kShift, PageKey::kNone, 0, false},
      {"Insert", kCtrl, PageKey::kExtended, platform::kInsKey, false},
      // typed characters go through code page 437
      {"a", kPlain, PageKey::kText, 0, true},
      {" ", kPlain, PageKey::kText, 0, true},
      {"\xC3\xA9", kPlain, PageKey::kText, 0, true},  // é
      {"@", kAltGr, PageKey::kText, 0, true},
      // the browser's and the desktop's own keys
      {"ArrowLeft", kAlt, PageKey::kNone, 0, false},
      {"ArrowLeft", kMeta, PageKey::kNone, 0, false},
      {"d", kAlt, PageKey::kNone, 0, false},
      {"c", kMeta, PageKey::kNone, 0, false},
      {"F5", kPlain, PageKey::kNone, 0, false},
      {"Shift", kPlain, PageKey::kNone, 0, false},
      {"Clear", kPlain, PageKey::kNone, 0, false},
      {"Unidentified", kPlain, PageKey::kNone, 0, false},
      {"Dead", kPlain, PageKey::kNone, 0, false},
      {"", kPlain, PageKey::kNone, 0, false},
  };
  for (const KeyCase& c : cases) {
    const PageKey key = web::TranslateKeyDown(c.key, c.modifiers);
    EXPECT_EQ(key.kind, c.kind) << c.key;
    // The other kinds carry no byte that the table fixes, so their value is not compared.
    if (c.kind == PageKey::kCharacter || c.kind == PageKey::kExtended) {
      EXPECT_EQ(key.value, c.value) << c.key;
    }
    EXPECT_EQ(key.keepFromBrowser, c.keepFromBrowser) << c.key;
  }
  // A missing key name counts as a key that types nothing, like the empty name in the table.
  EXPECT_EQ(web::TranslateKeyDown(nullptr, kPlain).kind, PageKey::kNone);
}

// Takes a row by its fixed length and not up to a terminator, so the blanks at its end are part of
// the result. The bytes are still in code page 437.
std::string Row(const web::TextScreen& screen, int row) {
  return std::string(reinterpret_cast<const char*>(screen.characters[row]), web::kTextColumns);
}

TEST(PageTextScreen, TeletypeWritesWrapsAndScrolls) {
  web::TextScreen screen;
  web::ClearTextScreen(screen);
  web::SetTextAttribute(screen, 9, false);
  // Backspace moves the cursor back, so C replaces b, and the bell takes up no cell. Carriage
  // return and line feed lead to the start of row 1, where x leaves the cursor in column 1.
  web::WriteTeletype(screen, "ab\bC\a\r\nx", 8);
  EXPECT_EQ(Row(screen, 0).substr(0, 3), "aC ");
  EXPECT_EQ(screen.attributes[0][0], 0x09);
  // Nothing was written to this cell, so it keeps the attribute from clearing: a new attribute
  // applies only to what is written after it.
  EXPECT_EQ(screen.attributes[0][2], 0x07);
  EXPECT_EQ(Row(screen, 1)[0], 'x');
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 1);

  // A full row wraps to the next; a line feed on the last row scrolls the screen up.
  web::ClearTextScreen(screen);
  // The temporary string lives until the end of the statement, so its data stays valid during the
  // call.
  web::WriteTeletype(screen, std::string(81, 'w').data(), 81);
  EXPECT_EQ(Row(screen, 0), std::string(80, 'w'));
  EXPECT_EQ(Row(screen, 1)[0], 'w');
  // The cursor starts on row 1, so 23 line feeds bring it to row 24 and the last one scrolls by a
  // single row. The lone w of row 1 thus ends up on row 0 and the full row is gone.
  for (int i = 0; i < 24; ++i) web::WriteTeletype(screen, "\r\n", 2);
  EXPECT_EQ(screen.row, 24);
  EXPECT_EQ(Row(screen, 0)[0], 'w');
  EXPECT_EQ(Row(screen, 0)[1], ' ');
  EXPECT_EQ(Row(screen, 24), std::string(80, ' '));
}

TEST(PageTextScreen, PageTextHasTheVgaColoursBlinkAndEscapedCharacters) {
  web::TextScreen screen;
  web::ClearTextScreen(screen);
  web::SetTextAttribute(screen, 6, true);
  // Byte 0xC4 is the horizontal box line of code page 437, U+2500 in Unicode. The other two
  // characters have a meaning in HTML and must come out as entities.
  web::WriteTeletype(screen, "<\xC4&", 3);
  const std::string html = web::TextScreenHtml(screen);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix. Neighbouring cells with the same attribute share one span, and a new one opens where
  // the cleared cells begin.
  EXPECT_EQ(
      html.rfind("<span class=\"f6 b0 blink\">&lt;\u2500&amp;</span><span class=\"f7 b0\">", 0), 0u)
      << html.substr(0, 200);
  // Counting starts at 1 because line breaks stand between rows: 24 of them make 25 lines.
  int lines = 1;
  for (const char c : html) lines += c == '\n';
  EXPECT_EQ(lines, 25);

  // The standard VGA text colours: AA for a channel that is on, with 55 added to all three in the
  // bright half. Colour 6 is the exception, brown with its green lowered to 55 instead of a dark
  // yellow.
  const char* expected[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                              "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                              "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
  for (uint8_t colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(web::TextColourHex(colour), expected[colour]) << int{colour};
  }
  const std::string rules = web::TextColourRules();
  EXPECT_NE(rules.find(".f6{color:#AA5500}\n"), std::string::npos) << rules;
  EXPECT_NE(rules.find(".b0{background:#000000}\n"), std::string::npos) << rules;
  // The top bit of a text attribute stands for blinking here, which leaves three bits for the
  // background, so its colours end at 7.
  EXPECT_EQ(rules.find(".b8"), std::string::npos) << rules;
}

}  // namespace
