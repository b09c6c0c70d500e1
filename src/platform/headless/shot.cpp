/*
 * Writes one frame, at one file pixel per Screen pixel, to a palette PNG.
 */
#include "platform/headless/shot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/formats/indexed_png.h"

namespace headless {

bool WriteShot(const std::string& path, const Frame& frame, std::string& error) {
  error.clear();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written =
      platform::WriteIndexedPng(file, frame.pixels, platform::kScreenWidth, platform::kScreenHeight,
                                frame.palette, 1, 1, error);
  // Opening the file has already emptied any older picture of that name, so a failure leaves
  // neither.
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace headless
