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
// characters the code page lacks and malformed sequences are dropped.
std::string TextToCodePage437(std::string_view utf8);

// Terminal bytes for console text. The console's teletype output acts on bell (7), backspace
// (8), line feed (10) and carriage return (13), and a terminal does the same with them, so
// those pass unchanged; every other byte is written as the character the VGA shows for it.
void AppendConsoleText(std::string& out, const char* bytes, std::size_t count);

}  // namespace platform
