// Pictures of the Screen as PNG files of 8-bit palette indices with all 256 entries, so that
// every pixel says exactly which entry the display showed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Writes width x height indices as a picture of (width * scaleX) x (height * scaleY), each
// index a block of scaleX by scaleY; palette in 8-bit components; then closes the file. False,
// with the reason in `error`, when libpng, a write, the flush or the close failed: a picture
// is only written once the file has taken every byte of it.
bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], int scaleX, int scaleY, std::string& error);

}  // namespace platform
