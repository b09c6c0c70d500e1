/*
 * Checks the ring that holds typed keys until a program takes them byte by byte. Keys go in whole,
 * an extended key comes out as 0 and then its scan code, and a full ring refuses new keys. Each
 * test must reset its buffer before using it.
 */
#include "platform/pc/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::KeyboardBuffer;

std::vector<int> Drain(KeyboardBuffer& buffer) {
  std::vector<int> bytes;
  while (platform::KeyByteWaiting(buffer)) bytes.push_back(platform::TakeKeyByte(buffer));
  return bytes;
}

TEST(KeyboardBuffer, ExtendedKeyReadsAsZeroThenScanCodeInTypingOrder) {
  KeyboardBuffer buffer;
  platform::ResetKeyboardBuffer(buffer);
  EXPECT_FALSE(platform::KeyByteWaiting(buffer));
  platform::PutKey(buffer, 'a');
  platform::PutExtendedKey(buffer, 72);
  platform::PutKey(buffer, 13);

  EXPECT_EQ(platform::TakeKeyByte(buffer), 'a');
  EXPECT_EQ(platform::TakeKeyByte(buffer), 0);
  // The scan code half is still a waiting byte.
  EXPECT_TRUE(platform::KeyByteWaiting(buffer));
  EXPECT_EQ(Drain(buffer), (std::vector<int>{72, 13}));
  // Taking from an empty buffer returns 0 without blocking. That is also the first byte of an
  // extended key, so KeyByteWaiting has to be asked first.
  EXPECT_EQ(platform::TakeKeyByte(buffer), 0);
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheRest) {
  KeyboardBuffer buffer;
  platform::ResetKeyboardBuffer(buffer);
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(platform::PutKey(buffer, static_cast<uint8_t>('a' + i)));
  // An extended key takes one place, not two.
  EXPECT_TRUE(platform::PutExtendedKey(buffer, 80));
  EXPECT_FALSE(platform::PutKey(buffer, 'z'));
  EXPECT_FALSE(platform::PutExtendedKey(buffer, 72));

  EXPECT_EQ(platform::TakeKeyByte(buffer), 'a');
  EXPECT_TRUE(platform::PutKey(buffer, '!'));  // room again, at the far end of the ring

  std::vector<int> expected;
  for (int i = 1; i < 14; ++i) expected.push_back('a' + i);
  expected.insert(expected.end(), {0, 80, '!'});
  EXPECT_EQ(Drain(buffer), expected);
}

TEST(KeyboardBuffer, PendingScanCodeLeavesRoomInTheRing) {
  KeyboardBuffer buffer;
  platform::ResetKeyboardBuffer(buffer);
  // Fills all fifteen places with scan codes 59 to 73. Taking the first 0 frees that key's place
  // although its scan code is still owed, so 'x' fits.
  for (int i = 0; i < 15; ++i) platform::PutExtendedKey(buffer, static_cast<uint8_t>(59 + i));
  EXPECT_EQ(platform::TakeKeyByte(buffer), 0);
  EXPECT_TRUE(platform::PutKey(buffer, 'x'));
  const std::vector<int> bytes = Drain(buffer);
  // The owed scan code, fourteen whole extended keys at two bytes each, and 'x' make 30 bytes.
  ASSERT_EQ(bytes.size(), 1u + 14 * 2 + 1);
  EXPECT_EQ(bytes.front(), 59);
  EXPECT_EQ(bytes.back(), 'x');
}

}  // namespace
