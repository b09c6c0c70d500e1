// The interrupt 33h mouse driver, emulated once for every machine: its visibility counter, its
// ranges and position in driver coordinates, its buttons and its graphics pointer. The machine
// feeds it events and composites the pointer over what it shows; the driver never writes into
// the Screen, so the program reads back exactly the pixels it wrote.
#pragma once

#include <cstdint>

namespace platform {

struct MouseDriver {
  bool installed;
  int visibility;  // the pointer is drawn while this is 0; show never raises it above 0
  int16_t x, y;    // driver coordinates: x is twice the Screen column in the 320x200 mode
  int16_t minX, maxX, minY, maxY;
  uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
  int16_t hotX, hotY;
  uint16_t masks[32];  // 16 rows of screen mask, then 16 of cursor mask; bit 15 leftmost
  bool away;           // the device points at nothing: the pointer is not drawn
};

// As at power-on, before the program resets it: hidden, at (0, 0), full ranges, the driver's
// own arrow, no button down.
void StartMouseDriver(MouseDriver& driver, bool installed);

// The driver functions. Without a driver none has an effect, and the state read leaves its
// arguments as they are, like the registers of an interrupt call that nobody answers.
uint16_t DriverReset(MouseDriver& driver);
void DriverShow(MouseDriver& driver);
void DriverHide(MouseDriver& driver);
void DriverGetState(const MouseDriver& driver, uint16_t& buttons, uint16_t& x, uint16_t& y);
void DriverSetPosition(MouseDriver& driver, int16_t x, int16_t y);
void DriverSetXRange(MouseDriver& driver, int16_t min, int16_t max);
void DriverSetYRange(MouseDriver& driver, int16_t min, int16_t max);
void DriverSetGraphicsCursor(MouseDriver& driver, int16_t hotX, int16_t hotY,
                             const uint16_t masks[32]);

// Events from the pointing device. A move goes to Screen pixel (x, y), driver (2x, y), held to
// the ranges; button is 0 left, 1 right, 2 middle.
void DriverMoveToPixel(MouseDriver& driver, int x, int y);
void DriverSetButton(MouseDriver& driver, int button, bool down);
// The device points at nothing any more (a finger has lifted): the pointer goes to the top
// left corner of its ranges, where no screen of the program takes it for a hit, and is not
// drawn until the next move.
void DriverMoveAway(MouseDriver& driver);

// Draws the pointer over a copy of the Screen when the driver shows it, the device points at
// the picture, and the display is in
// the 320x200 256-colour mode (BIOS mode 13h): one pixel per mask bit, top-left at
// (x / 2 - hotX, y - hotY), clipped at the edges.
void CompositePointer(const MouseDriver& driver, uint8_t videoMode, uint8_t* pixels);

}  // namespace platform
