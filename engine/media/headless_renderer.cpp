// The software backend: rasterizes the logical canvas into an Image, for tests, automation and
// machines without a display. It follows the window backend's rules (SDL_Renderer with linear
// filtering and SDL_BLENDMODE_BLEND) so both produce the same frame: pixel centres, a top-left
// fill rule, bilinear sampling clamped to the edge, and straight-alpha "over" blending. The
// triangles themselves are drawn by triangle_rasterizer.h.
#include <algorithm>
#include <cmath>

#include "engine/media/renderer.h"
#include "engine/media/triangle_rasterizer.h"

namespace engine {
namespace {

using raster::PixelRect;
using raster::ScreenVertex;

class HeadlessRenderer final : public Renderer {
 public:
  HeadlessRenderer(int width, int height)
      : frame_(std::max(1, width), std::max(1, height)), finished_(frame_) {}

  void begin_frame(Rgba clear) override {
    canvas_ = canvas_pixels();
    clip_ = canvas_;
    for (int y = 0; y < frame_.height; ++y) clear_row(y, clear);
  }

  void draw_triangles(const Texture* texture, const Vertex* vertices, int count) override {
    const Image* image =
        texture && !texture->image().empty() ? &texture->filtered_image() : nullptr;
    Viewport vp = viewport();
    for (int i = 0; i + 2 < count; i += 3) {
      ScreenVertex t[3];
      for (int k = 0; k < 3; ++k) t[k] = to_screen(vertices[i + k], vp);
      raster::draw_triangle(frame_, clip_, t, image, raster::SamplingPath::Auto, &workers_);
    }
  }

  void set_clip(const float* rect) override {
    if (!rect) {
      clip_ = canvas_;
      return;
    }
    Viewport v = viewport();
    PixelRect r{int(std::lround(v.x + rect[0] * v.scale)),
                int(std::lround(v.y + rect[1] * v.scale)),
                int(std::lround(v.x + (rect[0] + rect[2]) * v.scale)),
                int(std::lround(v.y + (rect[1] + rect[3]) * v.scale))};
    // A clip may reach past the canvas into the bars (a window fill), never past the output.
    clip_ = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, frame_.width),
             std::min(r.y1, frame_.height)};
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

  // The canvas part of a row takes `clear`; the letterbox bars around it are black.
  void clear_row(int y, Rgba clear) {
    Rgba* row = &frame_.pixels[size_t(y) * size_t(frame_.width)];
    const Rgba black{0, 0, 0, 255};
    if (y < canvas_.y0 || y >= canvas_.y1 || canvas_.x0 >= canvas_.x1) {
      std::fill(row, row + frame_.width, black);
      return;
    }
    int x0 = std::clamp(canvas_.x0, 0, frame_.width), x1 = std::clamp(canvas_.x1, x0, frame_.width);
    std::fill(row, row + x0, black);
    std::fill(row + x0, row + x1, clear);
    std::fill(row + x1, row + frame_.width, black);
  }

  static ScreenVertex to_screen(const Vertex& v, const Viewport& vp) {
    return {vp.x + v.position.x * vp.scale, vp.y + v.position.y * vp.scale, v.color, v.uv.x,
            v.uv.y};
  }

  Image frame_;
  Image finished_;
  PixelRect canvas_;
  PixelRect clip_;
  raster::RowWorkers workers_;
};

}  // namespace

std::unique_ptr<Renderer> make_headless_renderer(int width, int height) {
  return std::make_unique<HeadlessRenderer>(width, height);
}

}  // namespace engine
