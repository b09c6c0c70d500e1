// The built-in 3x5 pixel font with a 4-pixel advance. Character k (from 1) of a text drawn at
// (x, y) covers columns x + 4k + 1 .. x + 4k + 3 and rows y + 1 .. y + 5.
#pragma once

#include <cstdint>
#include <string_view>

namespace vga {

inline constexpr int kFirstGlyph = 64;
inline constexpr int kGlyphCount = 52;
// One byte per cell, column by column, 15 bytes a glyph, in glyph-code order.
extern const uint8_t FontGlyphs[kGlyphCount * 15];

// The glyph code a character is drawn with; the field form shows spaces as dots and has no
// rules for "/" and the small square.
uint8_t MapFontChar(uint8_t character, bool field);

// Transparent: only the glyph's pixels are set.
void DrawText(uint8_t colour, std::string_view text, int16_t x, int16_t y);
// The dashed rule of the main panel: 73 dashes from column 10, in the rule colour.
void DrawRule(int16_t y);
// Opaque on the band colour, spaces shown as dots: the drawing of editable fields.
void DrawFieldText(uint8_t colour, std::string_view text, int16_t x, int16_t y);

}  // namespace vga
