// The spin wheel, its pointer and the pictures of the amounts won.
//
// The wheel turns counter-clockwise for positive rotations and comes to rest at 30 * k - 15
// degrees with segment k under the pointer at the top. So in the unrotated picture segment k is
// centred 30 * k - 15 degrees clockwise from the top: segment 0 just left of the top, the others
// following clockwise. Each segment shows the lives it grants (twice its base amount, as the
// reward adds them) as a number and as that many hearts, in pairs along its centre line, and is
// colored by its amount.
#include <array>
#include <cmath>
#include <string>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

constexpr std::array<int, 12> kBaseAmounts = {2, 3, 2, 1, 4, 3, 2, 1, 1, 3, 2, 1};
constexpr Rgb kAmountColors[] = {pal::kBlue, pal::kGreen, pal::kOrange, pal::kPurple};

constexpr double Radians(double degrees) {
  return degrees * M_PI / 180.0;
}

// Cairo angle (clockwise from the +x axis) of a direction given clockwise from the top.
constexpr double FromTop(double clockwise_degrees) {
  return Radians(clockwise_degrees - 90.0);
}

struct WheelGeometry {
  double cx, cy, rim_outer, rim_inner, hub;
};

void Segment(cairo_t* cr, const WheelGeometry& g, int k) {
  const int amount = kBaseAmounts[k];
  const double start = FromTop(30.0 * k - 30.0), end = FromTop(30.0 * k);
  const Rgb base = kAmountColors[amount - 1];
  const Rgb color = k % 2 ? Lighter(base, 0.18) : base;
  cairo_move_to(cr, g.cx, g.cy);
  cairo_arc(cr, g.cx, g.cy, g.rim_inner, start, end);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(g.cx, g.cy, g.hub, g.cx, g.cy, g.rim_inner);
  const Rgb inner = Lighter(color, 0.25);
  cairo_pattern_add_color_stop_rgb(p, 0, inner.r, inner.g, inner.b);
  cairo_pattern_add_color_stop_rgb(p, 1, color.r, color.g, color.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The number near the rim and the hearts toward the hub, upright when the segment is on top:
// one pair of hearts per base amount, so the hearts count the lives granted.
void SegmentLabel(cairo_t* cr, const WheelGeometry& g, int k) {
  const int amount = kBaseAmounts[k];
  cairo_save(cr);
  cairo_translate(cr, g.cx, g.cy);
  cairo_rotate(cr, Radians(30.0 * k - 15.0));
  OutlinedText(cr, std::to_string(2 * amount), 0, -g.rim_inner * 0.86, g.rim_inner * 0.2,
               pal::kWhite, pal::kInk, g.rim_inner * 0.045);
  const double heart = g.rim_inner * 0.08, step = g.rim_inner * 0.1, apart = heart * 0.62;
  for (int i = 0; i < amount; ++i) {
    const double y = -g.rim_inner * 0.69 + i * step;
    GlossyHeart(cr, -apart, y, heart, pal::kRed, pal::kRedDark);
    GlossyHeart(cr, apart, y, heart, pal::kRed, pal::kRedDark);
  }
  cairo_restore(cr);
}

void Rim(cairo_t* cr, const WheelGeometry& g) {
  auto ring = [=](cairo_t* c) {
    Circle(c, g.cx, g.cy, g.rim_outer);
    Circle(c, g.cx, g.cy, g.rim_inner);
  };
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  FillVertical(cr, ring, Lighter(pal::kYellow, 0.3), pal::kOrangeDark, g.cy - g.rim_outer,
               g.cy + g.rim_outer);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  const double mid = (g.rim_outer + g.rim_inner) / 2, bulb = (g.rim_outer - g.rim_inner) * 0.22;
  // Pegs on the segment borders, light bulbs between them.
  for (int i = 0; i < 24; ++i) {
    const double a = FromTop(15.0 * i);
    const double x = g.cx + mid * std::cos(a), y = g.cy + mid * std::sin(a);
    const bool peg = i % 2 == 0;
    SetColor(cr, peg ? pal::kWhite : Hex(0xFFF6C2));
    Circle(cr, x, y, peg ? bulb * 1.3 : bulb);
    cairo_fill(cr);
    if (peg) {
      SetColor(cr, pal::kOrangeDark, 0.6);
      cairo_set_line_width(cr, 2);
      Circle(cr, x, y, bulb * 1.3);
      cairo_stroke(cr);
    }
  }
}

void Dividers(cairo_t* cr, const WheelGeometry& g) {
  SetColor(cr, pal::kWhite, 0.9);
  cairo_set_line_width(cr, g.rim_inner * 0.014);
  for (int k = 0; k < 12; ++k) {
    const double a = FromTop(30.0 * k);
    cairo_move_to(cr, g.cx + g.hub * std::cos(a), g.cy + g.hub * std::sin(a));
    cairo_line_to(cr, g.cx + g.rim_inner * std::cos(a), g.cy + g.rim_inner * std::sin(a));
  }
  cairo_stroke(cr);
}

void Hub(cairo_t* cr, const WheelGeometry& g) {
  auto hub = [=](cairo_t* c) { Circle(c, g.cx, g.cy, g.hub); };
  DropShadow(cr, hub, g.hub * 0.2, 0, g.hub * 0.08, 0.4);
  FillVertical(cr, hub, Lighter(pal::kYellow, 0.4), pal::kOrangeDark, g.cy - g.hub, g.cy + g.hub);
  auto face = [=](cairo_t* c) { Circle(c, g.cx, g.cy, g.hub * 0.8); };
  FillVertical(cr, face, pal::kWhite, pal::kLavender, g.cy - g.hub, g.cy + g.hub);
  GlossyStar(cr, g.cx, g.cy + g.hub * 0.03, g.hub * 0.5, pal::kYellow, pal::kOrangeDark);
}

void DrawWheel(cairo_t* cr, int w, int h) {
  const WheelGeometry g{w / 2.0, h / 2.0, w * 0.47, w * 0.425, w * 0.085};
  DropShadow(
      cr, [=](cairo_t* c) { Circle(c, g.cx, g.cy, g.rim_outer); }, w * 0.02, 0, w * 0.012, 0.45);
  for (int k = 0; k < 12; ++k) Segment(cr, g, k);
  InnerShadow(
      cr, [=](cairo_t* c) { Circle(c, g.cx, g.cy, g.rim_inner); }, w * 0.03, 0, 0, 0.35);
  Dividers(cr, g);
  for (int k = 0; k < 12; ++k) SegmentLabel(cr, g, k);
  Rim(cr, g);
  Hub(cr, g);
}

// The pointer stands above the wheel, its tip pointing down at the segment won.
void DrawPointer(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, top = h * 0.36, r = w * 0.34, tip = h * 0.94;
  auto shape = [=](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_move_to(c, cx, tip);
    cairo_line_to(c, cx + r * std::cos(Radians(150)), top + r * std::sin(Radians(150)));
    cairo_arc(c, cx, top, r, Radians(150), Radians(390));
    cairo_close_path(c);
  };
  auto rounded = [=](cairo_t* c) {
    shape(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c, w * 0.1);
    cairo_stroke_preserve(c);
  };
  DropShadow(cr, rounded, w * 0.06, 0, w * 0.04, 0.45);
  SetColor(cr, pal::kWhite);
  rounded(cr);
  cairo_fill(cr);
  FillVertical(cr, shape, Lighter(pal::kRed, 0.2), pal::kRedDark, top - r, tip);
  Gloss(
      cr, shape, [=](cairo_t* c) { cairo_rectangle(c, 0, 0, cx, h); }, top - r, tip, 0.45);
  auto pin = [=](cairo_t* c) { Circle(c, cx, top, r * 0.38); };
  DropShadow(cr, pin, w * 0.03, 0, w * 0.02, 0.35);
  FillVertical(cr, pin, Lighter(pal::kYellow, 0.4), pal::kOrangeDark, top - r * 0.4, top + r * 0.4);
}

// The reward for base amount `amount`: the lives it grants, twice that, on a heart in rays.
void DrawAmount(cairo_t* cr, int w, int h, int amount) {
  const double cx = w / 2.0, cy = h / 2.0;
  for (int i = 0; i < 14; ++i) {
    const double a = 2 * M_PI * i / 14, half = M_PI / 14 * 0.5;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + w * 0.5 * std::cos(a - half), cy + w * 0.5 * std::sin(a - half));
    cairo_line_to(cr, cx + w * 0.5 * std::cos(a + half), cy + w * 0.5 * std::sin(a + half));
    cairo_close_path(cr);
  }
  cairo_pattern_t* rays = cairo_pattern_create_radial(cx, cy, w * 0.1, cx, cy, w * 0.5);
  cairo_pattern_add_color_stop_rgba(rays, 0, 1, 0.93, 0.5, 0.95);
  cairo_pattern_add_color_stop_rgba(rays, 1, 1, 0.93, 0.5, 0);
  cairo_set_source(cr, rays);
  cairo_fill(cr);
  cairo_pattern_destroy(rays);
  GlossyHeart(cr, cx, cy + h * 0.02, w * 0.78, pal::kRed, pal::kRedDark);
  OutlinedText(cr, std::to_string(2 * amount), cx, cy - h * 0.02, h * 0.4, pal::kWhite, pal::kInk,
               h * 0.05);
}

}  // namespace

void AddWheelPictures(Registry& r) {
  r["wheel/wheel"] = DrawWheel;
  r["wheel/pointer"] = DrawPointer;
  for (int amount = 1; amount <= 4; ++amount) {
    r["wheel/amount_" + std::to_string(amount)] = [amount](cairo_t* cr, int w, int h) {
      DrawAmount(cr, w, h, amount);
    };
  }
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddWheelPictures);
}
