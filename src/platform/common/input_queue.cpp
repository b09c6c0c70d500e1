#include "platform/common/input_queue.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

using Kind = InputUnit::Kind;

bool TypesKeys(const InputUnit& unit) {
  return unit.kind == Kind::kKeys || unit.kind == Kind::kClose;
}

int KeysQueued(const InputQueue& queue) {
  int keys = 0;
  for (const InputUnit& unit : queue.units) keys += unit.kind == Kind::kKeys ? unit.keyCount : 0;
  return keys;
}

// The state the button will have once the queued changes are taken.
bool ButtonWillBeDown(const InputQueue& queue, const MouseDriver& driver, int button) {
  bool down = (driver.buttons >> button) & 1;
  for (const InputUnit& unit : queue.units) {
    if (unit.kind == Kind::kButton && unit.button == button) down = unit.down;
  }
  return down;
}

// Where keys typed ahead while the program is busy go: behind the keys and closes queued and
// behind everything queued before this busy time, ahead of the pointer and button changes that
// came in it.
std::deque<InputUnit>::iterator PlaceForBusyKeys(InputQueue& queue) {
  auto place = queue.units.begin();
  for (auto unit = queue.units.begin(); unit != queue.units.end(); ++unit) {
    const bool thisBusyTime = unit->busy && unit->came == queue.waits;
    if (TypesKeys(*unit) || !thisBusyTime) place = std::next(unit);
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
  queue.units.clear();
  queue.waits = 0;
  queue.programWaiting = false;
  queue.keysMayJoin = false;
  queue.replayRoom = 0;
}

KeyFate QueueKey(InputQueue& queue, KeyboardBuffer& buffer, BiosKeystroke key) {
  if (key.kind == BiosKeystroke::kNone) return KeyFate::kDropped;
  if (!queue.programWaiting && queue.keysMayJoin) {
    bool keysQueued = false;
    for (const InputUnit& unit : queue.units) keysQueued = keysQueued || TypesKeys(unit);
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
    auto place = PlaceForBusyKeys(queue);
    if (place != queue.units.begin()) {
      InputUnit& last = *std::prev(place);
      if (last.kind == Kind::kKeys && last.busy && last.came == queue.waits &&
          last.keyCount < kKeyboardBufferKeys) {
        last.keys[last.keyCount++] = key;
        return KeyFate::kQueued;
      }
    }
    queue.units.insert(place, unit);
    return KeyFate::kQueued;
  }
  queue.units.push_back(unit);
  return KeyFate::kQueued;
}

void QueueMove(InputQueue& queue, const MouseDriver& driver, int x, int y) {
  const auto column = static_cast<int16_t>(x), row = static_cast<int16_t>(y);
  // A move to where the pointer will be anyway is none: a button's event says where it
  // happened, and the program must not take a wait for it.
  auto last = std::find_if(queue.units.rbegin(), queue.units.rend(),
                           [](const InputUnit& unit) { return unit.kind == Kind::kMove; });
  if (last != queue.units.rend()) {
    if (last->x == column && last->y == row) return;
    if (last == queue.units.rbegin()) {
      last->x = column;
      last->y = row;
      return;
    }
  } else {
    MouseDriver moved = driver;
    DriverMoveToPixel(moved, x, y);
    if (moved.x == driver.x && moved.y == driver.y) return;
  }
  queue.units.push_back(Unit(queue, {.kind = Kind::kMove, .x = column, .y = row}));
}

void QueueButton(InputQueue& queue, const MouseDriver& driver, int button, bool down) {
  if (button < 0 || button > 2 || ButtonWillBeDown(queue, driver, button) == down) return;
  if (!queue.programWaiting) {
    // The change it undoes is the last queued change of this button.
    for (auto unit = queue.units.rbegin(); unit != queue.units.rend(); ++unit) {
      if (unit->kind != Kind::kButton || unit->button != button) continue;
      if (unit->pausedSince) {
        queue.units.erase(std::next(unit).base());
        return;
      }
      break;
    }
  }
  queue.units.push_back(Unit(queue, {.kind = Kind::kButton,
                                     .button = static_cast<uint8_t>(button),
                                     .down = down,
                                     .fromDevice = true}));
}

void QueueClose(InputQueue& queue) {
  queue.units.push_back(Unit(queue, {.kind = Kind::kClose}));
}

void QueueUnit(InputQueue& queue, const InputUnit& unit) {
  queue.units.push_back(unit);
}

void PointerPlaced(InputQueue& queue) {
  queue.units.erase(std::remove_if(queue.units.begin(), queue.units.end(),
                                   [](const InputUnit& unit) { return unit.kind == Kind::kMove; }),
                    queue.units.end());
}

void ProgramPaused(InputQueue& queue) {
  queue.units.erase(std::remove_if(queue.units.begin(), queue.units.end(),
                                   [](const InputUnit& unit) {
                                     return unit.kind == Kind::kNothing && unit.fromDevice;
                                   }),
                    queue.units.end());
  for (InputUnit& unit : queue.units) unit.pausedSince = true;
  // Of the changes of one button queued through a pause, pairs cancel; an odd one out is the
  // state the button was left in.
  for (int button = 0; button < 3; ++button) {
    int changes = 0;
    for (const InputUnit& unit : queue.units) {
      changes += unit.kind == Kind::kButton && unit.button == button ? 1 : 0;
    }
    int cancelled = changes - changes % 2;
    for (auto unit = queue.units.begin(); unit != queue.units.end() && cancelled > 0;) {
      if (unit->kind == Kind::kButton && unit->button == button) {
        unit = queue.units.erase(unit);
        --cancelled;
      } else {
        ++unit;
      }
    }
  }
}

void WaitBegins(InputQueue& queue) {
  ++queue.waits;
}

bool TakeUnit(InputQueue& queue, InputUnit& unit, bool keyRequest) {
  if (queue.units.empty()) return false;
  auto taken = queue.units.begin();
  // Busy keys stand before the pointer's changes of their busy time.
  if (!keyRequest && taken->busy && taken->kind == Kind::kKeys) {
    for (auto other = std::next(taken);
         other != queue.units.end() && other->busy && other->came == taken->came; ++other) {
      if (other->kind == Kind::kMove || other->kind == Kind::kButton) {
        taken = other;
        break;
      }
    }
  }
  unit = *taken;
  queue.units.erase(taken);
  if (unit.kind == Kind::kButton && unit.down && unit.fromDevice) {
    queue.units.push_front({.kind = Kind::kNothing, .fromDevice = true, .came = queue.waits});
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
