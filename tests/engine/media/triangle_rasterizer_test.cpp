// The headless rasterizer's screen-aligned loop (per-column and per-row texel lookups, rows
// filtered once) against its per-pixel loop: same pixels for flipped, clipped, off-frame,
// minified, tinted and graded quads, and quads it must not treat as aligned (rotated) fall back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/media/triangle_rasterizer.h"

using namespace engine;
using raster::PixelRect;
using raster::SamplingPath;
using raster::ScreenVertex;

namespace {

// Hard alpha edges and a colour ramp, so any texel or weight mismatch shows.
Image test_texture(int w, int h) {
  Image img(w, h);
  // Alpha goes by 3x3 blocks: where x / 3 + y / 3 is a multiple of 3 the texel is fully
  // transparent, elsewhere 255 and 128 alternate like a checkerboard. So (0, 0) gets 0, (3, 0)
  // gets 255 and (4, 0) gets 128.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.at(x, y) = {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x * 7 + y * 13) % 256),
                      uint8_t((x / 3 + y / 3) % 3 == 0 ? 0
                              : (x + y) % 2            ? 255
                                                       : 128)};
  return img;
}

// The cases fill this by position, so a field put in the middle shifts the values after it.
// Trailing fields may be left out and keep their defaults.
struct QuadCase {
  std::string name;
  float x0, y0, x1, y1;  // corners, output pixels (x1 < x0 or y1 < y0 flips the quad)
  float u0, v0, u1, v1;  // uv at (x0, y0) and (x1, y1)
  float degrees = 0;     // rotation about the quad's centre
  PixelRect clip{0, 0, 160, 120};
  int texture_w = 24, texture_h = 16;
  Rgba top = {255, 255, 255, 255}, bottom = {255, 255, 255, 255};  // vertex colours
};

// Turns (x, y) about the quad's centre. At 0 degrees the sine is exactly 0, so corners that share
// an x or y still share it and the edges stay aligned. For the quad from (30, 20) to (130, 100)
// the centre is (80, 60), and a quarter turn takes (30, 20) to about (120, 10), not exactly, since
// the angle is a rounded float.
ScreenVertex corner(const QuadCase& c, float x, float y, float u, float v, Rgba color) {
  float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2, r = c.degrees * 3.14159265f / 180;
  float dx = x - cx, dy = y - cy;
  return {cx + dx * std::cos(r) - dy * std::sin(r), cy + dx * std::sin(r) + dy * std::cos(r), color,
          u, v};
}

// Frame and texture are made afresh on each call, so two calls with the same case differ in the
// path alone.
Image draw(const QuadCase& c, SamplingPath path) {
  Image frame(160, 120, {40, 60, 80, 255});
  Image texture = test_texture(c.texture_w, c.texture_h);
  ScreenVertex tl = corner(c, c.x0, c.y0, c.u0, c.v0, c.top),
               tr = corner(c, c.x1, c.y0, c.u1, c.v0, c.top);
  ScreenVertex br = corner(c, c.x1, c.y1, c.u1, c.v1, c.bottom),
               bl = corner(c, c.x0, c.y1, c.u0, c.v1, c.bottom);
  const ScreenVertex first[3] = {tl, tr, br}, second[3] = {tl, br, bl};
  raster::draw_triangle(frame, c.clip, first, &texture, path);
  raster::draw_triangle(frame, c.clip, second, &texture, path);
  return frame;
}

// The colour here must be the one draw() fills the frame with. Pixels that end up in that colour
// are not counted, even where the quad covers them.
int changed_pixels(const Image& frame) {
  int n = 0;
  for (const Rgba& p : frame.pixels) n += p != Rgba{40, 60, 80, 255};
  return n;
}

TEST(TriangleRasterizer, AlignedLoopMatchesPerPixelLoop) {
  const Rgba translucent{200, 150, 100, 120}, other{30, 220, 90, 255};
  const std::vector<QuadCase> cases = {
      {"upright", 10, 10, 110, 90, 0, 0, 1, 1},
      {"fractional corners", 10.3f, 9.7f, 100.6f, 80.2f, 0, 0, 1, 1},
      {"flipped u", 10, 10, 110, 90, 1, 0, 0, 1},
      {"flipped v", 10, 10, 110, 90, 0, 1, 1, 0},
      {"mirrored corners", 110, 90, 10, 10, 0, 0, 1, 1},
      {"part of the texture", 20, 5, 140, 115, 0.25f, 0.1f, 0.6f, 0.9f},
      {"uv past the edge", 20, 5, 140, 115, -0.3f, -0.2f, 1.4f, 1.3f},
      {"clipped", 10, 10, 110, 90, 0, 0, 1, 1, 0, {30, 25, 70, 60}},
      {"off the frame", -40, -30, 100, 200, 0, 0, 1, 1},
      {"minified", 10, 10, 40, 30, 0, 0, 1, 1, 0, {0, 0, 160, 120}, 300, 200},
      {"translucent tint",
       10,
       10,
       110,
       90,
       0,
       0,
       1,
       1,
       0,
       {0, 0, 160, 120},
       24,
       16,
       translucent,
       translucent},
      {"vertical gradient",
       10,
       10,
       110,
       90,
       0,
       0,
       1,
       1,
       0,
       {0, 0, 160, 120},
       24,
       16,
       translucent,
       other},
      {"rotated", 30, 20, 130, 100, 0, 0, 1, 1, 17},
      {"rotated a quarter turn", 30, 20, 130, 100, 0, 0, 1, 1, 90},
      {"barely rotated", 30, 20, 130, 100, 0, 0, 1, 1, 0.01f},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image aligned = draw(c, SamplingPath::Auto), general = draw(c, SamplingPath::General);
    // Two untouched frames would match as well, so the reference has to show that something was
    // drawn.
    EXPECT_GT(changed_pixels(general), 100);
    int mismatches = 0;
    for (size_t i = 0; i < general.pixels.size(); ++i)
      mismatches += aligned.pixels[i] != general.pixels[i];
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(TriangleRasterizer, DrawsNothingOutsideTheClip) {
  // The quad spans the whole frame, so nothing but the clip can keep a pixel unchanged outside it.
  QuadCase c{"clipped", 0, 0, 160, 120, 0, 0, 1, 1, 0, {30, 25, 70, 60}};
  Image frame = draw(c, SamplingPath::Auto);
  int changed_outside = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      // The clip's right and bottom edges lie outside it: columns 30 to 69 and rows 25 to 59,
      // which is 40 x 35 = 1400 pixels.
      bool inside = x >= 30 && x < 70 && y >= 25 && y < 60;
      changed_outside += !inside && frame.at(x, y) != Rgba{40, 60, 80, 255};
    }
  EXPECT_EQ(changed_outside, 0);
  // More than 700 is asked for, not all 1400, because the transparent blocks leave some pixels as
  // they were.
  EXPECT_GT(changed_pixels(frame), 40 * 35 / 2);
}

}  // namespace
