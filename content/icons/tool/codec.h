// Image files of the packages: lossless WebP or PNG, both written without timestamps so the same
// pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace tintwise::content {

enum class ImageFormat { PNG, WEBP };

ImageFormat ParseFormat(const std::string& name);  // "png" or "webp"; throws otherwise
const char* Extension(ImageFormat format);

std::vector<uint8_t> Encode(const Image& image, ImageFormat format);
// Detects the format from the bytes; throws std::runtime_error on data it cannot decode.
Image Decode(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> ReadFile(const std::string& path);
// Writes through a temporary file and a rename, so an interrupted build leaves no half file.
void WriteFile(const std::string& path, const void* data, size_t size);

}  // namespace tintwise::content
