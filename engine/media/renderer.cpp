#include "engine/media/renderer.h"

#include <algorithm>
#include <vector>

namespace engine {

Viewport Renderer::viewport() const {
  const float w = float(output_width()), h = float(output_height());
  Insets in = safe_area_;
  if (in.left < 0 || in.right < 0 || in.left + in.right >= w) in.left = in.right = 0;
  if (in.top < 0 || in.bottom < 0 || in.top + in.bottom >= h) in.top = in.bottom = 0;
  const float aw = w - in.left - in.right, ah = h - in.top - in.bottom;
  const float scale = std::min(aw / kLogicalWidth, ah / kLogicalHeight);
  return {in.left + (aw - kLogicalWidth * scale) * 0.5f,
          in.top + (ah - kLogicalHeight * scale) * 0.5f, scale};
}

std::array<float, 4> Renderer::visible_area() const {
  const Viewport v = viewport();
  return {-v.x / v.scale, -v.y / v.scale, float(output_width()) / v.scale,
          float(output_height()) / v.scale};
}

namespace {

// Average color of the neighbours of (x, y) that carry a color; false when there is none.
bool neighbour_color(const Image& src, const std::vector<uint8_t>& colored, int x, int y,
                     Rgba& out) {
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

bool has_transparent_pixels(const Image& image) {
  return std::any_of(image.pixels.begin(), image.pixels.end(),
                     [](const Rgba& p) { return p.a == 0; });
}

Image bleed_transparent_colors(const Image& image) {
  // Two rings are enough: bilinear filtering reaches one texel out, and the second ring keeps
  // downscaled edges clean. Bled pixels stay fully transparent. Each ring is found first and
  // written after, so it reads only the colors of the rings before it; only transparent pixels
  // are visited, which keeps large opaque pictures cheap.
  Image out = image;
  std::vector<uint8_t> colored(out.pixels.size());
  std::vector<size_t> clear;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    colored[i] = out.pixels[i].a != 0;
    if (!colored[i]) clear.push_back(i);
  }
  std::vector<std::pair<size_t, Rgba>> ring;
  for (int pass = 0; pass < 2 && !clear.empty(); ++pass) {
    ring.clear();
    for (size_t i : clear) {
      int x = int(i % size_t(out.width)), y = int(i / size_t(out.width));
      Rgba c;
      if (neighbour_color(out, colored, x, y, c)) ring.emplace_back(i, c);
    }
    for (const auto& [i, c] : ring) out.pixels[i] = c, colored[i] = 1;
    std::erase_if(clear, [&](size_t i) { return colored[i] != 0; });
  }
  return out;
}

Vec2 Renderer::to_logical(float output_x, float output_y) const {
  Viewport v = viewport();
  return {(output_x - v.x) / v.scale, (output_y - v.y) / v.scale};
}

}  // namespace engine
