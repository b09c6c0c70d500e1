// Screenshots of the headless machine as indexed PNG files.
#pragma once

#include <string>

#include "platform/headless/headless_machine.h"

namespace headless {

// 320x200, colour type 3 (palette), bit depth 8, all 256 palette entries. On failure the
// partly written file is removed and `error` says why.
bool WriteShot(const std::string& path, const Frame& frame, std::string& error);

}  // namespace headless
