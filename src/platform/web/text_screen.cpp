/*
 * Keeps a grid of character and attribute cells with a cursor, and turns it into HTML. Written
 * bytes change the cells and the cursor, and the HTML is built afresh from the whole grid at each
 * request, so nothing tracks which cells changed. The class names in the spans and in the colour
 * rules have to agree. ClearTextScreen gives the cursor and the current attribute their first
 * values, so it comes before any writing.
 */
#include "platform/web/text_screen.h"

#include <cstring>

#include "platform/formats/code_page_437.h"
#include "platform/pc/console_writer.h"
#include "platform/pc/display_adapter.h"

namespace web {

namespace {

// The console's colour on black.
constexpr uint8_t kInitialAttribute = platform::kInitialForeground;

void ScrollUp(TextScreen& screen) {
  // The source and destination rows overlap, so this has to be memmove; rows 1 to 24 land on 0 to
  // 23.
  std::memmove(screen.characters[0], screen.characters[1],
               sizeof screen.characters - sizeof screen.characters[0]);
  std::memmove(screen.attributes[0], screen.attributes[1],
               sizeof screen.attributes - sizeof screen.attributes[0]);
  std::memset(screen.characters[kTextRows - 1], ' ', kTextColumns);
  // The fresh row takes the initial attribute, not the current one, so a colour set earlier does
  // not spread over it.
  std::memset(screen.attributes[kTextRows - 1], kInitialAttribute, kTextColumns);
}

// The column stays as it is; only a carriage return or a wrap sets it to 0.
void LineFeed(TextScreen& screen) {
  if (screen.row == kTextRows - 1) {
    ScrollUp(screen);
  } else {
    ++screen.row;
  }
}

void AppendEscaped(std::string& out, uint8_t character) {
  switch (character) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    default:
      platform::AppendUtf8(out, platform::kCodePage437[character]);
  }
}

}  // namespace

void ClearTextScreen(TextScreen& screen) {
  std::memset(screen.characters, ' ', sizeof screen.characters);
  std::memset(screen.attributes, kInitialAttribute, sizeof screen.attributes);
  screen.row = 0;
  screen.column = 0;
  screen.attribute = kInitialAttribute;
}

void WriteTeletype(TextScreen& screen, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Where char is signed, bytes from 128 up would be negative; the cast keeps them as code page
    // 437 indexes.
    const auto byte = static_cast<uint8_t>(bytes[i]);
    switch (byte) {
      case 7:
        break;
      case 8:
        // Only the cursor moves: the character stays until overwritten, and column 0 does not go
        // back to the row above.
        if (screen.column > 0) --screen.column;
        break;
      case 10:
        LineFeed(screen);
        break;
      case 13:
        screen.column = 0;
        break;
      default:
        screen.characters[screen.row][screen.column] = byte;
        screen.attributes[screen.row][screen.column] = screen.attribute;
        // The wrap comes at once, not with the next character: filling row 24, column 79 scrolls
        // the screen, and the cursor stays inside the grid.
        if (++screen.column == kTextColumns) {
          screen.column = 0;
          LineFeed(screen);
        }
    }
  }
}

void SetTextAttribute(TextScreen& screen, uint8_t foreground, bool blink) {
  // With attribute 0x17, foreground 12 and blink, the result is 0x10 | 0x0C | 0x80 = 0x9C.
  screen.attribute =
      static_cast<uint8_t>((screen.attribute & 0x70) | (foreground & 15) | (blink ? 0x80 : 0));
}

std::string TextColourHex(uint8_t colour) {
  const uint8_t* c = platform::kTextColours[colour & 15];
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex = "#";
  for (int i = 0; i < 3; ++i) {
    const uint8_t component = platform::WidenComponent(c[i]);
    hex += kDigits[component >> 4];
    hex += kDigits[component & 15];
  }
  return hex;
}

std::string TextScreenHtml(const TextScreen& screen) {
  std::string html;
  for (int row = 0; row < kTextRows; ++row) {
    int column = 0;
    while (column < kTextColumns) {
      const uint8_t attribute = screen.attributes[row][column];
      // Classes rather than style attributes: a strict host's policy refuses inline styles.
      html += "<span class=\"f" + std::to_string(attribute & 15) + " b" +
              std::to_string((attribute >> 4) & 7);
      if ((attribute & 0x80) != 0) html += " blink";
      html += "\">";
      // The first cell always matches its own attribute, so each span holds at least one cell and
      // the outer loop advances.
      while (column < kTextColumns && screen.attributes[row][column] == attribute) {
        AppendEscaped(html, screen.characters[row][column]);
        ++column;
      }
      html += "</span>";
    }
    if (row + 1 < kTextRows) html += '\n';
  }
  return html;
}

std::string TextColourRules() {
  std::string rules;
  for (uint8_t colour = 0; colour < 16; ++colour) {
    rules += ".f" + std::to_string(colour) + "{color:" + TextColourHex(colour) + "}\n";
    // The background has three bits, so b0 to b7 are enough.
    if (colour < 8)
      rules += ".b" + std::to_string(colour) + "{background:" + TextColourHex(colour) + "}\n";
  }
  return rules;
}

}  // namespace web
