#include "platform/pc/mouse_driver.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"

namespace platform {

namespace {

// The driver's own pointer until the program installs one: an arrow with its tip, the hot
// spot, at the top left, black rim and white inside.
constexpr uint16_t kDriverArrow[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,  //
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFCFF,  //
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,  //
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,  //
};

void Confine(MouseDriver& driver) {
  driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
  driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
}

}  // namespace

void StartMouseDriver(MouseDriver& driver, bool installed) {
  driver = {};
  driver.installed = installed;
  driver.visibility = -1;
  driver.maxX = 639;
  driver.maxY = 199;
  std::copy(std::begin(kDriverArrow), std::end(kDriverArrow), driver.masks);
}

uint16_t DriverReset(MouseDriver& driver) {
  if (!driver.installed) return 0;
  // A reset does not release buttons that are held down: they belong to the hardware.
  const uint16_t buttons = driver.buttons;
  StartMouseDriver(driver, true);
  driver.buttons = buttons;
  driver.x = 320;
  driver.y = 100;
  return 0xFFFF;
}

void DriverShow(MouseDriver& driver) {
  if (driver.installed && driver.visibility < 0) ++driver.visibility;
}

void DriverHide(MouseDriver& driver) {
  if (driver.installed) --driver.visibility;
}

void DriverGetState(const MouseDriver& driver, uint16_t& buttons, uint16_t& x, uint16_t& y) {
  if (!driver.installed) return;
  buttons = driver.buttons;
  x = static_cast<uint16_t>(driver.x);
  y = static_cast<uint16_t>(driver.y);
}

void DriverSetPosition(MouseDriver& driver, int16_t x, int16_t y) {
  if (!driver.installed) return;
  driver.away = false;
  driver.x = x;
  driver.y = y;
  Confine(driver);
}

// Like the real driver, a range given the wrong way round is taken with its ends swapped.
void DriverSetXRange(MouseDriver& driver, int16_t min, int16_t max) {
  if (!driver.installed) return;
  driver.minX = std::min(min, max);
  driver.maxX = std::max(min, max);
  Confine(driver);
}

void DriverSetYRange(MouseDriver& driver, int16_t min, int16_t max) {
  if (!driver.installed) return;
  driver.minY = std::min(min, max);
  driver.maxY = std::max(min, max);
  Confine(driver);
}

void DriverSetGraphicsCursor(MouseDriver& driver, int16_t hotX, int16_t hotY,
                             const uint16_t masks[32]) {
  if (!driver.installed) return;
  driver.hotX = hotX;
  driver.hotY = hotY;
  std::copy(masks, masks + 32, driver.masks);
}

void DriverMoveToPixel(MouseDriver& driver, int x, int y) {
  if (!driver.installed) return;
  // Held to the 16-bit range first so that a wild event cannot wrap around.
  driver.away = false;
  driver.x = static_cast<int16_t>(2 * std::clamp(x, -16384, 16383));
  driver.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
  Confine(driver);
}

void DriverSetButton(MouseDriver& driver, int button, bool down) {
  if (!driver.installed || button < 0 || button > 2) return;
  const uint16_t bit = static_cast<uint16_t>(1u << button);
  driver.buttons = down ? (driver.buttons | bit) : (driver.buttons & ~bit);
}

void DriverMoveAway(MouseDriver& driver) {
  if (!driver.installed) return;
  driver.x = driver.minX;
  driver.y = driver.minY;
  driver.away = true;
}

void CompositePointer(const MouseDriver& driver, uint8_t videoMode, uint8_t* pixels) {
  if (!driver.installed || driver.away || driver.visibility != 0 || videoMode != 0x13) return;
  const int left = driver.x / 2 - driver.hotX;
  const int top = driver.y - driver.hotY;
  for (int row = 0; row < 16; ++row) {
    const int y = top + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int column = 0; column < 16; ++column) {
      const int x = left + column;
      if (x < 0 || x >= kScreenWidth) continue;
      const int bit = 15 - column;
      const bool keep = (driver.masks[row] >> bit) & 1;
      const bool flip = (driver.masks[16 + row] >> bit) & 1;
      uint8_t& pixel = pixels[y * kScreenWidth + x];
      // AND with the screen mask, then XOR with the cursor mask, on the colour's low nibble
      // only: 0/0 gives 0, 0/1 gives 15, 1/0 keeps the pixel, 1/1 gives the pixel XOR 15.
      pixel = static_cast<uint8_t>((keep ? pixel : 0) ^ (flip ? 15 : 0));
    }
  }
}

}  // namespace platform
