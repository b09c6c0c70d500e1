// The PC's character set, code page 437, against Unicode: how its bytes look on a terminal that
// speaks UTF-8, and back for text typed in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character the VGA shows for each byte, including the pictures it shows for 0x01..0x1F
// and 0x7F; byte 0 shows as a blank.
extern const char32_t kCodePage437[256];

// The byte that shows as this character, or -1 when code page 437 has none. Only the bytes that
// stand for themselves in text count: 0x20..0x7E and 0x80..0xFF.
int CodePage437Byte(char32_t character);

void AppendUtf8(std::string& out, char32_t character);

// One character of UTF-8 from text at i: its code point, with i moved past it; -1 when the
// bytes there are not UTF-8 (cut short, overlong, a surrogate or beyond U+10FFFF), with i moved
// past the first of them.
long DecodeUtf8(std::string_view text, std::size_t& i);

// The code page 437 bytes of typed UTF-8 text, as a keyboard would put them into the buffer;
// characters the code page lacks and malformed sequences are dropped. rowTakes, when not
// empty, is what the open line editor's row takes: a character the row does not take goes in
// as its plain spelling (PlainSpelling) where the row takes every character of that.
std::string TextToCodePage437(std::string_view utf8, std::string_view rowTakes = {});

// The spelling in plain ASCII of a letter with a mark or of a typographic sign: the letter
// without its mark (é to e, Ł to L), a ligature as its letters (ß to ss, Æ to AE), curly
// quotes, dashes, the ellipsis, unusual spaces and full-width forms as what they stand for.
// Empty for everything else.
std::string_view PlainSpelling(char32_t character);

// For a terminal that does not speak UTF-8: the ASCII character nearest to the one the VGA
// shows for each byte (lines and corners as - | +, shades and blocks as # and the like, letters
// without their accents).
extern const char kCodePage437Ascii[257];

// Terminal bytes for console text. The console's teletype output acts on bell (7), backspace
// (8), line feed (10) and carriage return (13), and a terminal does the same with them, so
// those pass unchanged; every other byte is written as the character the VGA shows for it, in
// UTF-8 or, when utf8 is false, as its nearest ASCII.
void AppendConsoleText(std::string& out, const char* bytes, std::size_t count, bool utf8 = true);

}  // namespace platform
