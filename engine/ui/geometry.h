// 2D geometry for the UI: affine matrices, rectangles, and the DrawList that collects textured
// triangles in logical canvas coordinates (y grows downward) before they go to a Renderer.
//
//   DrawList list;
//   list.add_quad(texture, corners, {0, 0, 1, 1}, color);   // uv rect {u0, v0, u1, v1}
//   list.flush(renderer);                                    // one draw call per texture run
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/media/renderer.h"

namespace engine::ui {

using engine::Vec2;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

// The overlap of two rectangles (width or height 0 when they do not meet).
Rect intersect(const Rect& a, const Rect& b);

// x' = a x + c y + tx; y' = b x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  // Translation, then rotation counter-clockwise on screen (degrees), then scale.
  static Affine2 trs(float x, float y, float rotation_degrees, float sx, float sy);
  Affine2 operator*(const Affine2& o) const;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Identity when the matrix is singular (a zero scale).
  Affine2 inverse() const;
};

// Four corners in drawing order: top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Vec2, 4>;

// The point at normalized (u, v) of a parallelogram quad (0, 0 = top-left, 1, 1 = bottom-right).
Vec2 quad_point(const Quad& q, float u, float v);

Rgba multiply(Rgba color, Rgba tint);
Rgba with_alpha_scaled(Rgba color, float alpha);

class DrawList {
 public:
  struct Batch {
    const Texture* texture;
    std::vector<Vertex> vertices;
    std::optional<Rect> clip;  // canvas rectangle the batch is cut to, none: the whole canvas
  };

  // Cuts what is added from now on to `clip` (a RectMask above the graphic), or lifts the cut.
  void set_clip(std::optional<Rect> clip) { clip_ = clip; }

  void add_triangle(const Texture* texture, const Vertex& a, const Vertex& b, const Vertex& c);
  // uv = {u0, v0, u1, v1}, mapped onto the corners top-left to bottom-right.
  void add_quad(const Texture* texture, const Quad& corners, std::array<float, 4> uv, Rgba color);
  // Like add_quad, but uv may leave 0..1: the quad is split where the texture wraps so every
  // piece samples inside the texture (renderers clamp, they do not repeat).
  void add_wrapped_quad(const Texture* texture, const Quad& corners, std::array<float, 4> uv,
                        Rgba color);
  // Adds `other`'s triangles under this list's current clip.
  void append(const DrawList& other);

  std::vector<Batch>& batches() { return batches_; }
  const std::vector<Batch>& batches() const { return batches_; }
  bool empty() const { return batches_.empty(); }
  void clear() { batches_.clear(); }
  void flush(Renderer& renderer) const;

 private:
  std::vector<Vertex>& batch_for(const Texture* texture);
  std::vector<Batch> batches_;
  std::optional<Rect> clip_;
};

}  // namespace engine::ui
