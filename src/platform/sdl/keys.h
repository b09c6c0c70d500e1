// What the PC's keyboard would have put into the BIOS buffer for a key the desktop reports:
// typed characters come from the desktop's text input, so every layout types what its keys
// show, and the keys that type no character come from the key events.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/pc/keyboard_buffer.h"

namespace sdl {

using platform::BiosKeystroke;

// Enter, Esc, Backspace, Tab, Ctrl+A..Z and the extended keys; kNone for everything that
// arrives as text instead or that the program has no use for. Keypad keys count as the
// extended keys printed on them while Num Lock is off. Ctrl takes the letter the layout puts
// on the key, or on a layout without Latin letters the letter at the key's place.
BiosKeystroke TranslateKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

// True for the key that switches between the window and desktop fullscreen (Alt+Enter).
bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers);

// True for the desktop's paste keys, Ctrl+V (V found as Ctrl finds its letters) and
// Shift+Insert: the clipboard's text goes into the open line editor as if typed, and the key
// itself types nothing.
bool IsPasteKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

}  // namespace sdl
