/*
 * Turns keystrokes into script names and back. Both directions try the table of named keys first,
 * then Ctrl with a letter, then a single code page 437 character in UTF-8, so a key listed in the
 * table goes by that name.
 */
#include "platform/session/key_names.h"

#include "platform/formats/code_page_437.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr std::string_view kCtrl = "Ctrl+";

// The bytes a character stands for in text: printable ASCII and the code page's upper half.
bool Printable(uint8_t byte) {
  // The round trip drops a byte whose character maps back to another byte or to none.
  return byte > ' ' && CodePage437Byte(kCodePage437[byte]) == byte;
}

}  // namespace

std::string KeyScriptName(BiosKeystroke key) {
  const bool extended = key.kind == BiosKeystroke::kExtended;
  if (key.kind == BiosKeystroke::kNone) return {};
  for (const NamedKey& named : kNamedKeys) {
    if (named.extended == extended && named.code == key.value) return named.name;
  }
  if (extended) return {};
  // Value 1 gives Ctrl+A and 26 gives Ctrl+Z.
  if (key.value >= 1 && key.value <= 26) {
    return std::string(kCtrl) + static_cast<char>('A' + key.value - 1);
  }
  if (!Printable(key.value)) return {};
  std::string name;
  AppendUtf8(name, kCodePage437[key.value]);
  return name;
}

bool ParseKeyScriptName(std::string_view name, BiosKeystroke& key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) {
      key = {named.extended ? BiosKeystroke::kExtended : BiosKeystroke::kCharacter, named.code};
      return true;
    }
  }
  if (name.size() == kCtrl.size() + 1 && name.substr(0, kCtrl.size()) == kCtrl) {
    const char letter = name.back();
    if (letter >= 'a' && letter <= 'z') {
      key = {BiosKeystroke::kCharacter, static_cast<uint8_t>(letter - 'a' + 1)};
      return true;
    }
    if (letter >= 'A' && letter <= 'Z') {
      key = {BiosKeystroke::kCharacter, static_cast<uint8_t>(letter - 'A' + 1)};
      return true;
    }
  }
  // The name must be exactly one character: "ab" leaves i at 1, short of the size 2, and is
  // refused. Space and control codes are refused too, although KeyForTypedCharacter takes the
  // space and the tab.
  std::size_t i = 0;
  const long code = DecodeUtf8(name, i);
  return code > ' ' && i == name.size() && KeyForTypedCharacter(code, key);
}

bool KeyForTypedCharacter(long character, BiosKeystroke& key) {
  if (character == '\t') {
    key = {BiosKeystroke::kCharacter, kTabKey};
    return true;
  }
  // Tested before the cast, which would turn a negative value into a huge code point.
  if (character < 0) return false;
  const int byte = CodePage437Byte(static_cast<char32_t>(character));
  if (byte < 0) return false;
  key = {BiosKeystroke::kCharacter, static_cast<uint8_t>(byte)};
  return true;
}

bool TypedText(BiosKeystroke key, std::string& text) {
  if (key.kind != BiosKeystroke::kCharacter) return false;
  // The space is let through by name because Printable accepts only bytes above it.
  if (key.value != ' ' && !Printable(key.value)) return false;
  text.clear();
  AppendUtf8(text, kCodePage437[key.value]);
  return true;
}

std::string ScreenKeyNames(ScreenKeys keys) {
  std::string names;
  for (const ScreenKey& key : kScreenKeys) {
    if ((keys & key.bit) != 0) names.append(names.empty() ? "" : " ").append(key.name);
  }
  return names;
}

}  // namespace platform
