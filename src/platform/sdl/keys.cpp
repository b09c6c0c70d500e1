#include "platform/sdl/keys.h"

#include "platform/common/code_page_437.h"

namespace sdl {

namespace {

constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPageUp = 73, kPageDown = 81,
                  kHome = 71, kEnd = 79, kInsert = 82, kDelete = 83;

BiosKeystroke Character(uint8_t c) {
  return {BiosKeystroke::kCharacter, c};
}
BiosKeystroke Extended(uint8_t scanCode) {
  return {BiosKeystroke::kExtended, scanCode};
}
constexpr BiosKeystroke kNothing{BiosKeystroke::kNone, 0};

BiosKeystroke KeypadWithoutNumLock(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_8:
      return Extended(kUp);
    case SDL_SCANCODE_KP_2:
      return Extended(kDown);
    case SDL_SCANCODE_KP_4:
      return Extended(kLeft);
    case SDL_SCANCODE_KP_6:
      return Extended(kRight);
    case SDL_SCANCODE_KP_9:
      return Extended(kPageUp);
    case SDL_SCANCODE_KP_3:
      return Extended(kPageDown);
    case SDL_SCANCODE_KP_7:
      return Extended(kHome);
    case SDL_SCANCODE_KP_1:
      return Extended(kEnd);
    case SDL_SCANCODE_KP_0:
      return Extended(kInsert);
    case SDL_SCANCODE_KP_PERIOD:
      return Extended(kDelete);
    default:
      return kNothing;
  }
}

// Decodes one UTF-8 sequence at text[i], moving i past it; -1 for a malformed one.
long NextCodePoint(const unsigned char* text, std::size_t& i) {
  const unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  int length = 0;
  long value = 0;
  long least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  for (int k = 0; k < length; ++k) {
    if ((text[i] & 0xC0) != 0x80) return -1;  // also stops at the terminating zero
    value = (value << 6) | (text[i++] & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  return value;
}

}  // namespace

BiosKeystroke TranslateKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  if (!numLock) {
    const BiosKeystroke keypad = KeypadWithoutNumLock(scancode);
    if (keypad.kind != BiosKeystroke::kNone) return keypad;
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return Character(13);
    case SDLK_ESCAPE:
      return Character(27);
    case SDLK_BACKSPACE:
      return Character(8);
    case SDLK_TAB:
      return Character(9);
    case SDLK_UP:
      return Extended(kUp);
    case SDLK_DOWN:
      return Extended(kDown);
    case SDLK_LEFT:
      return Extended(kLeft);
    case SDLK_RIGHT:
      return Extended(kRight);
    case SDLK_PAGEUP:
      return Extended(kPageUp);
    case SDLK_PAGEDOWN:
      return Extended(kPageDown);
    case SDLK_HOME:
      return Extended(kHome);
    case SDLK_END:
      return Extended(kEnd);
    case SDLK_INSERT:
      return Extended(kInsert);
    case SDLK_DELETE:
      return Extended(kDelete);
    default:
      break;
  }
  // Ctrl with a letter types the control character, as the BIOS gives it. AltGr, which some
  // desktops report as Ctrl+Alt, types through text input instead.
  const bool control = (modifiers & KMOD_CTRL) != 0 && (modifiers & (KMOD_ALT | KMOD_MODE)) == 0;
  if (control && key >= SDLK_a && key <= SDLK_z) {
    return Character(static_cast<uint8_t>(key - SDLK_a + 1));
  }
  return kNothing;
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

std::string TextToCodePage437(const char* utf8) {
  std::string bytes;
  if (utf8 == nullptr) return bytes;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t i = 0;
  while (text[i] != 0) {
    const long character = NextCodePoint(text, i);
    if (character < 0) continue;
    const int byte = platform::CodePage437Byte(static_cast<char32_t>(character));
    if (byte >= 0) bytes += static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace sdl
