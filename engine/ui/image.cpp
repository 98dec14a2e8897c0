/*
 * Builds the triangles of Image and RawImage and supplies the default hit test of a Graphic. Both
 * build() methods work out the final colour, stop if it is fully transparent, turn the object's
 * rectangle into a canvas quad and pick a texture. Image fills are computed in a unit square with
 * (0, 0) at the top left. Only at the end does quad_point() map those points to the canvas and
 * UvMap map them to the texture, so shape and picture are cut at the same place.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ui {

bool Graphic::hit(Vec2 canvas_point) const {
  // Moving the point into the object's local space undoes rotation and scale, so a plain rectangle
  // test is enough.
  Vec2 p = local_to_world(object()).inverse().apply(canvas_point);
  return local_rect(object()).contains(p);
}

namespace {

Quad to_world(const Affine2& m, const Rect& r) {
  return {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}),
          m.apply({r.x + r.width, r.y + r.height}), m.apply({r.x, r.y + r.height})};
}

// Maps normalized picture coordinates to texture uv for a sprite (or a whole texture).
struct UvMap {
  float u0 = 0, v0 = 0, du = 1, dv = 1;
  static UvMap of(const Sprite* s) {
    // Without a usable texture size the identity map is returned, which also avoids dividing by
    // zero.
    if (!s || !s->texture || s->texture->width() == 0 || s->texture->height() == 0) return {};
    float w = float(s->texture->width()), h = float(s->texture->height());
    // A sprite at x = 64, 32 wide, in a texture 128 wide gives u0 = 0.5 and du = 0.25, so its
    // right edge samples at 0.75.
    return {s->x / w, s->y / h, s->width / w, s->height / h};
  }
  Vec2 at(float nu, float nv) const { return {u0 + nu * du, v0 + nv * dv}; }
};

struct Basis {
  Vec2 centre, start, sweep;  // normalized: centre of the half turn, direction at 0 and at 90
};

// `sweep` points from the middle of the origin side into the square, and `start` runs along that
// side. Any origin not listed counts as bottom.
Basis radial_basis(int origin, bool clockwise) {
  Basis b;
  switch (origin) {
    case kRadialLeft:
      b = {{0, 0.5f}, {0, -1}, {1, 0}};
      break;
    case kRadialTop:
      b = {{0.5f, 0}, {1, 0}, {0, 1}};
      break;
    case kRadialRight:
      b = {{1, 0.5f}, {0, 1}, {-1, 0}};
      break;
    default:
      b = {{0.5f, 1}, {-1, 0}, {0, -1}};
      break;  // bottom
  }
  // Reversing `start` alone mirrors the turn: it begins at the other end of the side and still
  // passes through `sweep` at 90 degrees.
  if (!clockwise) b.start = {-b.start.x, -b.start.y};
  return b;
}

// Where the ray from the centre at `angle` (0..pi) leaves the unit square.
Vec2 ray_exit(const Basis& b, float angle) {
  Vec2 d{b.start.x * std::cos(angle) + b.sweep.x * std::sin(angle),
         b.start.y * std::cos(angle) + b.sweep.y * std::sin(angle)};
  // The smallest distance to a side is where the ray leaves the square. Directions below 1e-6 on
  // an axis are skipped, as dividing by them would be meaningless.
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - b.centre.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -b.centre.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - b.centre.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -b.centre.y / d.y);
  return {std::clamp(b.centre.x + d.x * t, 0.f, 1.f), std::clamp(b.centre.y + d.y * t, 0.f, 1.f)};
}

float corner_angle(const Basis& b, Vec2 c) {
  Vec2 r{c.x - b.centre.x, c.y - b.centre.y};
  // Measures the angle the way ray_exit() does, from `start` towards `sweep`, so that corners and
  // ray ends can be sorted together.
  return std::atan2(r.x * b.sweep.x + r.y * b.sweep.y, r.x * b.start.x + r.y * b.start.y);
}

// The outline of a half-turn fill, fanned from the first point.
std::vector<Vec2> radial180_outline(int origin, bool clockwise, float amount) {
  Basis b = radial_basis(origin, clockwise);
  float end = std::clamp(amount, 0.f, 1.f) * 3.14159265f;
  std::vector<std::pair<float, Vec2>> rim{{0.f, ray_exit(b, 0)}, {end, ray_exit(b, end)}};
  // Corners strictly inside the sweep join the rim, or the fan would cut across them; the margin
  // keeps out those that coincide with an end. Bottom origin, clockwise, amount 0.5: the rim is
  // (0, 1), (0, 0), (0.5, 0), and with the centre (0.5, 1) that covers the left half.
  for (Vec2 c : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    float a = corner_angle(b, c);
    if (a > 1e-4f && a < end - 1e-4f) rim.push_back({a, c});
  }
  std::sort(rim.begin(), rim.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<Vec2> out{b.centre};
  for (auto& [angle, p] : rim) out.push_back(p);
  return out;
}

Vertex make_vertex(const Quad& q, const UvMap& uv, Vec2 n, Rgba color) {
  return {quad_point(q, n.x, n.y), color, uv.at(n.x, n.y)};
}

void add_fan(DrawList& out, const Texture* tex, const Quad& q, const UvMap& uv,
             const std::vector<Vec2>& outline, Rgba color) {
  // Each triangle shares outline[0], so n points give n - 2 triangles and fewer than three give
  // none.
  for (size_t i = 1; i + 1 < outline.size(); ++i)
    out.add_triangle(tex, make_vertex(q, uv, outline[0], color),
                     make_vertex(q, uv, outline[i], color),
                     make_vertex(q, uv, outline[i + 1], color));
}

// The part of the unit square a linear fill keeps: {u0, v0, u1, v1}.
std::array<float, 4> linear_fill(FillMethod method, int origin, float amount) {
  // An amount of 0.25 keeps {0.75, 0, 1, 1} when filling from the right and {0, 0.75, 1, 1} from
  // the bottom. Any method but Horizontal is treated as vertical here.
  float f = std::clamp(amount, 0.f, 1.f);
  if (method == FillMethod::Horizontal)
    return origin == kOriginRight ? std::array{1 - f, 0.f, 1.f, 1.f} : std::array{0.f, 0.f, f, 1.f};
  return origin == kOriginTop ? std::array{0.f, 0.f, 1.f, f} : std::array{0.f, 1 - f, 1.f, 1.f};
}

void add_sub_quad(DrawList& out, const Texture* tex, const Quad& q, const UvMap& uv,
                  std::array<float, 4> n, Rgba color) {
  // A fill amount of 0 leaves an empty range and adds nothing.
  if (n[2] <= n[0] || n[3] <= n[1]) return;
  Quad part{quad_point(q, n[0], n[1]), quad_point(q, n[2], n[1]), quad_point(q, n[2], n[3]),
            quad_point(q, n[0], n[3])};
  // The texture range is cut by the same fractions as the quad, so a partial fill crops the
  // picture instead of squeezing it.
  Vec2 a = uv.at(n[0], n[1]), b = uv.at(n[2], n[3]);
  out.add_quad(tex, part, {a.x, a.y, b.x, b.y}, color);
}

void add_material_quad(DrawList& out, const Texture* tex, const Quad& q, std::array<float, 4> uv,
                       const fx::Material& m, Rgba color) {
  // Scale comes before offset: scale 2 and offset 0.5 turn 0..1 into 0.5..2.5, which is why the
  // quad has to be wrapped.
  Vec2 s = m.main_texture_scale(), o = m.main_texture_offset();
  out.add_wrapped_quad(
      tex, q, {uv[0] * s.x + o.x, uv[1] * s.y + o.y, uv[2] * s.x + o.x, uv[3] * s.y + o.y}, color);
}

}  // namespace

Rect Image::drawn_rect() const {
  Rect r = local_rect(object());
  if (!preserve_aspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.height <= 0)
    return r;
  float aspect = float(sprite->width) / float(sprite->height);
  // A 200 x 100 sprite has aspect 2; in a 100 x 100 rectangle it keeps the width, takes height 50
  // and moves down by 25.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
  }
  float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::build(DrawList& out, const DrawContext& context) {
  Rgba c = final_color(context);
  if (c.a == 0) return;
  Quad q = to_world(local_to_world(object()), drawn_rect());
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  UvMap uv = UvMap::of(sprite.get());
  // A material takes precedence over the image type, so fills are ignored. Its own texture is used
  // whole, because the sprite's region applies only to the sprite's texture.
  if (material) {
    if (material->main_texture) {
      tex = material->main_texture.get();
      uv = {};
    }
    Vec2 a = uv.at(0, 0), b = uv.at(1, 1);
    add_material_quad(out, tex, q, {a.x, a.y, b.x, b.y}, *material, c);
    return;
  }
  if (type == ImageType::Simple) {
    add_sub_quad(out, tex, q, uv, {0, 0, 1, 1}, c);
  } else if (fill_method == FillMethod::Radial180) {
    // At zero both ends of the rim coincide and the fan would be a triangle without area.
    if (fill_amount > 0)
      add_fan(out, tex, q, uv, radial180_outline(fill_origin, fill_clockwise, fill_amount), c);
  } else {
    add_sub_quad(out, tex, q, uv, linear_fill(fill_method, fill_origin, fill_amount), c);
  }
}

void RawImage::build(DrawList& out, const DrawContext& context) {
  Rgba c = final_color(context);
  if (c.a == 0) return;
  Quad q = to_world(local_to_world(object()), local_rect(object()));
  // Converts position and size to edges. The range may leave 0..1 or, with a negative size, run
  // backwards; add_wrapped_quad() handles both.
  std::array<float, 4> uv{uv_rect.x, uv_rect.y, uv_rect.x + uv_rect.width,
                          uv_rect.y + uv_rect.height};
  const Texture* tex = texture.get();
  if (material) {
    // Unlike in Image, uv_rect still applies when the material replaces the texture.
    if (material->main_texture) tex = material->main_texture.get();
    add_material_quad(out, tex, q, uv, *material, c);
    return;
  }
  out.add_wrapped_quad(tex, q, uv, c);
}

}  // namespace engine::ui
