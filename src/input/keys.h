// The key bytes the program reads from the BIOS keyboard. An extended key arrives as 0 and
// then its scan code; the loops keep only the last byte, so both kinds share one space.
#pragma once

#include <cstdint>

namespace input {

inline constexpr uint8_t kExtendedKey = 0;
inline constexpr uint8_t kBackspaceKey = 8;
inline constexpr uint8_t kEnterKey = 13;
inline constexpr uint8_t kEscKey = 27;

// Scan codes, the byte after the 0 of an extended key.
inline constexpr uint8_t kHomeKey = 71;
inline constexpr uint8_t kUpKey = 72;
inline constexpr uint8_t kPgUpKey = 73;
inline constexpr uint8_t kLeftKey = 75;
inline constexpr uint8_t kRightKey = 77;
inline constexpr uint8_t kEndKey = 79;
inline constexpr uint8_t kDownKey = 80;
inline constexpr uint8_t kPgDnKey = 81;
inline constexpr uint8_t kInsKey = 82;
inline constexpr uint8_t kDelKey = 83;

}  // namespace input
