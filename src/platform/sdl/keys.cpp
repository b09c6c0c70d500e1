#include "platform/sdl/keys.h"

#include "platform/platform.h"

namespace sdl {

namespace {

using platform::kDelKey, platform::kDownKey, platform::kEndKey, platform::kHomeKey,
    platform::kInsKey, platform::kLeftKey, platform::kPgDnKey, platform::kPgUpKey,
    platform::kRightKey, platform::kUpKey;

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
      return Extended(kUpKey);
    case SDL_SCANCODE_KP_2:
      return Extended(kDownKey);
    case SDL_SCANCODE_KP_4:
      return Extended(kLeftKey);
    case SDL_SCANCODE_KP_6:
      return Extended(kRightKey);
    case SDL_SCANCODE_KP_9:
      return Extended(kPgUpKey);
    case SDL_SCANCODE_KP_3:
      return Extended(kPgDnKey);
    case SDL_SCANCODE_KP_7:
      return Extended(kHomeKey);
    case SDL_SCANCODE_KP_1:
      return Extended(kEndKey);
    case SDL_SCANCODE_KP_0:
      return Extended(kInsKey);
    case SDL_SCANCODE_KP_PERIOD:
      return Extended(kDelKey);
    default:
      return kNothing;
  }
}

// The Latin letter a key with Ctrl stands for: the one the layout puts on it, or on a layout
// whose letters are not Latin (Cyrillic, Greek...) the one at its place on a US keyboard, as
// the desktop's own programs take Ctrl+C and Ctrl+V there. 0 for a key that is no letter.
char LatinLetter(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<char>(key);
  const bool latinLayoutKey = key < 0x80;
  if (!latinLayoutKey && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
  }
  return 0;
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
      return Character(platform::kEnterKey);
    case SDLK_ESCAPE:
      return Character(platform::kEscKey);
    case SDLK_BACKSPACE:
      return Character(platform::kBackspaceKey);
    case SDLK_TAB:
      return Character(platform::kTabKey);
    case SDLK_UP:
      return Extended(kUpKey);
    case SDLK_DOWN:
      return Extended(kDownKey);
    case SDLK_LEFT:
      return Extended(kLeftKey);
    case SDLK_RIGHT:
      return Extended(kRightKey);
    case SDLK_PAGEUP:
      return Extended(kPgUpKey);
    case SDLK_PAGEDOWN:
      return Extended(kPgDnKey);
    case SDLK_HOME:
      return Extended(kHomeKey);
    case SDLK_END:
      return Extended(kEndKey);
    case SDLK_INSERT:
      return Extended(kInsKey);
    case SDLK_DELETE:
      return Extended(kDelKey);
    default:
      break;
  }
  // Ctrl with a letter types the control character, as the BIOS gives it. AltGr, which some
  // desktops report as Ctrl+Alt, types through text input instead.
  const bool control = (modifiers & KMOD_CTRL) != 0 && (modifiers & (KMOD_ALT | KMOD_MODE)) == 0;
  const char letter = LatinLetter(key, scancode);
  if (control && letter != 0) return Character(static_cast<uint8_t>(letter - 'a' + 1));
  return kNothing;
}

bool IsPasteKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool alt = (modifiers & (KMOD_ALT | KMOD_MODE)) != 0;
  if (alt) return false;
  return (LatinLetter(key, scancode) == 'v' && ctrl && !shift) ||
         (key == SDLK_INSERT && shift && !ctrl);
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace sdl
