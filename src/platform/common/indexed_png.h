// Pictures of the Screen as PNG files of 8-bit palette indices with all 256 entries, so that
// every pixel says exactly which entry the display showed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Writes width x height indices as a picture of (width * scaleX) x (height * scaleY), each
// index a block of scaleX by scaleY; palette in 8-bit components. False, with the reason in
// `error`, when libpng or the file failed; the caller closes the file.
bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], int scaleX, int scaleY, std::string& error);

}  // namespace platform
