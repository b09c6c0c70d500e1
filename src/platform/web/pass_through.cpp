// The platform calls that the emulated PC answers by itself, with no part of the page in them.
#include <cstdlib>

#include "platform/web/page_machine.h"

namespace platform {

using web::Page;

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = Page.display.palette[index][0];
  green = Page.display.palette[index][1];
  blue = Page.display.palette[index][2];
}

// The write goes through the display adapter's own function, while the read above takes the stored
// components straight from its palette.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WritePaletteEntry(Page.display, index, red, green, blue);
}

// The caller gets a pointer into the emulated display's memory, not a copy, so what it draws there
// needs no further call to reach the adapter.
uint8_t* Screen() {
  return Page.display.screen;
}

uint8_t BiosVideoMode() {
  return Page.display.videoMode;
}

// A failed malloc comes back as null, which the caller has to check; a block obtained here goes
// back through FreeMemory.
void* AllocateMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

uint16_t MouseDriverReset() {
  return DriverReset(Page.mouse);
}

void MouseDriverShow() {
  DriverShow(Page.mouse);
}

void MouseDriverHide() {
  DriverHide(Page.mouse);
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
  DriverSetXRange(Page.mouse, min, max);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
  DriverSetYRange(Page.mouse, min, max);
}

void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  DriverSetGraphicsCursor(Page.mouse, hotX, hotY, masks);
}

}  // namespace platform
