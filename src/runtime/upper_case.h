// The program's one upper-casing: only a..z change, every other byte, above 127 too, stays.
#pragma once

#include <cstdint>

namespace runtime {

constexpr uint8_t UpperCase(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace runtime
