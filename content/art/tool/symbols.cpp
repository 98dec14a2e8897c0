// The color-blind symbols: one per palette color (1..35), laid over the swatches when the
// setting is on, so no choice rests on color alone. Seven shapes in five styles (solid, ring,
// solid with a dot, solid with a bar, a pair of small ones); white with an ink outline, so each
// reads on the lightest and the darkest swatch alike. Drawn in a 100-unit box.
#include <cmath>
#include <cstdio>
#include <functional>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

using ShapePath = void (*)(cairo_t*, double cx, double cy, double r);

void CirclePath(cairo_t* c, double cx, double cy, double r) {
  Circle(c, cx, cy, r * 0.92);
}
void SquarePath(cairo_t* c, double cx, double cy, double r) {
  RoundedRect(c, cx - r * 0.8, cy - r * 0.8, r * 1.6, r * 1.6, r * 0.18);
}
void TrianglePath(cairo_t* c, double cx, double cy, double r) {
  cairo_new_sub_path(c);
  cairo_move_to(c, cx, cy - r);
  cairo_line_to(c, cx + r * 0.98, cy + r * 0.72);
  cairo_line_to(c, cx - r * 0.98, cy + r * 0.72);
  cairo_close_path(c);
}
void DiamondPath(cairo_t* c, double cx, double cy, double r) {
  cairo_new_sub_path(c);
  cairo_move_to(c, cx, cy - r);
  cairo_line_to(c, cx + r * 0.8, cy);
  cairo_line_to(c, cx, cy + r);
  cairo_line_to(c, cx - r * 0.8, cy);
  cairo_close_path(c);
}
void StarPath(cairo_t* c, double cx, double cy, double r) {
  Star(c, cx, cy + r * 0.06, r, r * 0.45, 5);
}
void HeartPath(cairo_t* c, double cx, double cy, double r) {
  Heart(c, cx, cy, r * 2);
}
void PlusPath(cairo_t* c, double cx, double cy, double r) {
  const double a = r * 0.34;  // half the arm's width
  cairo_new_sub_path(c);
  cairo_move_to(c, cx - a, cy - r);
  cairo_line_to(c, cx + a, cy - r);
  cairo_line_to(c, cx + a, cy - a);
  cairo_line_to(c, cx + r, cy - a);
  cairo_line_to(c, cx + r, cy + a);
  cairo_line_to(c, cx + a, cy + a);
  cairo_line_to(c, cx + a, cy + r);
  cairo_line_to(c, cx - a, cy + r);
  cairo_line_to(c, cx - a, cy + a);
  cairo_line_to(c, cx - r, cy + a);
  cairo_line_to(c, cx - r, cy - a);
  cairo_line_to(c, cx - a, cy - a);
  cairo_close_path(c);
}

constexpr ShapePath kShapes[] = {CirclePath, SquarePath, TrianglePath, DiamondPath,
                                 StarPath,   HeartPath,  PlusPath};
constexpr int kStyles = 5;
constexpr double kOutline = 9;  // ink around every white part, in box units

// White inside, ink around: the ink is stroked first and the white laid over its inner half.
void SolidWithOutline(cairo_t* c, ShapePath shape, double cx, double cy, double r) {
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  shape(c, cx, cy, r);
  SetColor(c, pal::kInk);
  cairo_set_line_width(c, kOutline);
  cairo_stroke_preserve(c);
  SetColor(c, pal::kWhite);
  cairo_fill(c);
}

void DrawSymbol(cairo_t* cr, int w, int h, ShapePath shape, int style) {
  cairo_scale(cr, w / 100.0, h / 100.0);
  const double cx = 50, cy = 50, r = 38;
  auto silhouette = [&](cairo_t* c) {
    if (style == 4) {
      shape(c, 28, cy, r * 0.5);
      shape(c, 72, cy, r * 0.5);
    } else {
      shape(c, cx, cy, r);
    }
    cairo_set_line_width(c, kOutline);
    cairo_stroke_preserve(c);
  };
  DropShadow(cr, silhouette, w * 0.04, 0, w * 0.025, 0.35);
  switch (style) {
    case 0:
      SolidWithOutline(cr, shape, cx, cy, r);
      break;
    case 1:  // a ring: the swatch's own color shows through the middle
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      shape(cr, cx, cy, r);
      SetColor(cr, pal::kInk);
      cairo_set_line_width(cr, 26);
      cairo_stroke_preserve(cr);
      SetColor(cr, pal::kWhite);
      cairo_set_line_width(cr, 12);
      cairo_stroke(cr);
      break;
    case 2:
      SolidWithOutline(cr, shape, cx, cy, r);
      SetColor(cr, pal::kInk);
      Circle(cr, cx, cy + (shape == TrianglePath ? 9 : 0), 15);
      cairo_fill(cr);
      break;
    case 3:
      SolidWithOutline(cr, shape, cx, cy, r);
      cairo_save(cr);
      shape(cr, cx, cy, r);
      cairo_clip(cr);
      SetColor(cr, pal::kInk);
      cairo_rectangle(cr, 0, cy - 10, 100, 20);
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    default:
      SolidWithOutline(cr, shape, 28, cy, r * 0.5);
      SolidWithOutline(cr, shape, 72, cy, r * 0.5);
      break;
  }
}

}  // namespace

void AddSymbolPictures(Registry& r) {
  int index = 1;
  for (int style = 0; style < kStyles; ++style) {
    for (ShapePath shape : kShapes) {
      char name[32];
      std::snprintf(name, sizeof name, "symbols/symbol_%02d", index++);
      r[name] = [shape, style](cairo_t* cr, int w, int h) { DrawSymbol(cr, w, h, shape, style); };
    }
  }
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddSymbolPictures);
}
