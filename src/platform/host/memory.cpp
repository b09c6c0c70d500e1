/*
 * Serves the program's memory from the C heap; null means it failed.
 */
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void* AllocateMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void FreeMemory(void* block) {
  std::free(block);
}

}  // namespace platform
