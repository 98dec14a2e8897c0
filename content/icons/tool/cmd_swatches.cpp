// `swatches`: the palette sprites color01..color35, round blobs of paint drawn with cairo.
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "codec.h"
#include "commands.h"
#include "palette.h"

namespace tintwise::content {
namespace {

constexpr int SWATCH_SIZE = 128;

void BlobPath(cairo_t* cr, double cx, double cy, double radius, int index) {
  // A fixed wobble per index: the blobs look hand-dabbed but are the same on every build.
  double phase1 = index * 1.7, phase2 = index * 0.9;
  for (int step = 0; step <= 120; ++step) {
    double a = 2 * M_PI * step / 120;
    double r = radius * (1 + 0.035 * std::sin(3 * a + phase1) + 0.025 * std::sin(5 * a + phase2));
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    step == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

Image DrawSwatch(int index) {
  Image image(SWATCH_SIZE, SWATCH_SIZE);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, SWATCH_SIZE,
      SWATCH_SIZE, SWATCH_SIZE * 4);
  cairo_t* cr = cairo_create(surface);
  const double c = SWATCH_SIZE / 2.0, r = SWATCH_SIZE * 0.42;
  Rgb ink = IndexColor(index);
  double red = ink.r / 255.0, green = ink.g / 255.0, blue = ink.b / 255.0;

  BlobPath(cr, c + 2, c + 4, r, index);  // soft drop shadow
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_fill(cr);

  BlobPath(cr, c, c, r, index);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_fill_preserve(cr);
  // Wet paint: darker toward the lower rim, the ink itself in the middle.
  cairo_pattern_t* shade =
      cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, r * 0.2, c, c, r * 1.05);
  cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(shade, 0.6, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.22);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);

  BlobPath(cr, c, c, r, index);  // a thin rim keeps white and light inks visible on white
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  cairo_save(cr);  // glossy highlight
  cairo_translate(cr, c - r * 0.38, c - r * 0.42);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, r * 0.32, r * 0.17);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_fill(cr);

  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace

// --out <Resources/Sprites/interface/colors>
int SwatchesCommand(const Args& args) {
  for (int index = 1; index <= PALETTE_SIZE; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "/color%02d.png", index);
    std::vector<uint8_t> bytes = Encode(DrawSwatch(index), ImageFormat::PNG);
    WriteFile(Arg(args, "out") + name, bytes.data(), bytes.size());
  }
  return 0;
}

}  // namespace tintwise::content
