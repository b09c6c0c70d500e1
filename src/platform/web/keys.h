// What the PC's keyboard would have put into the BIOS buffer for a key the browser reports, by
// the DOM's name for it (KeyboardEvent.key): typed characters come as the character itself, so
// every layout types what its keys show, and the keys that type no character by their names.
#pragma once

#include <cstdint>

#include "platform/pc/keyboard_buffer.h"

namespace web {

struct PageKey {
  enum Kind { kNone, kCharacter, kExtended, kText } kind;
  uint8_t value;  // the character, or the scan code of an extended key; kText: see `key`
  // The page keeps the browser from acting on the key (scrolling, moving the focus, going
  // back): the program uses it. Shortcuts with Ctrl, Alt or Meta stay the browser's.
  bool keepFromBrowser;
};

struct KeyModifiers {
  bool ctrl, alt, meta;
  bool shift = false;
};

// Enter, Esc, Backspace, the extended keys, Ctrl+A..Z as the control characters, and kText
// for a key that types a character, which goes through code page 437 as typed text does. The
// keypad's keys come named by what they do, so with Num Lock off they are the extended keys
// printed on them. kNone for everything the program has no use for, and for the paste keys
// (Ctrl+V, Shift+Insert), whose text comes as the browser's paste. Tab is the page's: it moves
// the focus to the links under the picture and back, which the program never used it for.
PageKey TranslateKeyDown(const char* key, KeyModifiers modifiers);

// The key for the keyboard buffer; kNone for text, which is typed as text, and for nothing.
platform::BiosKeystroke Keystroke(PageKey key);

}  // namespace web
