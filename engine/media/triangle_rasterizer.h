// The headless renderer's triangle rasterizer, in output pixels. It walks each triangle row by
// row: the covered run of a row comes from the three edge functions (evaluated exactly as a
// per-pixel test would, so coverage and the shared-edge rule do not depend on the walk), and
// the texture coordinates and colour are planes evaluated along it. Pixel arithmetic lives in
// pixel_math.h.
//
//   raster::draw_triangle(frame, clip, vertices, &texture.filtered_image());
#pragma once

#include "engine/media/image.h"
#include "engine/media/row_workers.h"

namespace engine::raster {

struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

struct ScreenVertex {
  float x = 0, y = 0;  // output pixels; pixel (i, j) is sampled at its centre (i + 0.5, j + 0.5)
  Rgba color;          // multiplies the texture
  float u = 0, v = 0;  // 0..1 across the texture, clamped to its edge
};

// Auto shades triangles whose u follows x only and v follows y only (screen-aligned quads, the
// common case in a UI) with per-column and per-row texel lookups; General samples every pixel
// on its own. Both give the same pixels; General exists so tests can compare them.
enum class SamplingPath { Auto, General };

// Draws one triangle (either winding) into `frame` within `clip`; `texture` null draws the
// vertex colours alone. Large triangles share their rows with `workers` when given.
void draw_triangle(Image& frame, const PixelRect& clip, const ScreenVertex (&vertices)[3],
                   const Image* texture, SamplingPath path = SamplingPath::Auto,
                   RowWorkers* workers = nullptr);

}  // namespace engine::raster
