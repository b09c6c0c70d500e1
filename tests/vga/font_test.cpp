#include "vga/font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/graphics_fixture.h"

namespace {

class FontTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Fill(9);
  }
  static void Fill(uint8_t value) {
    for (int i = 0; i < 64000; ++i) vga::Screen()[i] = value;
  }
  // The 3x5 box of character k (from 1) of a text at (x, y), as rows of '#' where the pixel
  // has colour `on`, '.' where it has `off` and '?' elsewhere.
  static std::string Box(int x, int y, int k, uint8_t on, uint8_t off) {
    std::string rows;
    for (int r = 1; r <= 5; ++r) {
      for (int c = 1; c <= 3; ++c) {
        const uint8_t p = Pixel(x + 4 * k + c, y + r);
        rows += p == on ? '#' : p == off ? '.' : '?';
      }
      if (r < 5) rows += ' ';
    }
    return rows;
  }
};

TEST_F(FontTest, GlyphsAreDrawnFromTheTable) {
  vga::DrawText(255, "AZ0O/", 20, 30);
  EXPECT_EQ(Box(20, 30, 1, 255, 9), ".#. #.# ### #.# #.#");
  EXPECT_EQ(Box(20, 30, 2, 255, 9), "### ..# .#. #.. ###");
  // The digit 0 has a full middle row, unlike the letter O.
  EXPECT_EQ(Box(20, 30, 3, 255, 9), ".#. #.# ### #.# .#.");
  EXPECT_EQ(Box(20, 30, 4, 255, 9), ".#. #.# #.# #.# .#.");
  EXPECT_EQ(Box(20, 30, 5, 255, 9), "..# ..# .#. #.. #..");
}

TEST_F(FontTest, DrawTextIsTransparentAndKeepsTheGaps) {
  vga::DrawText(255, "A B", 0, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inLetter = (x >= 5 && x <= 7) || (x >= 13 && x <= 15);
      if (!inLetter || y == 0 || y > 5) {
        EXPECT_EQ(Pixel(x, y), 9) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Pixel(6, 1), 255);
  EXPECT_EQ(Pixel(5, 1), 9);  // the A's top row is .#.
}

TEST_F(FontTest, FieldTextIsOpaqueAndShowsSpacesAsDots) {
  vga::DrawFieldText(255, " ", 0, 0);
  EXPECT_EQ(Box(0, 0, 1, 255, 253), "... ... ... ... .#.");
  vga::DrawFieldText(255, "AB", 40, 40);
  EXPECT_EQ(Box(40, 40, 1, 255, 253), ".#. #.# ### #.# #.#");
  // The column between two characters keeps what the Screen held.
  for (int y = 41; y <= 45; ++y) EXPECT_EQ(Pixel(48, y), 9);
}

TEST_F(FontTest, CharactersWithoutAGlyphKeepTheirPlace) {
  // "!" has no glyph: DrawText leaves its cell alone, DrawFieldText paints the box 253.
  vga::DrawText(255, "!A", 0, 0);
  EXPECT_EQ(Box(0, 0, 1, 255, 9), "... ... ... ... ...");
  EXPECT_EQ(Box(0, 0, 2, 255, 9), ".#. #.# ### #.# #.#");
  vga::DrawFieldText(255, "!/A", 0, 20);
  EXPECT_EQ(Box(0, 20, 1, 255, 253), "... ... ... ... ...");
  EXPECT_EQ(Box(0, 20, 2, 255, 253), "... ... ... ... ...");
  EXPECT_EQ(Box(0, 20, 3, 255, 253), ".#. #.# ### #.# #.#");
}

TEST_F(FontTest, SmallSquareTurnsTheRestOfTheTextToColourZero) {
  vga::DrawText(255,
                std::string("AB\xFE"
                            "C"),
                0, 0);
  EXPECT_EQ(Box(0, 0, 1, 255, 9), ".#. #.# ### #.# #.#");
  EXPECT_EQ(Box(0, 0, 2, 255, 9), "##. #.# ##. #.# ##.");
  EXPECT_EQ(Box(0, 0, 3, 0, 9), "### ### ### ### ###");
  EXPECT_EQ(Box(0, 0, 4, 0, 9), ".## #.. #.. #.. .##");
  // In a field it has no glyph.
  vga::DrawFieldText(255, "\xFE", 0, 20);
  EXPECT_EQ(Box(0, 20, 1, 255, 253), "... ... ... ... ...");
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
  vga::DrawText(255, "", 0, 0);
  vga::DrawFieldText(255, "", 0, 0);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(vga::Screen()[i], 9);
}

}  // namespace
