/*
 * Combines and inverts affine maps, blends colors and gathers textured triangles for drawing.
 * Quads, plain or wrapped, are split into triangles, and these reach batch_for(), which opens a
 * new batch when the texture or the clip differs from the last batch's. flush() replays the
 * batches in the order they were made, so later additions are drawn over earlier ones.
 */
#include "engine/ui/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

Affine2 Affine2::trs(float x, float y, float rotation_degrees, float sx, float sy) {
  // y grows downward, so a counter-clockwise turn on screen is a clockwise one in these axes.
  float r = rotation_degrees * std::numbers::pi_v<float> / 180.f;
  float cs = std::cos(r), sn = std::sin(r);
  // The first pair is where the x axis lands, the second where the y axis does. With 90 degrees
  // and sx = 2 the point (1, 0) goes to about (0, -2), which is up on screen.
  return {cs * sx, -sn * sx, sn * sy, cs * sy, x, y};
}

// The product applies `o` first and this matrix second, so a parent's matrix goes on the left of
// its child's.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
  float det = a * d - b * c;
  if (det == 0) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation is undone through the inverted 2x2 part, so (tx, ty) maps back to (0, 0).
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Vec2 quad_point(const Quad& q, float u, float v) {
  Vec2 right{q[1].x - q[0].x, q[1].y - q[0].y};
  Vec2 down{q[3].x - q[0].x, q[3].y - q[0].y};
  return {q[0].x + right.x * u + down.x * v, q[0].y + right.y * u + down.y * v};
}

Rgba multiply(Rgba c, Rgba t) {
  // Adding 127 rounds to the nearest value: 255 leaves the other factor unchanged, and 128 by 128
  // gives 16511 / 255 = 64.
  auto m = [](uint8_t x, uint8_t y) { return uint8_t((int(x) * int(y) + 127) / 255); };
  return {m(c.r, t.r), m(c.g, t.g), m(c.b, t.b), m(c.a, t.a)};
}

Rgba with_alpha_scaled(Rgba color, float alpha) {
  float a = float(color.a) * std::clamp(alpha, 0.f, 1.f);
  color.a = uint8_t(std::lround(a));
  return color;
}

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

std::vector<Vertex>& DrawList::batch_for(const Texture* texture) {
  // Only the last batch may grow. Textures A, B, A make three batches, since joining both A runs
  // would change what covers what. The returned reference holds only until another batch is added.
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().clip != clip_)
    batches_.push_back({texture, {}, clip_});
  return batches_.back().vertices;
}

void DrawList::add_triangle(const Texture* texture, const Vertex& a, const Vertex& b,
                            const Vertex& c) {
  auto& v = batch_for(texture);
  v.push_back(a);
  v.push_back(b);
  v.push_back(c);
}

void DrawList::add_quad(const Texture* texture, const Quad& q, std::array<float, 4> uv,
                        Rgba color) {
  Vertex tl{q[0], color, {uv[0], uv[1]}}, tr{q[1], color, {uv[2], uv[1]}};
  Vertex br{q[2], color, {uv[2], uv[3]}}, bl{q[3], color, {uv[0], uv[3]}};
  add_triangle(texture, tl, tr, br);
  add_triangle(texture, tl, br, bl);
}

namespace {

// Cuts [from, to] (in texture units) where it crosses a whole number: pieces as fractions of
// the span, each with its texture range shifted into 0..1.
struct Piece {
  float t0, t1, u0, u1;
};

std::vector<Piece> wrap_pieces(float from, float to) {
  std::vector<Piece> out;
  float span = to - from;
  // A zero span cannot be divided by, so it becomes one piece with a constant texture coordinate.
  if (span == 0) return {{0, 1, from - std::floor(from), from - std::floor(from)}};
  float lo = std::min(from, to), hi = std::max(from, to);
  float start = lo;
  // From 0.5 to 1.25 this gives two pieces: fractions 0 to 0.67 with texture 0.5 to 1, then 0.67
  // to 1 with texture 0 to 0.25.
  while (start < hi) {
    float base = std::floor(start);
    float end = std::min(hi, base + 1);
    out.push_back({(start - from) / span, (end - from) / span, start - base, end - base});
    start = end;
  }
  return out;
}

}  // namespace

void DrawList::add_wrapped_quad(const Texture* texture, const Quad& q, std::array<float, 4> uv,
                                Rgba color) {
  for (const Piece& px : wrap_pieces(uv[0], uv[2])) {
    for (const Piece& py : wrap_pieces(uv[1], uv[3])) {
      float ua = std::min(px.t0, px.t1), ub = std::max(px.t0, px.t1);
      float va = std::min(py.t0, py.t1), vb = std::max(py.t0, py.t1);
      // A mirrored uv (from > to) yields pieces with t0 > t1. The corners use the sorted
      // fractions, so the texture ends are swapped to keep the picture mirrored.
      bool fx = px.t0 > px.t1, fy = py.t0 > py.t1;
      Quad piece{quad_point(q, ua, va), quad_point(q, ub, va), quad_point(q, ub, vb),
                 quad_point(q, ua, vb)};
      add_quad(texture, piece,
               {fx ? px.u1 : px.u0, fy ? py.u1 : py.u0, fx ? px.u0 : px.u1, fy ? py.u0 : py.u1},
               color);
    }
  }
}

void DrawList::append(const DrawList& other) {
  for (const Batch& b : other.batches_) {
    auto& v = batch_for(b.texture);
    v.insert(v.end(), b.vertices.begin(), b.vertices.end());
  }
}

void DrawList::flush(Renderer& renderer) const {
  // Starts from the assumption that the renderer has no clip set; the last clip_to() leaves it
  // that way again.
  std::optional<Rect> current;
  auto clip_to = [&](const std::optional<Rect>& clip) {
    if (clip == current) return;
    current = clip;
    if (!clip) {
      renderer.set_clip(nullptr);
      return;
    }
    const float xywh[4] = {clip->x, clip->y, clip->width, clip->height};
    renderer.set_clip(xywh);
  };
  for (const Batch& b : batches_) {
    if (b.vertices.empty()) continue;
    clip_to(b.clip);
    renderer.draw_triangles(b.texture, b.vertices.data(), int(b.vertices.size()));
  }
  clip_to(std::nullopt);
}

}  // namespace engine::ui
