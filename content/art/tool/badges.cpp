// Player-level badges, one per level from 0. Every three levels the medal's metal steps up
// (bronze, silver, gold, gem) and gains ornaments (ribbon tails, sun rays, a crown); within a
// metal the stars on top count 1 to 3. The centre stays plain so the level text reads over it.
#include <cmath>
#include <string>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

// Registers twelve badge drawers, each of which builds its picture from the level number alone.
// The level picks a row of kMetals through level / 3 and an entry of kDiscColors directly, and the
// resulting tier decides which helpers run. Painting goes from back to front, rays and ribbon
// tails first, then rim, disc, gems, stars and crown, so reordering the calls changes what hides
// what. Lengths derive from the picture's width, while the height only places the centre.
struct Metal {
  Rgb light, dark;
};

constexpr Metal kMetals[] = {
    {Hex(0xF2B47E), Hex(0xA8602A)},  // bronze
    {Hex(0xEEF2F8), Hex(0x8592A8)},  // silver
    {Hex(0xFFE066), Hex(0xD99100)},  // gold
    {Hex(0xD6A8FF), Hex(0x6A34C2)},  // gem
};

// Indexed by the level itself with no clamp, so the table needs an entry for each level that
// AddBadgePictures registers.
constexpr Rgb kDiscColors[] = {pal::kBlue,  pal::kGreen, pal::kOrange, pal::kTeal,
                               pal::kPink,  pal::kRed,   pal::kBlue,   pal::kPurple,
                               pal::kGreen, pal::kPink,  pal::kTeal,   pal::kOrange};

void Rays(cairo_t* cr, double cx, double cy, double r, int count, Rgb color) {
  for (int i = 0; i < count; ++i) {
    // Each wedge fills 45% of its slot: with 16 rays a slot is 22.5 degrees and the wedge, 2 *
    // half, about 10.1 degrees.
    const double a = 2 * M_PI * i / count, half = M_PI / count * 0.45;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * std::cos(a - half), cy + r * std::sin(a - half));
    cairo_line_to(cr, cx + r * std::cos(a + half), cy + r * std::sin(a + half));
    cairo_close_path(cr);
  }
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.3, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, color.r, color.g, color.b, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, color.r, color.g, color.b, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void RibbonTails(cairo_t* cr, double cx, double cy, double r, Rgb color) {
  for (int side = -1; side <= 1; side += 2) {
    // The tail starts at the medal's centre height, where the rim painted later hides its top. The
    // point at 0.66 r, 1.1 r cuts the notch between the two tips.
    auto tail = [=](cairo_t* c) {
      cairo_new_sub_path(c);
      cairo_move_to(c, cx + side * r * 0.35, cy);
      cairo_line_to(c, cx + side * r * 1.0, cy + r * 1.2);
      cairo_line_to(c, cx + side * r * 0.66, cy + r * 1.1);
      cairo_line_to(c, cx + side * r * 0.5, cy + r * 1.42);
      cairo_line_to(c, cx - side * r * 0.2, cy + r * 0.3);
      cairo_close_path(c);
    };
    DropShadow(cr, tail, r * 0.08, 0, r * 0.05, 0.3);
    FillVertical(cr, tail, color, Darker(color, 0.2), cy, cy + r * 1.2);
  }
}

void Crown(cairo_t* cr, double cx, double y, double s) {
  auto shape = [=](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_move_to(c, cx - s, y);
    cairo_line_to(c, cx - s * 1.1, y - s * 0.9);
    cairo_line_to(c, cx - s * 0.5, y - s * 0.45);
    cairo_line_to(c, cx, y - s * 1.1);
    cairo_line_to(c, cx + s * 0.5, y - s * 0.45);
    cairo_line_to(c, cx + s * 1.1, y - s * 0.9);
    cairo_line_to(c, cx + s, y);
    cairo_close_path(c);
  };
  // Stroking before the fill grows the outline by half the line width, s * 0.125, and rounds its
  // corners. The stroke takes the current source, so the color must be set before this runs on cr.
  auto rounded = [=](cairo_t* c) {
    shape(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c, s * 0.25);
    cairo_stroke_preserve(c);
  };
  DropShadow(cr, rounded, s * 0.15, 0, s * 0.1, 0.35);
  SetColor(cr, pal::kOrangeDark);
  rounded(cr);
  cairo_fill(cr);
  FillVertical(cr, shape, Lighter(pal::kYellow, 0.4), pal::kYellow, y - s, y);
  for (int i = -1; i <= 1; ++i) {
    SetColor(cr, i == 0 ? pal::kRed : pal::kBlue);
    Circle(cr, cx + i * s * 0.55, y - s * 0.25, s * 0.13);
    cairo_fill(cr);
  }
}

void DrawBadge(cairo_t* cr, int w, int h, int level) {
  // Level 7 gives tier 2 (gold) and 2 stars; level 11 gives tier 3 and 3 stars.
  const int tier = std::min(level / 3, 3), stars = level % 3 + 1;
  const Metal metal = kMetals[tier];
  const double cx = w / 2.0, cy = h * 0.54, r = w * 0.3;
  if (tier >= 2) Rays(cr, cx, cy, w * 0.5, 16, tier == 3 ? pal::kPink : pal::kYellow);
  if (tier >= 1) RibbonTails(cr, cx, cy, r, kDiscColors[level]);
  auto rim = [=](cairo_t* c) {
    if (tier == 3) {  // the gem medal is scalloped
      Star(c, cx, cy, r * 1.08, r * 0.96, 16);
    } else {
      Circle(c, cx, cy, r);
    }
  };
  DropShadow(cr, rim, r * 0.12, 0, r * 0.07, 0.4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  FillVertical(cr, rim, metal.light, metal.dark, cy - r, cy + r);
  auto disc = [=](cairo_t* c) { Circle(c, cx, cy, r * 0.78); };
  const Rgb discColor = kDiscColors[level];
  FillVertical(cr, disc, Darker(discColor, 0.15), Lighter(discColor, 0.15), cy - r, cy + r);
  InnerShadow(cr, disc, r * 0.12, 0, r * 0.06, 0.45);
  // Gems around the rim from gold up.
  if (tier >= 2) {
    for (int i = 0; i < 8; ++i) {
      // The extra pi / 8 keeps the gems off the exact top, bottom and sides. Their distance of
      // 0.89 r is the middle of the ring between the disc's edge at 0.78 r and the rim at r.
      const double a = 2 * M_PI * i / 8 + M_PI / 8;
      const double gx = cx + r * 0.89 * std::cos(a), gy = cy + r * 0.89 * std::sin(a);
      SetColor(cr, i % 2 ? pal::kRed : pal::kTeal);
      Circle(cr, gx, gy, r * 0.07);
      cairo_fill(cr);
      SetColor(cr, pal::kWhite, 0.7);
      Circle(cr, gx - r * 0.02, gy - r * 0.02, r * 0.025);
      cairo_fill(cr);
    }
  }
  Gloss(
      cr, rim, [=](cairo_t* c) { cairo_rectangle(c, 0, cy - r * 1.2, w, r * 1.2); }, cy - r, cy,
      0.45);
  // Stars along the top arc; the middle one is the biggest.
  const double starR = w * 0.075;
  for (int i = 0; i < stars; ++i) {
    // Centres the row on the top: two stars get offsets -0.5 and 0.5, so they sit 0.25 radians
    // either side of straight up, which is -pi / 2 because y grows downward.
    const double offset = i - (stars - 1) / 2.0;
    const double a = -M_PI / 2 + offset * 0.5;
    const double scale = (stars == 3 && i == 1) ? 1.25 : 1.0;
    // Under the crown the stars sit lower, on the rim itself.
    const double at = tier == 3 ? r * 0.9 : r * 1.02;
    GlossyStar(cr, cx + at * std::cos(a), cy + at * std::sin(a), starR * scale, pal::kYellow,
               pal::kOrangeDark);
  }
  if (tier == 3) Crown(cr, cx, cy - r * 1.36, w * 0.08);
}

}  // namespace

void AddBadgePictures(Registry& r) {
  for (int level = 0; level < 12; ++level) {
    // Appended: g++ 12 warns falsely about `"0" + std::to_string(...)` at -O3 (-Wrestrict).
    const std::string index = std::string(level < 10 ? "0" : "").append(std::to_string(level));
    // The closure copies level, so each drawer keeps its own number after the loop. The name must
    // match a line of the picture list, or DrawArtMain stops before drawing.
    r["badges/level_" + index] = [level](cairo_t* cr, int w, int h) { DrawBadge(cr, w, h, level); };
  }
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddBadgePictures);
}
