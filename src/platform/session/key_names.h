// The names by which scripts call keys, both ways: the replay tool reads them, and a recorded
// session writes them. Every key a machine can hand the PC has one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/keyboard_buffer.h"
#include "platform/platform.h"

namespace platform {

// One of kNamedKeys, Ctrl+A..Ctrl+Z for the control characters a keyboard types with Ctrl, or
// a printable character of code page 437 written in UTF-8. Empty for a key that no keyboard
// types and no script can name (the other control bytes, 0x7F, unknown scan codes).
std::string KeyScriptName(BiosKeystroke key);

// The key a script names; false when the name stands for none. Ctrl+ takes either case.
bool ParseKeyScriptName(std::string_view name, BiosKeystroke& key);

// The key that types this character in a type line: a character of code page 437 (space
// included) or the tab; false for a character the code page lacks.
bool KeyForTypedCharacter(long character, BiosKeystroke& key);

// Whether a type line can hold this key as text (in UTF-8 in `text`): the space and the
// printable characters, not the tab, which shows as nothing a reader can see.
bool TypedText(BiosKeystroke key, std::string& text);

// The names of the keys a screen takes (kScreenKeys), in the order they stand there,
// separated by spaces.
std::string ScreenKeyNames(ScreenKeys keys);

}  // namespace platform
