#include "platform/session/input_queue.h"

namespace platform {

namespace {

using Kind = InputUnit::Kind;

bool TypesKeys(const InputUnit& unit) {
  return unit.kind == Kind::kKeys || unit.kind == Kind::kClose || unit.kind == Kind::kPaste;
}

bool MovesThePointer(const InputUnit& unit) {
  return unit.kind == Kind::kMove || unit.kind == Kind::kAway;
}

int KeysQueued(const InputQueue& queue) {
  int keys = 0;
  for (int i = 0; i < queue.count; ++i) {
    keys += queue.units[i].kind == Kind::kKeys ? queue.units[i].keyCount : 0;
  }
  return keys;
}

// The state the button will have once the queued changes are taken.
bool ButtonWillBeDown(const InputQueue& queue, const MouseDriver& driver, int button) {
  bool down = (driver.buttons >> button) & 1;
  for (int i = 0; i < queue.count; ++i) {
    const InputUnit& unit = queue.units[i];
    if (unit.kind == Kind::kButton && unit.button == button) down = unit.down;
  }
  return down;
}

bool Insert(InputQueue& queue, int at, const InputUnit& unit) {
  if (queue.count == kQueuedUnits) return false;
  for (int i = queue.count; i > at; --i) queue.units[i] = queue.units[i - 1];
  queue.units[at] = unit;
  ++queue.count;
  return true;
}

void Erase(InputQueue& queue, int at) {
  for (int i = at; i + 1 < queue.count; ++i) queue.units[i] = queue.units[i + 1];
  --queue.count;
}

bool Append(InputQueue& queue, const InputUnit& unit) {
  return Insert(queue, queue.count, unit);
}

// Every unit of this kind that the test says goes.
template <typename Test>
void EraseWhere(InputQueue& queue, Test goes) {
  int kept = 0;
  for (int i = 0; i < queue.count; ++i) {
    if (!goes(queue.units[i])) queue.units[kept++] = queue.units[i];
  }
  queue.count = kept;
}

// Where keys typed ahead while the program is busy go: behind the keys and closes queued and
// behind everything queued before this busy time, ahead of the pointer and button changes that
// came in it.
int PlaceForBusyKeys(const InputQueue& queue) {
  int place = 0;
  for (int i = 0; i < queue.count; ++i) {
    const InputUnit& unit = queue.units[i];
    const bool thisBusyTime = unit.busy && unit.came == queue.waits;
    if (TypesKeys(unit) || !thisBusyTime) place = i + 1;
  }
  return place;
}

InputUnit Unit(const InputQueue& queue, InputUnit unit) {
  unit.busy = !queue.programWaiting;
  unit.came = queue.waits;
  return unit;
}

}  // namespace

void ResetInputQueue(InputQueue& queue) {
  queue.count = 0;
  queue.pasteLength = 0;
  queue.waits = 0;
  queue.programWaiting = false;
  queue.keysMayJoin = false;
  queue.replayRoom = 0;
}

KeyFate QueueKey(InputQueue& queue, KeyboardBuffer& buffer, BiosKeystroke key) {
  if (key.kind == BiosKeystroke::kNone) return KeyFate::kDropped;
  if (!queue.programWaiting && queue.keysMayJoin) {
    bool keysQueued = false;
    for (int i = 0; i < queue.count; ++i) keysQueued = keysQueued || TypesKeys(queue.units[i]);
    // The replay puts the line's keys in all at once: a key the session's buffer takes now must
    // find room there too, and one the full buffer drops now the replay drops as well. Beyond
    // that room the key is dropped, as the PC's full buffer dropped keys typed ahead, rather
    // than kept for a screen that was not drawn when it was typed.
    if (!keysQueued) {
      if (queue.replayRoom <= 0 && buffer.count < kKeyboardBufferKeys) return KeyFate::kDropped;
      if (queue.replayRoom > 0) --queue.replayRoom;
      PutKeystroke(buffer, key);
      return KeyFate::kJoined;
    }
    // Keys after this one would come before it.
    queue.keysMayJoin = false;
  }
  // The PC's buffer would not have taken more than it holds.
  if (KeysQueued(queue) >= kKeyboardBufferKeys) return KeyFate::kDropped;
  InputUnit unit = Unit(queue, {.kind = Kind::kKeys, .keyCount = 1});
  unit.keys[0] = key;
  if (!queue.programWaiting) {
    const int place = PlaceForBusyKeys(queue);
    if (place > 0) {
      InputUnit& last = queue.units[place - 1];
      if (last.kind == Kind::kKeys && last.busy && last.came == queue.waits &&
          last.keyCount < kKeyboardBufferKeys) {
        last.keys[last.keyCount++] = key;
        return KeyFate::kQueued;
      }
    }
    return Insert(queue, place, unit) ? KeyFate::kQueued : KeyFate::kDropped;
  }
  return Append(queue, unit) ? KeyFate::kQueued : KeyFate::kDropped;
}

void QueueMove(InputQueue& queue, const MouseDriver& driver, int x, int y) {
  const auto column = static_cast<int16_t>(x), row = static_cast<int16_t>(y);
  // A move to where the pointer will be anyway is none: a button's event says where it
  // happened, and the program must not take a wait for it.
  int last = queue.count - 1;
  while (last >= 0 && !MovesThePointer(queue.units[last])) --last;
  if (last >= 0 && queue.units[last].kind == Kind::kMove) {
    InputUnit& move = queue.units[last];
    if (move.x == column && move.y == row) return;
    if (last == queue.count - 1) {
      move.x = column;
      move.y = row;
      return;
    }
  } else if (last < 0) {
    MouseDriver moved = driver;
    DriverMoveToPixel(moved, x, y);
    if (moved.x == driver.x && moved.y == driver.y && !driver.away) return;
  }
  Append(queue, Unit(queue, {.kind = Kind::kMove, .x = column, .y = row}));
}

void QueueButton(InputQueue& queue, const MouseDriver& driver, int button, bool down) {
  if (button < 0 || button > 2 || ButtonWillBeDown(queue, driver, button) == down) return;
  if (!queue.programWaiting) {
    // The change it undoes is the last queued change of this button.
    for (int i = queue.count - 1; i >= 0; --i) {
      const InputUnit& unit = queue.units[i];
      if (unit.kind != Kind::kButton || unit.button != button) continue;
      if (unit.pausedSince) {
        Erase(queue, i);
        return;
      }
      break;
    }
  }
  Append(queue, Unit(queue, {.kind = Kind::kButton,
                             .button = static_cast<uint8_t>(button),
                             .down = down,
                             .fromDevice = true}));
}

void QueueClose(InputQueue& queue) {
  Append(queue, Unit(queue, {.kind = Kind::kClose}));
}

void QueuePaste(InputQueue& queue, std::string_view utf8) {
  const bool queued = queue.pasteLength > 0;
  const auto room = static_cast<std::size_t>(kQueuedPasteBytes - queue.pasteLength);
  std::size_t length = utf8.size() < room ? utf8.size() : room;
  // Not within a character.
  if (length < utf8.size()) {
    while (length > 0 && (static_cast<uint8_t>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  for (std::size_t i = 0; i < length; ++i) queue.paste[queue.pasteLength++] = utf8[i];
  if (!queued && queue.pasteLength > 0) Append(queue, Unit(queue, {.kind = Kind::kPaste}));
}

void QueueAway(InputQueue& queue) {
  Append(queue, Unit(queue, {.kind = Kind::kAway}));
}

void QueueUnit(InputQueue& queue, const InputUnit& unit) {
  Append(queue, unit);
}

void PointerPlaced(InputQueue& queue) {
  EraseWhere(queue, MovesThePointer);
}

void ProgramPaused(InputQueue& queue) {
  EraseWhere(queue,
             [](const InputUnit& unit) { return unit.kind == Kind::kNothing && unit.fromDevice; });
  for (int i = 0; i < queue.count; ++i) queue.units[i].pausedSince = true;
  // Of the changes of one button queued through a pause, pairs cancel; an odd one out is the
  // state the button was left in.
  for (int button = 0; button < 3; ++button) {
    const auto ofButton = [button](const InputUnit& unit) {
      return unit.kind == Kind::kButton && unit.button == button;
    };
    int changes = 0;
    for (int i = 0; i < queue.count; ++i) changes += ofButton(queue.units[i]) ? 1 : 0;
    int cancelled = changes - changes % 2;
    EraseWhere(queue, [&](const InputUnit& unit) { return ofButton(unit) && cancelled-- > 0; });
  }
}

void WaitBegins(InputQueue& queue) {
  ++queue.waits;
}

bool TakeUnit(InputQueue& queue, InputUnit& unit, bool keyRequest) {
  if (queue.count == 0) return false;
  int taken = 0;
  // Busy keys stand before the pointer's changes of their busy time.
  const InputUnit& first = queue.units[0];
  if (!keyRequest && first.busy && first.kind == Kind::kKeys) {
    for (int i = 1; i < queue.count && queue.units[i].busy && queue.units[i].came == first.came;
         ++i) {
      if (MovesThePointer(queue.units[i]) || queue.units[i].kind == Kind::kButton) {
        taken = i;
        break;
      }
    }
  }
  unit = queue.units[taken];
  Erase(queue, taken);
  if (unit.kind == Kind::kButton && unit.down && unit.fromDevice) {
    Insert(queue, 0, {.kind = Kind::kNothing, .fromDevice = true, .came = queue.waits});
  }
  return true;
}

void KeysTyped(InputQueue& queue, int before, int accepted) {
  queue.keysMayJoin = true;
  queue.replayRoom = kKeyboardBufferKeys - before - accepted;
}

void NoKeysTyped(InputQueue& queue) {
  queue.keysMayJoin = false;
}

void KeyboardSeenEmpty(InputQueue& queue) {
  queue.keysMayJoin = false;
}

}  // namespace platform
