// Renderer backends. Both draw the logical 1080x1920 portrait canvas, scaled uniformly and
// letterboxed (bars left/right or top/bottom; a window fill, ui/window_fill.h, draws into them)
// into their output: a window (SDL_Renderer) or an
// image in memory (headless). Everything the UI draws goes through these few calls, in logical
// coordinates, so the two backends produce the same frame.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/media/image.h"
#include "engine/media/texture.h"

namespace engine {

constexpr int kLogicalWidth = 1080;
constexpr int kLogicalHeight = 1920;

struct Vec2 {
  float x = 0, y = 0;
};

// `from` moved in a straight line toward `to` by at most `max_step`, landing on it exactly.
inline Vec2 move_toward(Vec2 from, Vec2 to, float max_step) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float distance = std::hypot(dx, dy);
  if (distance <= max_step) return to;
  return {from.x + dx / distance * max_step, from.y + dy / distance * max_step};
}

// Where the logical canvas lands in the output, in output pixels.
struct Viewport {
  float x = 0, y = 0, scale = 1;
};

// Edges of the output covered by a notch, rounded corners or the system's bars, in output
// pixels: the canvas keeps out of them, while a window fill draws under them.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const Insets&) const = default;
};

// One textured (or flat, when texture is null) triangle list vertex, logical coordinates, y down.
struct Vertex {
  Vec2 position;
  Rgba color;  // multiplies the texture
  Vec2 uv;     // 0..1 across the texture
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Clears the logical canvas to `clear`; the letterbox bars outside it are black.
  virtual void begin_frame(Rgba clear) = 0;
  // Triangles (3 vertices each, `count` vertices) with straight-alpha blending and bilinear
  // filtering. uv is clamped to the texture's edge; callers that want a repeating texture
  // (scrolling materials) split their quads at the wrap (see engine/ui/geometry.h).
  virtual void draw_triangles(const Texture* texture, const Vertex* vertices, int count) = 0;
  // Restricts drawing to a logical rectangle {x, y, w, h}, which may reach past the canvas into
  // the bars (up to the output's edges: visible_area()); null: the canvas again.
  virtual void set_clip(const float* rect_xywh) = 0;
  virtual void end_frame() = 0;  // presents (window) or finishes the image (headless)

  // The last finished frame at output resolution.
  virtual Image screenshot() = 0;
  virtual int output_width() const = 0;
  virtual int output_height() const = 0;
  // The canvas, as large as it fits into the output less the safe area, centred in that.
  Viewport viewport() const;
  // Insets larger than the output leave the canvas the whole output.
  void set_safe_area(Insets insets) { safe_area_ = insets; }
  Insets safe_area() const { return safe_area_; }
  // The whole output in logical coordinates: the canvas (0, 0, 1080, 1920) and the letterbox
  // bars beside it, as {x, y, w, h}.
  std::array<float, 4> visible_area() const;
  // Output pixel -> logical canvas coordinate (for the pointer).
  Vec2 to_logical(float output_x, float output_y) const;
  // Window coordinate (what mouse events report) -> output pixel. They differ on high-DPI
  // screens; the headless backend has no window and returns the point unchanged.
  virtual Vec2 window_to_output(float x, float y) const { return {x, y}; }

 private:
  Insets safe_area_;
};

// The pixels a backend filters from: a copy of `image` whose fully transparent pixels take the
// color of their opaque neighbours, so bilinear filtering of straight alpha leaves no dark halo
// around shapes. Both backends use it, so they sample the same texels.
Image bleed_transparent_colors(const Image& image);
// False for a fully opaque image, which bleed_transparent_colors would only copy.
bool has_transparent_pixels(const Image& image);

std::unique_ptr<Renderer> make_headless_renderer(int width = kLogicalWidth / 2,
                                                 int height = kLogicalHeight / 2);

}  // namespace engine
