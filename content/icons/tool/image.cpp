/*
 * Blends premultiplied pixels and converts them to and from straight RGBA bytes, in integer
 * arithmetic that rounds to nearest. Compositing and flattening both apply the one-pixel blend to
 * a whole image.
 */
#include "image.h"

namespace tintwise::content {

uint32_t Over(uint32_t top, uint32_t bottom) {
  uint32_t inv = 255 - Alpha(top);
  if (inv == 0) return top;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t t = (top >> shift) & 0xff, b = (bottom >> shift) & 0xff;
    // The top is already scaled by its alpha, so it is added as it is: 128 at alpha 128 over 255
    // gives 128 + 127 = 255.
    uint32_t v = t + (b * inv + 127) / 255;
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

// The sizes are not compared here; the caller must pass images of equal size.
void CompositeOver(Image& bottom, const Image& top) {
  for (size_t i = 0; i < bottom.pixels.size(); ++i)
    bottom.pixels[i] = Over(top.pixels[i], bottom.pixels[i]);
}

Image Flatten(const Image& image, uint32_t background) {
  Image out = image;
  for (auto& p : out.pixels) p = Over(p, background | 0xff000000u);
  return out;
}

std::vector<uint8_t> ToStraightRgba(const Image& image) {
  std::vector<uint8_t> out(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = image.pixels[i];
    uint32_t a = Alpha(p);
    uint8_t* o = &out[i * 4];
    o[3] = uint8_t(a);
    // Alpha 0 keeps no color to recover, and the division below needs a nonzero alpha.
    if (a == 0) {
      o[0] = o[1] = o[2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      uint32_t v = (p >> (16 - 8 * c)) & 0xff;
      // At alpha 128 a stored 64 becomes 128, which FromStraightRgba turns back into 64.
      uint32_t s = (v * 255 + a / 2) / a;
      o[c] = uint8_t(s > 255 ? 255 : s);
    }
  }
  return out;
}

Image FromStraightRgba(const uint8_t* rgba, int width, int height) {
  Image out(width, height);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* s = &rgba[i * 4];
    uint32_t a = s[3];
    uint32_t p = a << 24;
    for (int c = 0; c < 3; ++c) p |= ((s[c] * a + 127) / 255) << (16 - 8 * c);
    out.pixels[i] = p;
  }
  return out;
}

}  // namespace tintwise::content
