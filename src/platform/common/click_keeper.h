// A click's press and release can reach a machine together, before the program has read the
// mouse state in between, and the program would never see the click. The release is then held
// back until a mouse read has seen the press, or for a moment at most, so that a click the
// program did not look for does not turn up later as a held button.
#pragma once

#include <cstdint>

#include "platform/common/mouse_driver.h"

namespace platform {

inline constexpr int64_t kLongestHeldReleaseMs = 50;

struct ClickKeeper {
  uint16_t pressesUnseen;  // button bits pressed since the last mouse read
  uint16_t releasesHeld;
  int64_t heldSinceMs;
};

void ResetClickKeeper(ClickKeeper& keeper);

// A button event from the device at the machine's clock in milliseconds; button is 0 left,
// 1 right, 2 middle, anything else is ignored.
void KeepButton(ClickKeeper& keeper, MouseDriver& driver, int button, bool down, int64_t nowMs);
// Before the machine's input is taken: the releases whose press has been seen, or that waited
// long enough, reach the driver.
void LetHeldReleasesGo(ClickKeeper& keeper, MouseDriver& driver, int64_t nowMs);
// A mouse read has seen every press so far.
void PressesSeen(ClickKeeper& keeper);

}  // namespace platform
