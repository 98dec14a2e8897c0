// Image files as bytes, for tests that serve or parse them: a real PNG, and the same PNG with
// a header that claims another size, as a file crafted to make a decoder allocate gigabytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/media/image.h"
#include "support/temp_folder.h"

namespace testing_support {

inline std::string png_bytes(const engine::Image& image) {
  TempFolder folder;
  engine::save_png(image, folder / "image.png");
  std::ifstream in(folder / "image.png", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rewrites the width and height of the IHDR chunk (big-endian, right after its name) and the
// chunk's checksum, so a decoder takes the header at its word.
inline std::string with_claimed_png_size(std::string png, uint32_t width, uint32_t height) {
  auto put = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = char(value >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  uint32_t crc = 0xFFFFFFFF;  // CRC-32 of the chunk's name and data, bytes 12 to 28
  for (size_t i = 12; i < 29; ++i) {
    crc ^= uint8_t(png[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  put(29, ~crc);
  return png;
}

}  // namespace testing_support
