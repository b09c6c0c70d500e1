/*
 * Puts keys in at the ring's end and takes them from its front, one byte per read. An extended key
 * leaves the ring with its first read, and its second byte then waits in pendingScanCode.
 */
#include "platform/pc/keyboard_buffer.h"

namespace platform {

namespace {

bool Put(KeyboardBuffer& buffer, BiosKey key) {
  if (buffer.count == kKeyboardBufferKeys) return false;
  // The place wraps round the ring: with first at 13 and 4 keys held, the new key goes to place 17
  // % 15 = 2.
  buffer.keys[(buffer.first + buffer.count) % kKeyboardBufferKeys] = key;
  ++buffer.count;
  return true;
}

}  // namespace

void ResetKeyboardBuffer(KeyboardBuffer& buffer) {
  buffer = {};
}

bool PutKey(KeyboardBuffer& buffer, uint8_t character) {
  return Put(buffer, {character, 0});
}

bool PutExtendedKey(KeyboardBuffer& buffer, uint8_t scanCode) {
  return Put(buffer, {0, scanCode});
}

bool PutKeystroke(KeyboardBuffer& buffer, BiosKeystroke key) {
  switch (key.kind) {
    case BiosKeystroke::kCharacter:
      return PutKey(buffer, key.value);
    case BiosKeystroke::kExtended:
      return PutExtendedKey(buffer, key.value);
    case BiosKeystroke::kNone:
      break;
  }
  return false;
}

bool KeyByteWaiting(const KeyboardBuffer& buffer) {
  return buffer.scanCodePending || buffer.count > 0;
}

uint8_t TakeKeyByte(KeyboardBuffer& buffer) {
  // The scan code comes before the ring, or the next key's byte would be read as the second half
  // of this one.
  if (buffer.scanCodePending) {
    buffer.scanCodePending = false;
    return buffer.pendingScanCode;
  }
  if (buffer.count == 0) return 0;
  const BiosKey key = buffer.keys[buffer.first];
  buffer.first = (buffer.first + 1) % kKeyboardBufferKeys;
  --buffer.count;
  if (key.character == 0) {
    buffer.scanCodePending = true;
    buffer.pendingScanCode = key.scanCode;
  }
  return key.character;
}

}  // namespace platform
