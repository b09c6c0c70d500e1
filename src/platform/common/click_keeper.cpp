/*
 * Stands between the device's button events and the mouse driver, passing presses on at once and
 * delaying some releases. KeepButton marks a press unseen and holds its release, PressesSeen
 * clears the marks, and LetHeldReleasesGo then sends the release on. Each button has one bit, 1 <<
 * button, in both masks.
 */
#include "platform/common/click_keeper.h"

namespace platform {

void ResetClickKeeper(ClickKeeper& keeper) {
  keeper = {};
}

void KeepButton(ClickKeeper& keeper, MouseDriver& driver, int button, bool down, int64_t nowMs) {
  if (button < 0 || button > 2) return;
  const auto bit = static_cast<uint16_t>(1u << button);
  if (down) {
    // A new press cancels the pending move away and drops the button's old release, which would
    // otherwise end this press.
    keeper.awayHeld = false;
    keeper.pressesUnseen |= bit;
    keeper.releasesHeld &= static_cast<uint16_t>(~bit);
  } else if ((keeper.pressesUnseen & bit) != 0) {
    // Clock and count start with the first held release; another button's release joins them.
    if (keeper.releasesHeld == 0) {
      keeper.heldSinceMs = nowMs;
      keeper.waitsWhileHeld = 0;
    }
    keeper.releasesHeld |= bit;
    return;
  }
  DriverSetButton(driver, button, down);
}

void KeepPointerAway(ClickKeeper& keeper, MouseDriver& driver) {
  if (keeper.releasesHeld != 0) {
    keeper.awayHeld = true;
  } else {
    DriverMoveAway(driver);
  }
}

void LetHeldReleasesGo(ClickKeeper& keeper, MouseDriver& driver, int64_t nowMs) {
  if (keeper.releasesHeld == 0) return;
  // With no wait, 51 ms is late and 50 is not; after one wait, time no longer counts.
  const bool late =
      keeper.waitsWhileHeld >= 2 ||
      (keeper.waitsWhileHeld == 0 && nowMs - keeper.heldSinceMs > kLongestHeldReleaseMs);
  for (int button = 0; button < 3; ++button) {
    const auto bit = static_cast<uint16_t>(1u << button);
    if ((keeper.releasesHeld & bit) != 0 && (late || (keeper.pressesUnseen & bit) == 0)) {
      keeper.releasesHeld &= static_cast<uint16_t>(~bit);
      DriverSetButton(driver, button, false);
    }
  }
  if (keeper.releasesHeld == 0 && keeper.awayHeld) {
    keeper.awayHeld = false;
    DriverMoveAway(driver);
  }
}

void PressesSeen(ClickKeeper& keeper) {
  keeper.pressesUnseen = 0;
}

void ProgramWaits(ClickKeeper& keeper) {
  if (keeper.releasesHeld != 0 && keeper.waitsWhileHeld < 2) ++keeper.waitsWhileHeld;
}

}  // namespace platform
