#include "platform/formats/code_page_437.h"

namespace platform {

// The position is the byte, so entries must not be moved: 0x82 holds U+00E9, and both directions
// rely on that. U+0020 appears twice, at 0x00 and at 0x20.
const char32_t kCodePage437[256] = {
    // 0x00..0x1F: the pictures of the control bytes
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 0x20..0x7F: ASCII, with the house for 0x7F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    // 0x80..0xFF
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// ASCII is answered without the table, and the search starts at 0x80, so a picture of a control
// byte is not found: U+263A gives -1 although entry 1 holds it, while U+00E9 gives 0x82.
int CodePage437Byte(char32_t character) {
  if (character >= 0x20 && character <= 0x7E) return static_cast<int>(character);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (kCodePage437[byte] == character) return byte;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The caller must pass i below text.size(), because the first byte is read before the length is
// checked. Each call moves i by at least one, good bytes or bad, so a loop over the text comes to
// an end.
long DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  int length = 0;
  long code = 0;
  if (first < 0x80) {
    ++i;
    return first;
  } else if ((first & 0xE0) == 0xC0) {
    // The first byte gives the length and the top bits of the code. For C3 A9 the start is 3, and
    // the loop below makes it 3 * 64 + 0x29 = 0xE9.
    length = 2, code = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, code = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, code = first & 0x07;
  } else {
    // A continuation byte without a start, or 0xF8 and above, which starts nothing.
    ++i;
    return -1;
  }
  // Only the first byte is skipped, since the next may begin a good character: in E2 41 the E2 is
  // refused and the 41 then decodes as A.
  const auto bad = [&] {
    ++i;
    return -1L;
  };
  // This has to precede the loop, which would otherwise read past the end of text cut short.
  if (i + length > text.size()) return bad();
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return bad();
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length, the least code that needs so many bytes; the first two entries only fill
  // the places. C0 80 decodes to 0 in two bytes, is below 0x80 and so is refused as overlong.
  static constexpr long kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return bad();
  }
  i += length;
  return code;
}

namespace {

// U+00C0..U+00FF, the letters of Latin-1 with their marks taken off; empty for the two signs
// among them (multiplication and division).
constexpr std::string_view kLatin1Plain[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",  //
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",  //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

// U+0100..U+017F, Latin Extended-A: mostly a capital and its small letter in turn.
constexpr std::string_view kLatinExtendedAPlain[128] = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",  //
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",  //
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",  //
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",  //
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",  //
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",  //
};

// U+1EA0..U+1EF9, the Vietnamese letters: runs of one base letter, capital and small in turn.
std::string_view VietnamesePlain(char32_t c) {
  struct Run {
    char32_t last;
    const char* capital;
    const char* small;
  };
  static constexpr Run kRuns[] = {{0x1EB7, "A", "a"}, {0x1EC7, "E", "e"}, {0x1ECB, "I", "i"},
                                  {0x1EE3, "O", "o"}, {0x1EF1, "U", "u"}, {0x1EF9, "Y", "y"}};
  // The runs must stay in ascending order, as the first one whose end is not below c is taken;
  // PlainSpelling has already checked the lower bound. U+1EBF is past 0x1EB7 and within 0x1EC7,
  // and being odd it gives the small e.
  for (const Run& run : kRuns) {
    if (c <= run.last) return (c & 1) == 0 ? run.capital : run.small;
  }
  return {};
}

// Starts at the space, so the index is the ASCII code less 0x20. PlainSpelling subtracts 0xFF00
// from a full-width form: U+FF21 gives index 0x21, the letter A.
constexpr char kPrintableAscii[] =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

bool RowTakes(std::string_view rowTakes, char byte) {
  return rowTakes.find(byte) != std::string_view::npos;
}

// All or nothing: one refused character refuses the whole spelling. No bytes at all count as
// taken, so the caller tests for an empty spelling first.
bool RowTakes(std::string_view rowTakes, std::string_view bytes) {
  for (const char c : bytes) {
    if (rowTakes.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

// The views point into constants that last as long as the program, so a caller may keep them. Each
// range check also keeps the index inside its table, and a new range needs the same.
std::string_view PlainSpelling(char32_t c) {
  if (c >= 0xC0 && c <= 0xFF) return kLatin1Plain[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) return kLatinExtendedAPlain[c - 0x100];
  if (c >= 0x1EA0 && c <= 0x1EF9) return VietnamesePlain(c);
  // Full-width forms, as input methods for Chinese, Japanese and Korean type them.
  if (c >= 0xFF01 && c <= 0xFF5E) return std::string_view(&kPrintableAscii[c - 0xFF00], 1);
  switch (c) {
    case 0x01A0:
      return "O";  // O and U with a horn
    case 0x01A1:
      return "o";
    case 0x01AF:
      return "U";
    case 0x01B0:
      return "u";
    case 0x0218:
      return "S";  // S and T with a comma below
    case 0x0219:
      return "s";
    case 0x021A:
      return "T";
    case 0x021B:
      return "t";
    case 0x00A0:  // no-break and the narrow and wide spaces
    case 0x2002:
    case 0x2003:
    case 0x2007:
    case 0x2009:
    case 0x202F:
    case 0x3000:
      return " ";
    case 0x00B4:  // the acute accent on its own, which some layouts type for an apostrophe
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
      return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return "-";
    case 0x2026:
      return "...";
    case 0x02C6:
      return "^";
    case 0x02DC:
      return "~";
    default:
      return {};
  }
}

std::string TextToCodePage437(std::string_view utf8, std::string_view rowTakes) {
  std::string bytes;
  // DecodeUtf8 moves i, also past malformed bytes, so the loop has no step of its own.
  for (std::size_t i = 0; i < utf8.size();) {
    const long character = DecodeUtf8(utf8, i);
    if (character < 0) continue;
    // Control characters, line feed and tab among them, give -1 here and have no plain spelling,
    // so they are dropped.
    const int byte = CodePage437Byte(static_cast<char32_t>(character));
    // Only where the row would refuse the character as it is, and takes its plain spelling.
    if (!rowTakes.empty() && (byte < 0 || !RowTakes(rowTakes, static_cast<char>(byte)))) {
      // With a row that takes only a to z, U+00E9 has the byte 0x82, which the row refuses, and
      // goes in as e.
      const std::string_view plain = PlainSpelling(static_cast<char32_t>(character));
      if (!plain.empty() && RowTakes(rowTakes, plain)) {
        bytes += plain;
        continue;
      }
    }
    // A character that has a byte goes in even if the row refuses it and no spelling helped; here
    // only those without a byte are dropped.
    if (byte >= 0) bytes += static_cast<char>(byte);
  }
  return bytes;
}

// One character a byte, row by row as the table above.
const char kCodePage437Ascii[257] =
    " oov***o#o#mfdd*"  // 0x00: the pictures of the control bytes
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"  // 0x20: ASCII
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"  // 0x80: accented letters, currency
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:#|++++++|+++++"  // 0xB0: shades, lines and corners
    "++++-++++++++=++"
    "+++++++++++#_||-"
    "aBGpSsutFOOd8fen"  // 0xE0: Greek and mathematics
    "=+><()/~o..vn2# ";

// The count ends the text, not a zero byte, which comes out as a blank.
void AppendConsoleText(std::string& out, const char* bytes, std::size_t count, bool utf8) {
  for (std::size_t i = 0; i < count; ++i) {
    // Where char is signed, a byte from 0x80 up would be a negative index without this cast.
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13) {
      out += static_cast<char>(byte);
    } else if (utf8) {
      AppendUtf8(out, kCodePage437[byte]);
    } else {
      out += kCodePage437Ascii[byte];
    }
  }
}

}  // namespace platform
