#include "engine/media/renderer.h"

#include <algorithm>
#include <vector>

namespace engine {

Viewport Renderer::viewport() const {
  const float w = float(output_width()), h = float(output_height());
  const float scale = std::min(w / kLogicalWidth, h / kLogicalHeight);
  return {(w - kLogicalWidth * scale) * 0.5f, (h - kLogicalHeight * scale) * 0.5f, scale};
}

namespace {

// Average color of the neighbours of (x, y) that carry a color; false when there is none.
bool neighbour_color(const Image& src, const std::vector<bool>& colored, int x, int y, Rgba& out) {
  int r = 0, g = 0, b = 0, n = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= src.width || ny >= src.height) continue;
      if (!colored[size_t(ny) * size_t(src.width) + size_t(nx)]) continue;
      const Rgba& p = src.at(nx, ny);
      r += p.r, g += p.g, b += p.b, ++n;
    }
  }
  if (n == 0) return false;
  out = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 0};
  return true;
}

}  // namespace

Image bleed_transparent_colors(const Image& image) {
  // Two rings are enough: bilinear filtering reaches one texel out, and the second ring keeps
  // downscaled edges clean. Bled pixels stay fully transparent.
  Image out = image;
  std::vector<bool> colored(out.pixels.size());
  for (size_t i = 0; i < out.pixels.size(); ++i) colored[i] = out.pixels[i].a != 0;
  for (int pass = 0; pass < 2; ++pass) {
    Image src = out;
    std::vector<bool> was = colored;
    for (int y = 0; y < src.height; ++y) {
      for (int x = 0; x < src.width; ++x) {
        size_t i = size_t(y) * size_t(src.width) + size_t(x);
        Rgba c;
        if (!was[i] && neighbour_color(src, was, x, y, c)) {
          out.pixels[i] = c;
          colored[i] = true;
        }
      }
    }
  }
  return out;
}

Vec2 Renderer::to_logical(float output_x, float output_y) const {
  Viewport v = viewport();
  return {(output_x - v.x) / v.scale, (output_y - v.y) / v.scale};
}

}  // namespace engine
