/*
 * Turns the text of a session script into the list of units that later waits take. The script is
 * cut into lines, a line's first word picks how its remainder is read, and the units go onto the
 * end of the caller's vector in script order. The first line that cannot be read ends the reading,
 * and units added before that stay in the vector.
 */
#include "platform/session/script_input.h"

#include "platform/formats/code_page_437.h"
#include "platform/session/key_names.h"

namespace platform {

namespace {

// The words of a line, split at single spaces as the recorder writes them.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t space = rest.find(' ');
  const std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

bool ReadNumber(std::string_view word, int max, int& value) {
  value = 0;
  // Seven digits make at most 9,999,999, so the sum below cannot overflow an int.
  if (word.empty() || word.size() > 7) return false;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= max;
}

bool ReadLine(std::string_view line, std::vector<ScriptInput>& inputs) {
  using Kind = InputUnit::Kind;
  std::string_view rest = line;
  const std::string_view command = NextWord(rest);
  const auto add = [&inputs](const InputUnit& unit) { inputs.push_back({unit, {}, 1}); };
  if (command == "type") {
    for (std::size_t i = 0; i < rest.size();) {
      BiosKeystroke key{};
      // DecodeUtf8 moves i past what it read, which is why the loop has no step of its own.
      if (!KeyForTypedCharacter(DecodeUtf8(rest, i), key)) return false;
      add({.kind = Kind::kKeys, .keyCount = 1, .keys = {key}});
    }
    return !rest.empty();
  }
  if (command == "key" || command == "keys") {
    InputUnit unit{.kind = Kind::kKeys};
    while (!rest.empty()) {
      BiosKeystroke key{};
      if (!ParseKeyScriptName(NextWord(rest), key)) return false;
      // Names beyond the buffer's size are still checked, but their keys are dropped.
      if (unit.keyCount < kKeyboardBufferKeys) unit.keys[unit.keyCount++] = key;
    }
    add(unit);
    return unit.keyCount > 0;
  }
  if (command == "paste") {
    inputs.push_back({{.kind = Kind::kPaste}, std::string(rest), 1});
    return !rest.empty();
  }
  // Tested before the coordinates, as ReadNumber would refuse the word away.
  if (command == "mouse" && rest == "away") {
    add({.kind = Kind::kAway});
    return true;
  }
  if (command == "mouse") {
    int x = 0, y = 0;
    if (!ReadNumber(NextWord(rest), kScreenWidth - 1, x) ||
        !ReadNumber(NextWord(rest), kScreenHeight - 1, y) || !rest.empty()) {
      return false;
    }
    add({.kind = Kind::kMove, .x = static_cast<int16_t>(x), .y = static_cast<int16_t>(y)});
    return true;
  }
  if (command == "press" || command == "release" || command == "click") {
    const uint8_t button = rest == "left" ? 0 : rest == "right" ? 1 : rest == "middle" ? 2 : 3;
    if (button > 2) return false;
    if (command != "release") add({.kind = Kind::kButton, .button = button, .down = true});
    // A click passes both tests and so adds two units, down and then up, for two waits.
    if (command != "press") add({.kind = Kind::kButton, .button = button, .down = false});
    return true;
  }
  if (command == "close") {
    add({.kind = Kind::kClose});
    return rest.empty();
  }
  if (command == "idle") {
    int count = 1;
    if (!rest.empty() && !ReadNumber(rest, 1'000'000, count)) return false;
    // idle 3 adds one entry with waits 3, idle alone counts as 1, and idle 0 fails the line.
    inputs.push_back({{.kind = Kind::kNothing}, {}, count});
    return count > 0;
  }
  return command == "shot" || command == "date";
}

}  // namespace

bool ReadScriptInput(std::string_view script, std::vector<ScriptInput>& inputs) {
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    // With CR LF line ends the CR would otherwise stay on as part of the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!ReadLine(line, inputs)) return false;
  }
  return true;
}

}  // namespace platform
