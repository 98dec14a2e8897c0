// The software backend: rasterizes the logical canvas into an Image, for tests, automation and
// machines without a display. It follows the window backend's rules (SDL_Renderer with linear
// filtering and SDL_BLENDMODE_BLEND) so both produce the same frame: pixel centres, a top-left
// fill rule, bilinear sampling clamped to the edge, and straight-alpha "over" blending.
#include <algorithm>
#include <cmath>

#include "engine/media/renderer.h"

namespace engine {
namespace {

struct Color4 {
  float r, g, b, a;
};

struct ScreenVertex {
  float x, y;
  Color4 color;  // 0..1
  float u, v;
};

struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

float edge(const ScreenVertex& a, const ScreenVertex& b, float px, float py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Pixels exactly on an edge belong to one of the two triangles sharing it, so the diagonal of a
// translucent quad is not blended twice.
bool owns_ties(const ScreenVertex& a, const ScreenVertex& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return dy < 0 || (dy == 0 && dx > 0);
}

bool inside(float w, bool ties) { return w > 0 || (w == 0 && ties); }

Color4 texel(const Image& img, int x, int y) {
  x = std::clamp(x, 0, img.width - 1);
  y = std::clamp(y, 0, img.height - 1);
  const Rgba& p = img.at(x, y);
  return {p.r / 255.f, p.g / 255.f, p.b / 255.f, p.a / 255.f};
}

Color4 lerp(const Color4& a, const Color4& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color4 sample_bilinear(const Image& img, float u, float v) {
  float tx = std::clamp(u, 0.f, 1.f) * float(img.width) - 0.5f;
  float ty = std::clamp(v, 0.f, 1.f) * float(img.height) - 0.5f;
  float fx0 = std::floor(tx), fy0 = std::floor(ty);
  int x0 = int(fx0), y0 = int(fy0);
  float fx = tx - fx0, fy = ty - fy0;
  Color4 top = lerp(texel(img, x0, y0), texel(img, x0 + 1, y0), fx);
  Color4 bottom = lerp(texel(img, x0, y0 + 1), texel(img, x0 + 1, y0 + 1), fx);
  return lerp(top, bottom, fy);
}

uint8_t to_byte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

void blend(Rgba& dst, const Color4& s) {
  float inv = 1.f - s.a;
  dst.r = to_byte(s.r * s.a + dst.r / 255.f * inv);
  dst.g = to_byte(s.g * s.a + dst.g / 255.f * inv);
  dst.b = to_byte(s.b * s.a + dst.b / 255.f * inv);
  dst.a = to_byte(s.a + dst.a / 255.f * inv);
}

class HeadlessRenderer final : public Renderer {
 public:
  HeadlessRenderer(int width, int height)
      : frame_(std::max(1, width), std::max(1, height)), finished_(frame_) {}

  void begin_frame(Rgba clear) override {
    std::fill(frame_.pixels.begin(), frame_.pixels.end(), Rgba{0, 0, 0, 255});
    canvas_ = canvas_pixels();
    clip_ = canvas_;
    for (int y = canvas_.y0; y < canvas_.y1; ++y)
      for (int x = canvas_.x0; x < canvas_.x1; ++x) frame_.at(x, y) = clear;
  }

  void draw_triangles(const Texture* texture, const Vertex* vertices, int count) override {
    const Image* image = texture && !texture->image().empty() ? &texture->filtered_image() : nullptr;
    Viewport vp = viewport();
    for (int i = 0; i + 2 < count; i += 3) {
      ScreenVertex t[3];
      for (int k = 0; k < 3; ++k) t[k] = to_screen(vertices[i + k], vp);
      rasterize(t, image);
    }
  }

  void set_clip(const float* rect) override {
    if (!rect) {
      clip_ = canvas_;
      return;
    }
    Viewport v = viewport();
    PixelRect r{int(std::lround(v.x + rect[0] * v.scale)), int(std::lround(v.y + rect[1] * v.scale)),
                int(std::lround(v.x + (rect[0] + rect[2]) * v.scale)),
                int(std::lround(v.y + (rect[1] + rect[3]) * v.scale))};
    clip_ = {std::max(r.x0, canvas_.x0), std::max(r.y0, canvas_.y0), std::min(r.x1, canvas_.x1),
             std::min(r.y1, canvas_.y1)};
  }

  void end_frame() override { finished_ = frame_; }
  Image screenshot() override { return finished_; }
  int output_width() const override { return frame_.width; }
  int output_height() const override { return frame_.height; }

 private:
  PixelRect canvas_pixels() const {
    Viewport v = viewport();
    return {int(std::lround(v.x)), int(std::lround(v.y)),
            int(std::lround(v.x + kLogicalWidth * v.scale)),
            int(std::lround(v.y + kLogicalHeight * v.scale))};
  }

  static ScreenVertex to_screen(const Vertex& v, const Viewport& vp) {
    return {vp.x + v.position.x * vp.scale, vp.y + v.position.y * vp.scale,
            {v.color.r / 255.f, v.color.g / 255.f, v.color.b / 255.f, v.color.a / 255.f},
            v.uv.x, v.uv.y};
  }

  void rasterize(ScreenVertex t[3], const Image* image) {
    float area = edge(t[0], t[1], t[2].x, t[2].y);
    if (area == 0) return;
    if (area < 0) {
      std::swap(t[1], t[2]);
      area = -area;
    }
    PixelRect box = bounds(t);
    bool tie0 = owns_ties(t[1], t[2]), tie1 = owns_ties(t[2], t[0]), tie2 = owns_ties(t[0], t[1]);
    for (int y = box.y0; y < box.y1; ++y) {
      float py = float(y) + 0.5f;
      for (int x = box.x0; x < box.x1; ++x) {
        float px = float(x) + 0.5f;
        float w0 = edge(t[1], t[2], px, py), w1 = edge(t[2], t[0], px, py),
              w2 = edge(t[0], t[1], px, py);
        if (!inside(w0, tie0) || !inside(w1, tie1) || !inside(w2, tie2)) continue;
        shade(x, y, t, w0 / area, w1 / area, w2 / area, image);
      }
    }
  }

  PixelRect bounds(const ScreenVertex t[3]) const {
    float minx = std::min({t[0].x, t[1].x, t[2].x}), maxx = std::max({t[0].x, t[1].x, t[2].x});
    float miny = std::min({t[0].y, t[1].y, t[2].y}), maxy = std::max({t[0].y, t[1].y, t[2].y});
    return {std::max(clip_.x0, int(std::floor(minx))), std::max(clip_.y0, int(std::floor(miny))),
            std::min(clip_.x1, int(std::ceil(maxx)) + 1),
            std::min(clip_.y1, int(std::ceil(maxy)) + 1)};
  }

  void shade(int x, int y, const ScreenVertex t[3], float l0, float l1, float l2,
             const Image* image) {
    Color4 c{t[0].color.r * l0 + t[1].color.r * l1 + t[2].color.r * l2,
             t[0].color.g * l0 + t[1].color.g * l1 + t[2].color.g * l2,
             t[0].color.b * l0 + t[1].color.b * l1 + t[2].color.b * l2,
             t[0].color.a * l0 + t[1].color.a * l1 + t[2].color.a * l2};
    if (image) {
      float u = t[0].u * l0 + t[1].u * l1 + t[2].u * l2;
      float v = t[0].v * l0 + t[1].v * l1 + t[2].v * l2;
      Color4 s = sample_bilinear(*image, u, v);
      c = {c.r * s.r, c.g * s.g, c.b * s.b, c.a * s.a};
    }
    if (c.a <= 0.f) return;
    blend(frame_.at(x, y), c);
  }

  Image frame_;
  Image finished_;
  PixelRect canvas_;
  PixelRect clip_;
};

}  // namespace

std::unique_ptr<Renderer> make_headless_renderer(int width, int height) {
  return std::make_unique<HeadlessRenderer>(width, height);
}

}  // namespace engine
