#include "vga/font.h"

#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace vga {

// Column by column: the five cells of column 1 from the top, then columns 2 and 3. The comment
// after each glyph shows its rows from the top.
const uint8_t FontGlyphs[kGlyphCount * 15] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 64 space: ... ... ... ... ...
    0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1,  // 65 A: .#. #.# ### #.# #.#
    1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,  // 66 B: ##. #.# ##. #.# ##.
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1,  // 67 C: .## #.. #.. #.. .##
    1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0,  // 68 D: ##. #.# #.# #.# ##.
    0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1,  // 69 E: .## #.. ##. #.. .##
    0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0,  // 70 F: .## #.. ##. #.. #..
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1,  // 71 G: .## #.. #.# #.# .##
    1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1,  // 72 H: #.# #.# ### #.# #.#
    1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1,  // 73 I: ### .#. .#. .#. ###
    0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,  // 74 J: ..# ..# ..# #.# ###
    1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1,  // 75 K: #.# #.# ##. #.# #.#
    1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  // 76 L: #.. #.. #.. #.. ###
    1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1,  // 77 M: ### ### #.# #.# #.#
    1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1,  // 78 N: ### #.# #.# #.# #.#
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0,  // 79 O: .#. #.# #.# #.# .#.
    0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0,  // 80 P: .## #.# ### #.. #..
    0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1,  // 81 Q: .#. #.# #.# ### .##
    0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1,  // 82 R: .## #.# ##. #.# #.#
    0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0,  // 83 S: .## #.. .#. ..# ##.
    1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,  // 84 T: ### .#. .#. .#. .#.
    1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,  // 85 U: #.# #.# #.# #.# ###
    1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0,  // 86 V: #.# #.# #.# #.# .#.
    1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,  // 87 W: #.# #.# #.# ### ###
    1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1,  // 88 X: #.# #.# .#. #.# #.#
    1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0,  // 89 Y: #.# #.# .#. .#. .#.
    1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1,  // 90 Z: ### ..# .#. #.. ###
    0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0,  // 91 0: .#. #.# ### #.# .#.
    0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  // 92 1: .#. ##. .#. .#. .#.
    0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1,  // 93 2: .#. #.# ..# .#. ###
    1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,  // 94 3: ##. ..# .#. ..# ##.
    1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1,  // 95 4: #.# #.# ### ..# ..#
    1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0,  // 96 5: ### #.. ##. ..# ##.
    0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0,  // 97 6: .## #.. ##. #.# .#.
    1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0,  // 98 7: ### ..# .#. .#. .#.
    0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,  // 99 8: .#. #.# .#. #.# .#.
    0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1,  // 100 9: .#. #.# .## ..# ..#
    1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1,  // 101 three bars: ### ... ### ... ###
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 102 full block: ### ### ### ### ###
    0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  // 103 -: ... ... ### ... ...
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,  // 104 .: ... ... ... ... .#.
    0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // 105 ': .#. .#. #.. ... ...
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  // 106 vertical bar: .#. .#. .#. .#. .#.
    1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1,  // 107 ]: ### ..# ..# ..# ###
    1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1,  // 108 [: ### #.. #.. #.. ###
    0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // 109 ,: ... ... ... .#. #..
    1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0,  // 110 ?: ### ..# .## ... .#.
    0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1,  // 111 @: ... ### ### #.. ###
    0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0,  // 112 +: ... .#. ### .#. ...
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0,  // 113 (: .#. #.. #.. #.. .#.
    0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0,  // 114 ): .#. ..# ..# ..# .#.
    0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0,  // 115 /: ..# ..# .#. #.. #..
};

uint8_t MapFontChar(uint8_t character, bool field) {
  switch (character) {
    case ' ':
      return field ? 104 : 64;
    case '+':
      return 112;
    case 219:
      return 102;
    case '-':
      return 103;
    case '.':
      return 104;
    case '\'':
      return 105;
    case '|':
      return 106;
    case '[':
      return 108;
    case ']':
      return 107;
    case ',':
      return 109;
    case '?':
      return 110;
    case '@':
      return 111;
    case '(':
      return 113;
    case ')':
      return 114;
    case 254:
      return field ? 254 : 102;
    case '/':
      return field ? 47 : 115;
    default:
      break;
  }
  if (character >= '0' && character <= '9') return static_cast<uint8_t>(character + 43);
  return character;
}

namespace {

inline bool HasGlyph(uint8_t glyph) {
  return glyph >= kFirstGlyph && glyph < kFirstGlyph + kGlyphCount;
}

inline bool CellOn(uint8_t glyph, int column, int row) {
  return FontGlyphs[15 * (glyph - kFirstGlyph) + 5 * (column - 1) + (row - 1)] != 0;
}

}  // namespace

void DrawText(uint8_t colour, std::string_view text, int16_t x, int16_t y) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    const uint8_t character = static_cast<uint8_t>(text[k - 1]);
    // The small square draws as a block in colour 0, and so does everything after it.
    if (character == 254) colour = 0;
    const uint8_t glyph = MapFontChar(character, false);
    // A character the table has no glyph for, such as "!", leaves its cell untouched and
    // still takes its place, so the characters after it stand where they would.
    if (!HasGlyph(glyph)) continue;
    const int left = x + 4 * static_cast<int>(k);
    for (int row = 1; row <= 5; ++row) {
      for (int column = 1; column <= 3; ++column) {
        if (CellOn(glyph, column, row)) {
          PutPixel(static_cast<int16_t>(left + column), static_cast<int16_t>(y + row), colour);
        }
      }
    }
  }
}

void DrawRule(int16_t y) {
  constexpr std::string_view kRule =
      "-------------------------------------------------------------------------";
  DrawText(kRuleBlue, kRule, 10, y);
}

void DrawFieldText(uint8_t colour, std::string_view text, int16_t x, int16_t y) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    const uint8_t glyph = MapFontChar(static_cast<uint8_t>(text[k - 1]), true);
    // Without a glyph (such as "/" or "!") the box is still written whole, all in the field
    // band colour, so nothing of the old picture shows through an edited field.
    const bool known = HasGlyph(glyph);
    const int left = x + 4 * static_cast<int>(k);
    for (int row = 1; row <= 5; ++row) {
      for (int column = 1; column <= 3; ++column) {
        const bool on = known && CellOn(glyph, column, row);
        PutPixel(static_cast<int16_t>(left + column), static_cast<int16_t>(y + row),
                 on ? colour : kBandBlue);
      }
    }
  }
}

}  // namespace vga
