// The BIOS keyboard buffer as the program's key calls see it: a ring of 15 keys filled by the
// keyboard interrupt, read one byte at a time. An extended key (arrows, Home, PgUp...) is one
// key in the ring and reads as 0, then its scan code.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kKeyboardBufferKeys = 15;

struct BiosKey {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;
};

struct KeyboardBuffer {
  BiosKey keys[kKeyboardBufferKeys];
  int first;  // ring index of the oldest key
  int count;
  // The scan code of an extended key whose 0 has been read already; it no longer takes a
  // place in the ring, as in the PC, where the runtime keeps it aside.
  bool scanCodePending;
  uint8_t pendingScanCode;
};

// A key as a machine's keyboard delivers it: a character, or an extended key's scan code.
struct BiosKeystroke {
  enum Kind { kNone, kCharacter, kExtended } kind;
  uint8_t value;  // the character, or the scan code of an extended key
};

void ResetKeyboardBuffer(KeyboardBuffer& buffer);
// False when the ring is full: the key is dropped, as the PC drops it with a beep.
bool PutKey(KeyboardBuffer& buffer, uint8_t character);
bool PutExtendedKey(KeyboardBuffer& buffer, uint8_t scanCode);
// Either kind; false for kNone too.
bool PutKeystroke(KeyboardBuffer& buffer, BiosKeystroke key);
// True while a byte is waiting, including the scan code half of an extended key.
bool KeyByteWaiting(const KeyboardBuffer& buffer);
// The next byte; 0 when none is waiting (callers test KeyByteWaiting first).
uint8_t TakeKeyByte(KeyboardBuffer& buffer);

}  // namespace platform
