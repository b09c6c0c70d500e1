#include "platform/web/keys.h"

#include <cstring>
#include <string_view>

#include "platform/formats/code_page_437.h"
#include "platform/platform.h"

namespace web {

namespace {

struct NamedKey {
  const char* name;
  PageKey::Kind kind;
  uint8_t value;
};

// The DOM's names; the short ones are what older browsers still send.
constexpr NamedKey kKeys[] = {
    {"Enter", PageKey::kCharacter, platform::kEnterKey},
    {"Escape", PageKey::kCharacter, platform::kEscKey},
    {"Esc", PageKey::kCharacter, platform::kEscKey},
    {"Backspace", PageKey::kCharacter, platform::kBackspaceKey},
    {"ArrowUp", PageKey::kExtended, platform::kUpKey},
    {"Up", PageKey::kExtended, platform::kUpKey},
    {"ArrowDown", PageKey::kExtended, platform::kDownKey},
    {"Down", PageKey::kExtended, platform::kDownKey},
    {"ArrowLeft", PageKey::kExtended, platform::kLeftKey},
    {"Left", PageKey::kExtended, platform::kLeftKey},
    {"ArrowRight", PageKey::kExtended, platform::kRightKey},
    {"Right", PageKey::kExtended, platform::kRightKey},
    {"PageUp", PageKey::kExtended, platform::kPgUpKey},
    {"PageDown", PageKey::kExtended, platform::kPgDnKey},
    {"Home", PageKey::kExtended, platform::kHomeKey},
    {"End", PageKey::kExtended, platform::kEndKey},
    {"Insert", PageKey::kExtended, platform::kInsKey},
    {"Delete", PageKey::kExtended, platform::kDelKey},
    {"Del", PageKey::kExtended, platform::kDelKey},
};

// One Unicode character in UTF-8: the names of the keys that type nothing are longer words.
bool IsOneCharacter(const char* key) {
  const std::string_view text(key);
  std::size_t end = 0;
  return !text.empty() && platform::DecodeUtf8(text, end) >= 0 && end == text.size();
}

}  // namespace

PageKey TranslateKeyDown(const char* key, KeyModifiers modifiers) {
  if (key == nullptr) return {PageKey::kNone, 0, false};
  // Alt and Meta with a key are the browser's and the desktop's shortcuts (back, forward, the
  // menus), except the AltGr of some desktops, which arrives as Ctrl+Alt and types characters.
  const bool altGr = modifiers.ctrl && modifiers.alt;
  const bool shortcut = modifiers.meta || (modifiers.alt && !altGr);
  const bool paste = (modifiers.ctrl && !modifiers.alt &&
                      (std::strcmp(key, "v") == 0 || std::strcmp(key, "V") == 0)) ||
                     (modifiers.shift && !modifiers.ctrl && std::strcmp(key, "Insert") == 0);
  if (paste) return {PageKey::kNone, 0, false};
  for (const NamedKey& named : kKeys) {
    if (std::strcmp(key, named.name) == 0) {
      if (shortcut) return {PageKey::kNone, 0, false};
      return {named.kind, named.value, !modifiers.ctrl};
    }
  }
  if (!IsOneCharacter(key) || shortcut) return {PageKey::kNone, 0, false};
  if (modifiers.ctrl && !altGr) {
    // Ctrl with a letter types the control character, as the BIOS gives it, and the browser
    // still gets its shortcut: the program has no use for these.
    const char c = key[0];
    if (c >= 'a' && c <= 'z')
      return {PageKey::kCharacter, static_cast<uint8_t>(c - 'a' + 1), false};
    if (c >= 'A' && c <= 'Z')
      return {PageKey::kCharacter, static_cast<uint8_t>(c - 'A' + 1), false};
    return {PageKey::kNone, 0, false};
  }
  return {PageKey::kText, 0, true};
}

platform::BiosKeystroke Keystroke(PageKey key) {
  using platform::BiosKeystroke;
  switch (key.kind) {
    case PageKey::kCharacter:
      return {BiosKeystroke::kCharacter, key.value};
    case PageKey::kExtended:
      return {BiosKeystroke::kExtended, key.value};
    case PageKey::kNone:
    case PageKey::kText:
      break;
  }
  return {BiosKeystroke::kNone, 0};
}

}  // namespace web
