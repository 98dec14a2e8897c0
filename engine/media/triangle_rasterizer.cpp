#include "engine/media/triangle_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::raster {
namespace {

// ---- Coverage ----

// Edge a->b as the per-pixel test sees it: w = dx * (py - ay) - dy * (px - ax), inside when
// w > 0, or w == 0 on the edges the triangle owns.
struct Edge {
  float ax, ay, dx, dy;
  bool owns_ties;  // a pixel exactly on an edge shared by two triangles is drawn once
};

Edge make_edge(const ScreenVertex& a, const ScreenVertex& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return {a.x, a.y, dx, dy, dy < 0 || (dy == 0 && dx > 0)};
}

// `row_term` is dx * (py - ay) for the row being walked.
bool covers(const Edge& e, float row_term, int x) {
  float w = row_term - e.dy * ((float(x) + 0.5f) - e.ax);
  return w > 0 || (w == 0 && e.owns_ties);
}

int start_column(float crossing, int lo, int hi) {
  if (!(crossing > float(lo))) return lo;  // also NaN
  if (crossing >= float(hi)) return hi;
  return int(crossing);
}

// Narrows [lo, hi) to the pixels of a row inside `e`. Each float operation in covers() is
// monotonic in x, so the inside pixels form one run: start at the analytic crossing and step to
// the exact boundary, which is where a per-pixel test would put it.
void narrow_to_edge(const Edge& e, float py, int& lo, int& hi) {
  float row_term = e.dx * (py - e.ay);
  if (e.dy == 0) {
    if (!covers(e, row_term, lo)) hi = lo;
    return;
  }
  int x = start_column(e.ax + row_term / e.dy - 0.5f, lo, hi);
  if (e.dy > 0) {  // inside on the left
    while (x > lo && !covers(e, row_term, x - 1)) --x;
    while (x < hi && covers(e, row_term, x)) ++x;
    hi = x;
  } else {  // inside on the right
    while (x < hi && !covers(e, row_term, x)) ++x;
    while (x > lo && covers(e, row_term, x - 1)) --x;
    lo = x;
  }
}

PixelRect bounds(const ScreenVertex (&t)[3], const PixelRect& clip) {
  // Clamped before converting, so far-away vertices cannot overflow an int.
  auto low = [](float v, int lo, int hi) { return int(std::floor(std::clamp(v, float(lo), float(hi)))); };
  auto high = [](float v, int lo, int hi) { return int(std::ceil(std::clamp(v, float(lo), float(hi)))) + 1; };
  float minx = std::min({t[0].x, t[1].x, t[2].x}), maxx = std::max({t[0].x, t[1].x, t[2].x});
  float miny = std::min({t[0].y, t[1].y, t[2].y}), maxy = std::max({t[0].y, t[1].y, t[2].y});
  return {low(minx, clip.x0, clip.x1), low(miny, clip.y0, clip.y1),
          std::min(clip.x1, high(maxx, clip.x0 - 1, clip.x1)),
          std::min(clip.y1, high(maxy, clip.y0 - 1, clip.y1))};
}

// ---- Interpolation ----

// An attribute linear over the triangle: f(px, py) = at_origin + dx * px + dy * py. Doubles, so
// stepping across a 2000-pixel row stays far below a texel's rounding.
struct Plane {
  double at_origin = 0, dx = 0, dy = 0;
  double at(double px, double py) const { return at_origin + dx * px + dy * py; }
};

Plane make_plane(const ScreenVertex (&t)[3], double f0, double f1, double f2) {
  double x0 = t[0].x, y0 = t[0].y, x1 = t[1].x, y1 = t[1].y, x2 = t[2].x, y2 = t[2].y;
  double area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
  if (area == 0) return {f0, 0, 0};  // a sliver the float coverage test still sees
  double dx = (f0 * (y1 - y2) + f1 * (y2 - y0) + f2 * (y0 - y1)) / area;
  double dy = (f0 * (x2 - x1) + f1 * (x0 - x2) + f2 * (x1 - x0)) / area;
  return {f0 - dx * x0 - dy * y0, dx, dy};
}

// ---- Sampling and blending ----

constexpr int kWeightBits = 16;  // bilinear weights in 1/65536: 0.002 of a level at worst
constexpr uint32_t kWeightOne = 1u << kWeightBits;
constexpr uint32_t kOpaque = 65536;  // source channels and alpha: 1.0 = 65536

// Two neighbouring texels along one axis, clamped to the edge, and the weight of the second.
struct Tap {
  int i0, i1;
  uint32_t w1;
};

Tap make_tap(double coord, int size) {
  double c = coord > 0 ? std::min(coord, 1.0) : 0.0;  // also NaN
  double t = c * size - 0.5;
  double base = std::floor(t);
  int i = int(base);
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1),
          uint32_t((t - base) * kWeightOne + 0.5)};
}

// A bilinear sample, each channel the texel value times 2^24 (fits 32 bits unsigned).
struct Filtered {
  uint32_t r, g, b, a;
};

uint32_t lerp2(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy) {
  uint64_t top = p00 * (kWeightOne - wx) + p10 * wx;
  uint64_t bottom = p01 * (kWeightOne - wx) + p11 * wx;
  return uint32_t((top * (kWeightOne - wy) + bottom * wy + (1u << 7)) >> 8);
}

struct TexelRows {
  const Rgba* top;
  const Rgba* bottom;
  uint32_t wy;
};

TexelRows texel_rows(const Image& img, const Tap& ty) {
  return {&img.pixels[size_t(ty.i0) * size_t(img.width)], &img.pixels[size_t(ty.i1) * size_t(img.width)], ty.w1};
}

uint32_t filtered_alpha(const TexelRows& rows, const Tap& tx) {
  return lerp2(rows.top[tx.i0].a, rows.top[tx.i1].a, rows.bottom[tx.i0].a, rows.bottom[tx.i1].a, tx.w1,
               rows.wy);
}

// Colour channels only: callers read alpha first and skip transparent texels.
Filtered filtered_color(const TexelRows& rows, const Tap& tx, uint32_t alpha) {
  const Rgba &p00 = rows.top[tx.i0], &p10 = rows.top[tx.i1];
  const Rgba &p01 = rows.bottom[tx.i0], &p11 = rows.bottom[tx.i1];
  uint32_t wx = tx.w1, wy = rows.wy;
  return {lerp2(p00.r, p10.r, p01.r, p11.r, wx, wy), lerp2(p00.g, p10.g, p01.g, p11.g, wx, wy),
          lerp2(p00.b, p10.b, p01.b, p11.b, wx, wy), alpha};
}

constexpr uint32_t kWhite = 255u << 24;  // an untextured triangle's "texel"

// A vertex colour channel as value / 255 * 2^32 / 255: a Filtered channel times it, shifted by
// 40, is their product with 1.0 = 65536.
struct Tint {
  uint64_t r, g, b, a;
};

uint64_t tint_factor(double normalized) {
  return uint64_t(std::clamp(normalized, 0.0, 1.0) * (4294967296.0 / 255.0) + 0.5);
}

uint32_t modulate(uint32_t filtered, uint64_t factor) {
  return uint32_t((filtered * factor + (uint64_t(1) << 39)) >> 40);
}

struct Source {
  uint32_t r, g, b, a;  // straight alpha, 1.0 = kOpaque
};

Source tinted(const Filtered& f, const Tint& t) {
  return {modulate(f.r, t.r), modulate(f.g, t.g), modulate(f.b, t.b), modulate(f.a, t.a)};
}

uint8_t opaque_channel(uint32_t src) { return uint8_t((src * 255 + kOpaque / 2) >> 16); }

uint8_t over_channel(uint8_t dst, uint32_t src, uint32_t alpha) {
  uint64_t v = uint64_t(src) * alpha * 255 + uint64_t(dst) * (kOpaque - alpha) * kOpaque;
  return uint8_t((v + (uint64_t(1) << 31)) >> 32);
}

// SDL_BLENDMODE_BLEND: rgb = src * a + dst * (1 - a), alpha = a + dst_a * (1 - a).
void blend(Rgba& dst, const Source& s) {
  if (s.a == 0) return;
  if (s.a >= kOpaque) {
    dst = {opaque_channel(s.r), opaque_channel(s.g), opaque_channel(s.b), 255};
    return;
  }
  dst.r = over_channel(dst.r, s.r, s.a);
  dst.g = over_channel(dst.g, s.g, s.a);
  dst.b = over_channel(dst.b, s.b, s.a);
  dst.a = uint8_t((s.a * 255 + dst.a * (kOpaque - s.a) + kOpaque / 2) >> 16);
}

// ---- Triangle setup and spans ----

struct Triangle {
  ScreenVertex v[3];
  Edge edges[3];
  PixelRect box;
  const Image* texture;
  Plane u, v_coord;
  Plane r, g, b, a;
  bool flat_color;
  Tint tint;  // when flat_color
};

double normalized(uint8_t c) { return c / 255.0; }

void setup_colors(Triangle& tri) {
  const ScreenVertex* v = tri.v;
  tri.flat_color = v[0].color == v[1].color && v[1].color == v[2].color;
  auto plane = [&](auto channel) {
    return make_plane(tri.v, normalized(channel(v[0])), normalized(channel(v[1])),
                      normalized(channel(v[2])));
  };
  tri.r = plane([](const ScreenVertex& s) { return s.color.r; });
  tri.g = plane([](const ScreenVertex& s) { return s.color.g; });
  tri.b = plane([](const ScreenVertex& s) { return s.color.b; });
  tri.a = plane([](const ScreenVertex& s) { return s.color.a; });
  const Rgba& c = v[0].color;
  tri.tint = {tint_factor(normalized(c.r)), tint_factor(normalized(c.g)), tint_factor(normalized(c.b)),
              tint_factor(normalized(c.a))};
}

Tint tint_at(const Triangle& tri, double px, double py) {
  if (tri.flat_color) return tri.tint;
  return {tint_factor(tri.r.at(px, py)), tint_factor(tri.g.at(px, py)), tint_factor(tri.b.at(px, py)),
          tint_factor(tri.a.at(px, py))};
}

void shade_untextured(Rgba* row, int y, int x0, int x1, const Triangle& tri) {
  double py = y + 0.5;
  if (tri.flat_color) {
    Source s = tinted({kWhite, kWhite, kWhite, kWhite}, tri.tint);
    for (int x = x0; x < x1; ++x) blend(row[x], s);
    return;
  }
  for (int x = x0; x < x1; ++x)
    blend(row[x], tinted({kWhite, kWhite, kWhite, kWhite}, tint_at(tri, x + 0.5, py)));
}

void shade_texel(Rgba& dst, const TexelRows& rows, const Tap& tx, const Tint& tint) {
  uint32_t alpha = filtered_alpha(rows, tx);
  if (alpha == 0) return;  // fully transparent texels leave the pixel alone
  blend(dst, tinted(filtered_color(rows, tx, alpha), tint));
}

// Every pixel finds its own texels: any orientation of the texture.
void shade_general(Rgba* row, int y, int x0, int x1, const Triangle& tri) {
  const Image& img = *tri.texture;
  double py = y + 0.5;
  for (int x = x0; x < x1; ++x) {
    double px = x + 0.5;
    Tap tx = make_tap(tri.u.at(px, py), img.width);
    shade_texel(row[x], texel_rows(img, make_tap(tri.v_coord.at(px, py), img.height)), tx,
                tint_at(tri, px, py));
  }
}

// u follows x only and v follows y only: one row tap per row, column taps from a table.
void shade_aligned(Rgba* row, int y, int x0, int x1, const Triangle& tri, const std::vector<Tap>& columns,
                   double mid_x) {
  double py = y + 0.5;
  TexelRows rows = texel_rows(*tri.texture, make_tap(tri.v_coord.at(mid_x, py), tri.texture->height));
  const Tap* tap = columns.data() - tri.box.x0;
  if (tri.flat_color) {
    for (int x = x0; x < x1; ++x) shade_texel(row[x], rows, tap[x], tri.tint);
    return;
  }
  for (int x = x0; x < x1; ++x) shade_texel(row[x], rows, tap[x], tint_at(tri, x + 0.5, py));
}

// Within this many texels of change over the box, an attribute counts as not varying: far
// below what changes an 8-bit result.
constexpr double kAlignedTolerance = 1e-5;

bool is_aligned(const Triangle& tri) {
  const Image& img = *tri.texture;
  double w = tri.box.x1 - tri.box.x0, h = tri.box.y1 - tri.box.y0;
  return std::abs(tri.u.dy) * h * img.width <= kAlignedTolerance &&
         std::abs(tri.v_coord.dx) * w * img.height <= kAlignedTolerance;
}

template <typename ShadeSpan>
void walk_rows(Image& frame, const Triangle& tri, ShadeSpan shade_span) {
  for (int y = tri.box.y0; y < tri.box.y1; ++y) {
    float py = float(y) + 0.5f;
    int lo = tri.box.x0, hi = tri.box.x1;
    for (const Edge& e : tri.edges)
      if (lo < hi) narrow_to_edge(e, py, lo, hi);
    if (lo < hi) shade_span(&frame.pixels[size_t(y) * size_t(frame.width)], y, lo, hi);
  }
}

void draw_textured(Image& frame, const Triangle& tri, SamplingPath path) {
  if (path == SamplingPath::General || !is_aligned(tri)) {
    walk_rows(frame, tri, [&](Rgba* row, int y, int lo, int hi) { shade_general(row, y, lo, hi, tri); });
    return;
  }
  // Reused between triangles: a UI frame draws hundreds of them.
  thread_local std::vector<Tap> columns;
  double mid_y = (tri.box.y0 + tri.box.y1) * 0.5, mid_x = (tri.box.x0 + tri.box.x1) * 0.5;
  columns.clear();
  for (int x = tri.box.x0; x < tri.box.x1; ++x)
    columns.push_back(make_tap(tri.u.at(x + 0.5, mid_y), tri.texture->width));
  walk_rows(frame, tri,
            [&](Rgba* row, int y, int lo, int hi) { shade_aligned(row, y, lo, hi, tri, columns, mid_x); });
}

}  // namespace

void draw_triangle(Image& frame, const PixelRect& clip, const ScreenVertex (&vertices)[3],
                   const Image* texture, SamplingPath path) {
  Triangle tri{{vertices[0], vertices[1], vertices[2]}, {}, {}, texture, {}, {}, {}, {}, {}, {}, false, {}};
  ScreenVertex* t = tri.v;
  float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(t[1], t[2]);
    area = -area;
  }
  tri.edges[0] = make_edge(t[1], t[2]);
  tri.edges[1] = make_edge(t[2], t[0]);
  tri.edges[2] = make_edge(t[0], t[1]);
  tri.box = bounds(tri.v, clip);
  if (tri.box.x0 >= tri.box.x1 || tri.box.y0 >= tri.box.y1) return;
  setup_colors(tri);
  if (!texture || texture->empty()) {
    walk_rows(frame, tri, [&](Rgba* row, int y, int lo, int hi) { shade_untextured(row, y, lo, hi, tri); });
    return;
  }
  tri.u = make_plane(tri.v, t[0].u, t[1].u, t[2].u);
  tri.v_coord = make_plane(tri.v, t[0].v, t[1].v, t[2].v);
  draw_textured(frame, tri, path);
}

}  // namespace engine::raster
