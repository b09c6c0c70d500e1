// A click's press and release can reach a machine together, before the program has read the
// mouse state in between, and the program would never see the click. The release is then held
// back until a mouse read has seen the press, so that the click counts. A click the program
// was not looking for must not turn up later as a held button, so the release goes anyway
// once the program has waited for input twice without reading the mouse (the line editor
// waits only on keys), or has been busy for a moment without waiting (a fade). A single wait
// does not let it go: the pages wait in their key test and read the mouse right after it,
// however long the wait took.
#pragma once

#include <cstdint>

#include "platform/common/mouse_driver.h"

namespace platform {

inline constexpr int64_t kLongestHeldReleaseMs = 50;

struct ClickKeeper {
  uint16_t pressesUnseen;  // button bits pressed since the last mouse read
  uint16_t releasesHeld;
  int64_t heldSinceMs;
  uint8_t waitsWhileHeld;
  bool awayHeld;  // the pointer leaves the picture once the held releases have gone
};

void ResetClickKeeper(ClickKeeper& keeper);

// A button event from the device at the machine's clock in milliseconds; button is 0 left,
// 1 right, 2 middle, anything else is ignored.
void KeepButton(ClickKeeper& keeper, MouseDriver& driver, int button, bool down, int64_t nowMs);
// The device's pointer left the picture, as a finger does when it lifts: the driver's pointer
// goes away with the last held release, so that the click is still seen where it was made.
void KeepPointerAway(ClickKeeper& keeper, MouseDriver& driver);
// Before the machine's input is taken: the releases whose press has been seen, or that waited
// long enough, reach the driver.
void LetHeldReleasesGo(ClickKeeper& keeper, MouseDriver& driver, int64_t nowMs);
// A mouse read has seen every press so far.
void PressesSeen(ClickKeeper& keeper);
// The program is about to wait for input.
void ProgramWaits(ClickKeeper& keeper);

}  // namespace platform
