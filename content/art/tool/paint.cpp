/*
 * Paints soft-edged shapes, gradients and centred text onto cairo image surfaces. Callers pass
 * outlines as Shape callbacks, so one outline can be replayed both into a scratch mask and onto
 * the real context. The shadow functions render the shape into an alpha-only surface, blur its
 * bytes in place and paint through it; the glossy figures stack such a shadow, a rim, a gradient
 * face and a sheen. The text functions share one font in file-level globals, which LoadFont must
 * fill first.
 */
#include "paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace art {

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Lighter(Rgb c, double t) {
  return Mix(c, pal::kWhite, t);
}
Rgb Darker(Rgb c, double t) {
  return Mix(c, Rgb{0, 0, 0}, t);
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {

// One pass of a box blur along rows (step 1) or columns (step = stride); pixels outside count 0.
void BoxPass(unsigned char* data, int count, int lines, int step, int line_step, int radius) {
  // The line is copied first because results overwrite the same bytes that the sliding sum still
  // has to subtract.
  std::vector<int> src(count);
  const int window = 2 * radius + 1;
  for (int line = 0; line < lines; ++line) {
    unsigned char* p = data + line * line_step;
    for (int i = 0; i < count; ++i) src[i] = p[i * step];
    int sum = 0;
    for (int i = 0; i <= radius && i < count; ++i) sum += src[i];
    for (int i = 0; i < count; ++i) {
      p[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
      if (i + radius + 1 < count) sum += src[i + radius + 1];
      if (i - radius >= 0) sum -= src[i - radius];
    }
  }
}

// Three box passes each way approximate a gaussian of roughly `blur` pixels.
void BlurA8(cairo_surface_t* s, double blur) {
  // Three passes of this radius spread a pixel about blur pixels each way: blur 12 gives radius 4,
  // and 3 * 4 = 12. The floor of 1 means even blur 0 softens slightly.
  const int radius = std::max(1, static_cast<int>(std::lround(blur / 3.0)));
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(data, w, h, 1, stride, radius);
    BoxPass(data, h, w, stride, 1, radius);
  }
  cairo_surface_mark_dirty(s);
}

// The caller must destroy both the returned surface and *mask_cr. cr has to target an image
// surface, since the size is read from it. Only the matrix is carried over; font, line width and
// join start at cairo's defaults, so a Shape must set what it relies on.
cairo_surface_t* MaskLike(cairo_t* cr, cairo_t** mask_cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_t* mask =
      cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(target),
                                 cairo_image_surface_get_height(target));
  *mask_cr = cairo_create(mask);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_set_matrix(*mask_cr, &m);
  return mask;
}

void ApplyMask(cairo_t* cr, cairo_surface_t* mask, double dx, double dy, double alpha, Rgb color) {
  cairo_save(cr);
  // The mask already holds device pixels, so the user matrix must not apply a second time. dx and
  // dy are therefore pixel offsets, unaffected by the caller's scale.
  cairo_identity_matrix(cr);
  SetColor(cr, color, alpha);
  cairo_mask_surface(cr, mask, dx, dy);
  cairo_restore(cr);
}

}  // namespace

void DropShadow(cairo_t* cr, const Shape& shape, double blur, double dx, double dy, double alpha,
                Rgb color) {
  cairo_t* mcr = nullptr;
  cairo_surface_t* mask = MaskLike(cr, &mcr);
  shape(mcr);
  // A shape that strokes itself must keep its path with cairo_stroke_preserve, because this fill
  // adds the interior to the stroked band.
  cairo_fill(mcr);
  cairo_destroy(mcr);
  BlurA8(mask, blur);
  ApplyMask(cr, mask, dx, dy, alpha, color);
  cairo_surface_destroy(mask);
}

void InnerShadow(cairo_t* cr, const Shape& shape, double blur, double dx, double dy, double alpha,
                 Rgb color) {
  cairo_t* mcr = nullptr;
  cairo_surface_t* mask = MaskLike(cr, &mcr);
  // Everything outside the shape, blurred, then seen only through the shape.
  cairo_set_operator(mcr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(mcr, 0, 0, 0, 1);
  cairo_paint(mcr);
  // Under the SOURCE operator a transparent fill erases the shape from the opaque mask; the
  // default OVER would leave it untouched.
  cairo_set_source_rgba(mcr, 0, 0, 0, 0);
  shape(mcr);
  cairo_fill(mcr);
  cairo_destroy(mcr);
  BlurA8(mask, blur);
  cairo_save(cr);
  shape(cr);
  cairo_clip(cr);
  ApplyMask(cr, mask, dx, dy, alpha, color);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

// Beyond y0 and y1 the end colors simply continue. The gradient remains the source of cr
// afterwards, so set a color before drawing anything else.
void FillVertical(cairo_t* cr, const Shape& shape, Rgb top, Rgb bottom, double y0, double y1) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  shape(cr);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Gloss(cairo_t* cr, const Shape& clip, const Shape& sheen, double y0, double y1, double alpha) {
  cairo_save(cr);
  clip(cr);
  cairo_clip(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  sheen(cr);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Capped at half the shorter side so corners can't overlap: a 100 by 20 box with r = 30 gets 10
  // and becomes a pill.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void Heart(cairo_t* cr, double cx, double cy, double size) {
  // Outline points are fractions of size, with y downward: size 100 at (50, 50) spans x 0 to 100
  // and puts the bottom tip at y 92. Three curves climb the left half to the notch and three
  // mirrored ones return, so change them in pairs.
  auto p = [&](double x, double y) { return std::pair{cx + x * size, cy + y * size}; };
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    auto [ax, ay] = p(x1, y1);
    auto [bx, by] = p(x2, y2);
    auto [ex, ey] = p(x3, y3);
    cairo_curve_to(cr, ax, ay, bx, by, ex, ey);
  };
  auto [sx, sy] = p(0, 0.42);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, sx, sy);
  curve(-0.1, 0.32, -0.5, 0.1, -0.5, -0.15);
  curve(-0.5, -0.36, -0.36, -0.46, -0.24, -0.46);
  curve(-0.12, -0.46, -0.03, -0.39, 0, -0.28);
  curve(0.03, -0.39, 0.12, -0.46, 0.24, -0.46);
  curve(0.36, -0.46, 0.5, -0.36, 0.5, -0.15);
  curve(0.5, 0.1, 0.1, 0.32, 0, 0.42);
  cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    const double a = rotation - M_PI / 2 + i * M_PI / points;
    const double r = (i % 2 == 0) ? outer : inner;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void GlossyHeart(cairo_t* cr, double cx, double cy, double size, Rgb body, Rgb rim) {
  auto shape = [=](cairo_t* c) { Heart(c, cx, cy, size); };
  auto inner = [=](cairo_t* c) { Heart(c, cx, cy - size * 0.02, size * 0.84); };
  DropShadow(cr, shape, size * 0.08, 0, size * 0.05, 0.35);
  SetColor(cr, rim);
  shape(cr);
  cairo_fill(cr);
  FillVertical(cr, inner, Lighter(body, 0.15), body, cy - size * 0.45, cy + size * 0.4);
  auto sheen = [=](cairo_t* c) {
    cairo_save(c);
    cairo_translate(c, cx - size * 0.2, cy - size * 0.24);
    cairo_rotate(c, -0.6);
    cairo_scale(c, size * 0.13, size * 0.08);
    Circle(c, 0, 0, 1);
    // The path survives this restore but the matrix does not, so the ellipse stays tilted while
    // Gloss sets its gradient in the outer coordinates.
    cairo_restore(c);
  };
  Gloss(cr, inner, sheen, cy - size * 0.34, cy - size * 0.12, 0.85);
}

void GlossyStar(cairo_t* cr, double cx, double cy, double outer, Rgb body, Rgb rim) {
  const double inner = outer * 0.5;
  auto shape = [=](cairo_t* c) { Star(c, cx, cy, outer, inner, 5); };
  // grow is the whole stroke width, and half of it lies outside the path: outer 100 with grow 28
  // reaches about 114 at the tips.
  auto rounded = [=](cairo_t* c, double grow, Rgb color) {
    shape(c);
    SetColor(c, color);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c, grow);
    cairo_stroke_preserve(c);
    cairo_fill(c);
  };
  DropShadow(
      cr,
      [=](cairo_t* c) {
        shape(c);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(c, outer * 0.28);
        cairo_stroke_preserve(c);
      },
      outer * 0.12, 0, outer * 0.08, 0.35);
  rounded(cr, outer * 0.28, rim);
  auto face = [=](cairo_t* c) { Star(c, cx, cy + outer * 0.02, outer * 0.86, inner * 0.86, 5); };
  cairo_save(cr);
  face(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, outer * 0.12);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - outer, 0, cy + outer);
  Rgb top = Lighter(body, 0.35);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, body.r, body.g, body.b);
  cairo_set_source(cr, g);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  Gloss(
      cr, face,
      [=](cairo_t* c) { cairo_rectangle(c, cx - outer, cy - outer, 2 * outer, outer * 1.05); },
      cy - outer * 0.8, cy + outer * 0.05, 0.55);
}

namespace {
FT_Library g_ft = nullptr;
FT_Face g_face = nullptr;
cairo_font_face_t* g_font = nullptr;
}  // namespace

void LoadFont(const std::string& ttf_path) {
  if (FT_Init_FreeType(&g_ft) != 0 || FT_New_Face(g_ft, ttf_path.c_str(), 0, &g_face) != 0) {
    std::fprintf(stderr, "draw_art: cannot open the font %s; build the font step first\n",
                 ttf_path.c_str());
    std::exit(1);
  }
  g_font = cairo_ft_font_face_create_for_ft_face(g_face, 0);
}

void UnloadFont() {
  // Released in reverse order of creation: the cairo font uses the FreeType face, which belongs to
  // the library.
  cairo_font_face_destroy(g_font);
  FT_Done_Face(g_face);
  FT_Done_FreeType(g_ft);
}

void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outline_width) {
  cairo_save(cr);
  cairo_set_font_face(cr, g_font);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, opts);
  cairo_font_options_destroy(opts);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // Centres the inked box, not the advance. With cx 100, width 40 and bearing 2, x is 78 and the
  // ink runs from 80 to 120. Height works likewise, so a descender moves the baseline up.
  const double x = cx - ext.width / 2 - ext.x_bearing;
  const double y = cy - ext.height / 2 - ext.y_bearing;
  auto path = [&](cairo_t* c) {
    cairo_move_to(c, x, y);
    cairo_text_path(c, text.c_str());
  };
  cairo_new_path(cr);
  if (outline_width > 0) {
    DropShadow(
        cr,
        [&](cairo_t* c) {
          cairo_set_font_face(c, g_font);
          cairo_set_font_size(c, size);
          path(c);
          cairo_set_line_width(c, outline_width);
          cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
          cairo_stroke_preserve(c);
        },
        size * 0.06, 0, size * 0.06, 0.4);
    path(cr);
    SetColor(cr, outline);
    cairo_set_line_width(cr, outline_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  // Stroking the outline consumed the path, so it is built again. This fill covers the stroke's
  // inner half, leaving about outline_width / 2 visible.
  path(cr);
  SetColor(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

double TextAdvance(cairo_t* cr, const std::string& text, double size) {
  cairo_save(cr);
  cairo_set_font_face(cr, g_font);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_restore(cr);
  return ext.x_advance;
}

double Lcg::Next() {
  state_ = state_ * 1664525u + 1013904223u;
  // The step above relies on unsigned wraparound. The low 8 bits, the least random in such a
  // generator, are dropped, and the other 24 divided by 2^24 stay below 1: seed 0 first gives
  // 3960563 / 16777216, about 0.236.
  return (state_ >> 8) / 16777216.0;
}

}  // namespace art
