#include "engine/media/triangle_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/media/pixel_math.h"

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
  auto low = [](float v, int lo, int hi) {
    return int(std::floor(std::clamp(v, float(lo), float(hi))));
  };
  auto high = [](float v, int lo, int hi) {
    return int(std::ceil(std::clamp(v, float(lo), float(hi)))) + 1;
  };
  float minx = std::min({t[0].x, t[1].x, t[2].x}), maxx = std::max({t[0].x, t[1].x, t[2].x});
  float miny = std::min({t[0].y, t[1].y, t[2].y}), maxy = std::max({t[0].y, t[1].y, t[2].y});
  return {low(minx, clip.x0, clip.x1), low(miny, clip.y0, clip.y1),
          std::min(clip.x1, high(maxx, clip.x0 - 1, clip.x1)),
          std::min(clip.y1, high(maxy, clip.y0 - 1, clip.y1))};
}

// ---- Interpolation ----

// An attribute linear over the triangle: f(px, py) = at_origin + dx * px + dy * py. Doubles, so
// a texture coordinate keeps far more than a texel's precision anywhere on a large frame.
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

// ---- Triangle setup and spans ----

struct Triangle {
  ScreenVertex v[3];
  Edge edges[3];
  PixelRect box;
  const Image* texture;
  Plane u, v_coord;
  Plane r, g, b, a;
  bool flat_color;
  Float4 tint;  // when flat_color
  RowWorkers* workers;
};

double normalized(uint8_t c) {
  return c / 255.0;
}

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
  tri.tint = tint_factor(normalized(c.r), normalized(c.g), normalized(c.b), normalized(c.a));
}

Float4 tint_at(const Triangle& tri, double px, double py) {
  if (tri.flat_color) return tri.tint;
  return tint_factor(tri.r.at(px, py), tri.g.at(px, py), tri.b.at(px, py), tri.a.at(px, py));
}

void shade_untextured(Rgba* row, int y, int x0, int x1, const Triangle& tri) {
  double py = y + 0.5;
  if (tri.flat_color) {
    Float4 s = kWhite * tri.tint;
    for (int x = x0; x < x1; ++x) blend(row[x], s);
    return;
  }
  for (int x = x0; x < x1; ++x) blend(row[x], kWhite * tint_at(tri, x + 0.5, py));
}

// The pixel's source from two vertically filtered columns; transparent texels leave it alone.
template <typename TintAt>
void shade_texel(Rgba& dst, Float4 c0, Float4 c1, float wx, TintAt tint) {
  Float4 texel = lerp(c0, c1, wx);
  if (texel[3] > 0) blend(dst, texel * tint());
}

void shade_texel(Rgba& dst, const TexelRows& rows, const Tap& tx, Float4 tint) {
  shade_texel(dst, filter_column(rows, tx.i0), filter_column(rows, tx.i1), tx.w1,
              [&] { return tint; });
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

// Filters the row's texels vertically once, then each pixel blends two of them.
template <typename TintAt>
void shade_filtered_row(Rgba* row, int x0, int x1, const TexelRows& rows, const Tap* tap,
                        TintAt tint_at_x) {
  int first = std::min(tap[x0].i0, tap[x1 - 1].i0), last = std::max(tap[x0].i1, tap[x1 - 1].i1);
  thread_local std::vector<Float4> filtered;  // reused: one row of one triangle at a time
  filtered.resize(size_t(last - first + 1));
  for (int i = first; i <= last; ++i) filtered[size_t(i - first)] = filter_column(rows, i);
  const Float4* column = filtered.data() - first;
  for (int x = x0; x < x1; ++x)
    shade_texel(row[x], column[tap[x].i0], column[tap[x].i1], tap[x].w1,
                [&] { return tint_at_x(x); });
}

// u follows x only and v follows y only: one row tap per row, column taps from a table.
void shade_aligned(Rgba* row, int y, int x0, int x1, const Triangle& tri, const Tap* tap,
                   double mid_x) {
  double py = y + 0.5;
  TexelRows rows =
      texel_rows(*tri.texture, make_tap(tri.v_coord.at(mid_x, py), tri.texture->height));
  int texels = std::abs(tap[x1 - 1].i1 - tap[x0].i0) + 1;  // about the row's texel range
  if (texels > 2 * (x1 - x0)) {  // strongly minified: filtering every texel of the row costs more
    for (int x = x0; x < x1; ++x) shade_texel(row[x], rows, tap[x], tint_at(tri, x + 0.5, py));
    return;
  }
  if (tri.flat_color)
    shade_filtered_row(row, x0, x1, rows, tap, [&](int) { return tri.tint; });
  else
    shade_filtered_row(row, x0, x1, rows, tap, [&](int x) { return tint_at(tri, x + 0.5, py); });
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
void walk_row_range(Image& frame, const Triangle& tri, int y0, int y1,
                    const ShadeSpan& shade_span) {
  for (int y = y0; y < y1; ++y) {
    float py = float(y) + 0.5f;
    int lo = tri.box.x0, hi = tri.box.x1;
    for (const Edge& e : tri.edges)
      if (lo < hi) narrow_to_edge(e, py, lo, hi);
    if (lo < hi) shade_span(&frame.pixels[size_t(y) * size_t(frame.width)], y, lo, hi);
  }
}

// Below this many pixels in its box, a triangle is drawn on the calling thread: waking the
// workers costs more than it saves.
constexpr int64_t kThreadedPixels = 1 << 15;
constexpr int kBandRows = 8;  // bands are dealt in turn, so a triangle's long and short rows mix

template <typename ShadeSpan>
void walk_rows(Image& frame, const Triangle& tri, const ShadeSpan& shade_span) {
  int rows = tri.box.y1 - tri.box.y0;
  if (!tri.workers || int64_t(rows) * (tri.box.x1 - tri.box.x0) < kThreadedPixels) {
    walk_row_range(frame, tri, tri.box.y0, tri.box.y1, shade_span);
    return;
  }
  int parts = tri.workers->parts();
  tri.workers->run([&](int part) {
    for (int y = tri.box.y0 + part * kBandRows; y < tri.box.y1; y += parts * kBandRows)
      walk_row_range(frame, tri, y, std::min(y + kBandRows, tri.box.y1), shade_span);
  });
}

void draw_textured(Image& frame, const Triangle& tri, SamplingPath path) {
  if (path == SamplingPath::General || !is_aligned(tri)) {
    walk_rows(frame, tri,
              [&](Rgba* row, int y, int lo, int hi) { shade_general(row, y, lo, hi, tri); });
    return;
  }
  // Reused between triangles: a UI frame draws hundreds of them.
  thread_local std::vector<Tap> columns;
  double mid_y = (tri.box.y0 + tri.box.y1) * 0.5, mid_x = (tri.box.x0 + tri.box.x1) * 0.5;
  columns.clear();
  for (int x = tri.box.x0; x < tri.box.x1; ++x)
    columns.push_back(make_tap(tri.u.at(x + 0.5, mid_y), tri.texture->width));
  const Tap* tap = columns.data() - tri.box.x0;
  walk_rows(frame, tri, [&](Rgba* row, int y, int lo, int hi) {
    shade_aligned(row, y, lo, hi, tri, tap, mid_x);
  });
}

}  // namespace

void draw_triangle(Image& frame, const PixelRect& clip, const ScreenVertex (&vertices)[3],
                   const Image* texture, SamplingPath path, RowWorkers* workers) {
  Triangle tri{{vertices[0], vertices[1], vertices[2]},
               {},
               {},
               texture,
               {},
               {},
               {},
               {},
               {},
               {},
               false,
               {},
               workers};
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
    walk_rows(frame, tri,
              [&](Rgba* row, int y, int lo, int hi) { shade_untextured(row, y, lo, hi, tri); });
    return;
  }
  tri.u = make_plane(tri.v, t[0].u, t[1].u, t[2].u);
  tri.v_coord = make_plane(tri.v, t[0].v, t[1].v, t[2].v);
  draw_textured(frame, tri, path);
}

}  // namespace engine::raster
