// RGBA images as the pipeline handles them: premultiplied ARGB32 words in cairo's layout, so a
// cairo surface and an Image share pixels without conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintwise::content {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, row-major

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
  uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint8_t Alpha(uint32_t p) {
  return uint8_t(p >> 24);
}

// Porter-Duff "over" of premultiplied pixels.
uint32_t Over(uint32_t top, uint32_t bottom);
void CompositeOver(Image& bottom, const Image& top);
Image Flatten(const Image& image, uint32_t background);  // opaque result

// Straight (non-premultiplied) RGBA bytes and back, for the encoders.
std::vector<uint8_t> ToStraightRgba(const Image& image);
Image FromStraightRgba(const uint8_t* rgba, int width, int height);

}  // namespace tintwise::content
