// Small item pictures: lives, power-up tools, the challenge lock, stars, confetti and ticks.
#include <cmath>
#include <string>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

// Paints item pictures in layers, typically a drop shadow, a dark outline shape, a lighter face
// inside it and a gloss on top, with lambdas reusing one outline across the layers. The full and
// empty forms of the heart and star use the same centre and size values, so one can replace the
// other in place. Tilted items are turned inside a save and restore pair, and WoodHandle relies on
// its caller having set that transform. AddItemPictures puts the functions into the registry and
// wraps those that need an extra argument.
void DrawHeart(cairo_t* cr, int w, int h) {
  GlossyHeart(cr, w / 2.0, h / 2.0 + h * 0.02, w * 0.8, pal::kRed, pal::kRedDark);
}

void DrawHeartEmpty(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0 + h * 0.02, size = w * 0.8;
  auto shape = [=](cairo_t* c) { Heart(c, cx, cy, size); };
  // Scaled to 82% and moved up by 2% of the size, which makes the grey rim thicker at the bottom.
  auto inner = [=](cairo_t* c) { Heart(c, cx, cy - size * 0.02, size * 0.82); };
  DropShadow(cr, shape, size * 0.06, 0, size * 0.03, 0.2);
  SetColor(cr, pal::kGreyDark);
  shape(cr);
  cairo_fill(cr);
  SetColor(cr, pal::kLavender);
  inner(cr);
  cairo_fill(cr);
  InnerShadow(cr, inner, size * 0.1, 0, size * 0.05, 0.35);
}

// The two halves of a heart split along a zigzag crack, tipped apart.
void DrawHeartBroken(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0 + h * 0.04, size = w * 0.72;
  // Fractions of the heart's size from its centre, top to bottom. Both halves clip along these
  // same points, so their edges match.
  const double crack[][2] = {{0.0, -0.3}, {-0.07, -0.14}, {0.06, 0.0}, {-0.05, 0.14}, {0.0, 0.44}};
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    // Moves the origin to the heart's centre so the turn happens there, with a sideways shift of
    // 0.06 size. At the top of the crack each half moves out by about 0.06 + 0.3 * sin(0.16) =
    // 0.108 size, while at the bottom end the turn cancels the shift and the halves just touch.
    cairo_translate(cr, cx + side * size * 0.06, cy);
    cairo_rotate(cr, side * 0.16);
    cairo_translate(cr, -cx, -cy);
    // Clip to this side of the crack.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + side * size, cy - size);
    for (const auto& p : crack) cairo_line_to(cr, cx + p[0] * size, cy + p[1] * size);
    cairo_line_to(cr, cx + side * size, cy + size);
    cairo_close_path(cr);
    // Set under the tilt, so the cut turns with the heart. Each half needs its own save and
    // restore, because clips intersect and the second half would otherwise be almost wholly cut
    // away.
    cairo_clip(cr);
    GlossyHeart(cr, cx, cy, size, Mix(pal::kRed, pal::kGrey, 0.35),
                Mix(pal::kRedDark, pal::kGreyDark, 0.35));
    cairo_restore(cr);
  }
}

// Draws an upright handle with its top left corner at x, y. The lighter face is inset by 14% of
// the thickness at the sides and 10% at the ends, which leaves the dark wood as an outline. A
// caller tilts the handle by rotating the context first.
void WoodHandle(cairo_t* cr, double x, double y, double len, double thick) {
  auto shape = [=](cairo_t* c) { RoundedRect(c, x, y, thick, len, thick / 2); };
  SetColor(cr, pal::kWoodDark);
  shape(cr);
  cairo_fill(cr);
  auto face = [=](cairo_t* c) {
    RoundedRect(c, x + thick * 0.14, y + thick * 0.1, thick * 0.72, len - thick * 0.2,
                thick * 0.36);
  };
  SetColor(cr, pal::kWood);
  face(cr);
  cairo_fill(cr);
  Gloss(
      cr, face, [=](cairo_t* c) { cairo_rectangle(c, x, y, thick * 0.45, len); }, y, y + len, 0.45);
}

void DrawHammer(cairo_t* cr, int w, int h) {
  const double s = w;
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  // Turns 36 degrees counterclockwise about the picture's centre. A head corner is at most
  // sqrt(0.3 * 0.3 + 0.38 * 0.38) = 0.48 s from it, less than half the width, so the tilt can't
  // push the head out of a square picture.
  cairo_rotate(cr, -M_PI / 5);
  const double thick = s * 0.13, len = s * 0.62;
  auto all = [=](cairo_t* c) {
    RoundedRect(c, -thick / 2, -s * 0.22, thick, len, thick / 2);
    RoundedRect(c, -s * 0.3, -s * 0.38, s * 0.6, s * 0.24, s * 0.06);
  };
  DropShadow(cr, all, s * 0.06, s * 0.02, s * 0.04, 0.35);
  // The handle reaches 0.08 s up under the head, which is painted over it, so the joint has no
  // gap.
  WoodHandle(cr, -thick / 2, -s * 0.22, len, thick);
  // Steel head with a darker striking face on each end.
  auto head = [=](cairo_t* c) { RoundedRect(c, -s * 0.3, -s * 0.38, s * 0.6, s * 0.24, s * 0.06); };
  SetColor(cr, pal::kSteelDark);
  head(cr);
  cairo_fill(cr);
  auto face = [=](cairo_t* c) {
    RoundedRect(c, -s * 0.27, -s * 0.36, s * 0.54, s * 0.18, s * 0.045);
  };
  FillVertical(cr, face, Lighter(pal::kSteel, 0.4), pal::kSteel, -s * 0.36, -s * 0.18);
  SetColor(cr, pal::kSteelDark, 0.6);
  RoundedRect(cr, -s * 0.3, -s * 0.38, s * 0.07, s * 0.24, s * 0.03);
  RoundedRect(cr, s * 0.23, -s * 0.38, s * 0.07, s * 0.24, s * 0.03);
  cairo_fill(cr);
  Gloss(
      cr, face, [=](cairo_t* c) { cairo_rectangle(c, -s, -s, 2 * s, s * 0.74); }, -s * 0.36,
      -s * 0.26, 0.8);
  cairo_restore(cr);
}

void DrawPaintbrush(cairo_t* cr, int w, int h) {
  const double s = w;
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  cairo_rotate(cr, M_PI / 4);
  const double thick = s * 0.12;
  auto bristles = [=](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_move_to(c, -s * 0.1, -s * 0.14);
    cairo_curve_to(c, -s * 0.12, -s * 0.3, -s * 0.04, -s * 0.4, 0, -s * 0.45);
    cairo_curve_to(c, s * 0.04, -s * 0.4, s * 0.12, -s * 0.3, s * 0.1, -s * 0.14);
    cairo_close_path(c);
  };
  auto ferrule = [=](cairo_t* c) {
    RoundedRect(c, -s * 0.11, -s * 0.16, s * 0.22, s * 0.14, s * 0.03);
  };
  auto all = [=](cairo_t* c) {
    bristles(c);
    ferrule(c);
    // Neighboring parts overlap by 0.02 s, the handle starting at -0.04 s under a ferrule that
    // ends at -0.02 s, so no seam shows between them.
    RoundedRect(c, -thick / 2, -s * 0.04, thick, s * 0.46, thick / 2);
  };
  DropShadow(cr, all, s * 0.06, -s * 0.03, s * 0.03, 0.35);
  WoodHandle(cr, -thick / 2, -s * 0.04, s * 0.46, thick);
  FillVertical(cr, ferrule, Lighter(pal::kSteel, 0.4), pal::kSteelDark, -s * 0.16, -s * 0.02);
  FillVertical(cr, bristles, pal::kPink, pal::kPinkDark, -s * 0.45, -s * 0.14);
  Gloss(
      cr, bristles, [=](cairo_t* c) { cairo_rectangle(c, -s * 0.1, -s, s * 0.08, 2 * s); },
      -s * 0.42, -s * 0.15, 0.6);
  cairo_restore(cr);
  // A drop of paint falling from the tip.
  auto drop = [=](cairo_t* c) {
    // Placed after the restore in plain picture coordinates, so the drop hangs upright despite the
    // tilted brush.
    const double x = w * 0.22, y = h * 0.26, r = s * 0.06;
    cairo_new_sub_path(c);
    cairo_move_to(c, x, y - r * 2.2);
    cairo_curve_to(c, x + r * 0.4, y - r, x + r, y - r * 0.6, x + r, y);
    cairo_arc(c, x, y, r, 0, M_PI);
    cairo_curve_to(c, x - r, y - r * 0.6, x - r * 0.4, y - r, x, y - r * 2.2);
    cairo_close_path(c);
  };
  DropShadow(cr, drop, s * 0.03, 0, s * 0.02, 0.3);
  FillVertical(cr, drop, Lighter(pal::kPink, 0.3), pal::kPinkDark, h * 0.2, h * 0.33);
}

void DrawLock(cairo_t* cr, int w, int /*h: square*/) {
  const double s = w;
  const double bx = s * 0.2, by = s * 0.42, bw = s * 0.6, bh = s * 0.46;
  auto body = [=](cairo_t* c) { RoundedRect(c, bx, by, bw, bh, s * 0.1); };
  auto shackle = [=](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, s / 2, s * 0.36, s * 0.2, M_PI, 2 * M_PI);
    cairo_line_to(c, s * 0.7, by + s * 0.05);
    cairo_move_to(c, s * 0.3, by + s * 0.05);
    cairo_line_to(c, s * 0.3, s * 0.36);
  };
  DropShadow(
      cr,
      [=](cairo_t* c) {
        body(c);
        // Filling clears the path, so the wide stroke that follows applies to the shackle alone
        // and doesn't swell the body.
        cairo_fill(c);
        shackle(c);
        cairo_set_line_width(c, s * 0.1);
        cairo_stroke_preserve(c);
      },
      s * 0.06, 0, s * 0.04, 0.35);
  shackle(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, s * 0.1);
  SetColor(cr, pal::kSteelDark);
  // Keeps the path for a second, narrower stroke, which leaves 0.025 s of dark steel on either
  // side. The legs end 0.05 s below the body's top edge and are hidden when the body is painted
  // over them.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, s * 0.05);
  SetColor(cr, Lighter(pal::kSteel, 0.3));
  cairo_stroke(cr);
  SetColor(cr, pal::kYellowDark);
  body(cr);
  cairo_fill(cr);
  auto face = [=](cairo_t* c) {
    RoundedRect(c, bx + s * 0.03, by + s * 0.03, bw - s * 0.06, bh - s * 0.08, s * 0.08);
  };
  FillVertical(cr, face, Lighter(pal::kYellow, 0.3), pal::kYellow, by, by + bh);
  Gloss(
      cr, face, [=](cairo_t* c) { cairo_rectangle(c, 0, by, s, bh * 0.4); }, by, by + bh * 0.4,
      0.6);
  // Keyhole.
  SetColor(cr, pal::kInk, 0.85);
  Circle(cr, s / 2, by + bh * 0.4, s * 0.06);
  cairo_fill(cr);
  RoundedRect(cr, s / 2 - s * 0.03, by + bh * 0.4, s * 0.06, bh * 0.32, s * 0.03);
  cairo_fill(cr);
}

void DrawStar(cairo_t* cr, int w, int h) {
  GlossyStar(cr, w / 2.0, h / 2.0 + h * 0.03, w * 0.4, pal::kYellow, pal::kOrangeDark);
}

void DrawStarEmpty(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0 + h * 0.03, outer = w * 0.4;
  auto rounded = [=](cairo_t* c, double scale) {
    Star(c, cx, cy, outer * scale, outer * 0.5 * scale, 5);
  };
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  rounded(cr, 1.0);
  SetColor(cr, pal::kGreyDark);
  cairo_set_line_width(cr, outer * 0.28);
  // The round stroke adds half its width, 0.14 outer, around the star. The face below is the same
  // star at 0.86, with a stroke that adds 0.06 outer.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  auto face = [=](cairo_t* c) { rounded(c, 0.86); };
  face(cr);
  SetColor(cr, pal::kLavender);
  cairo_set_line_width(cr, outer * 0.12);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  InnerShadow(cr, face, outer * 0.14, 0, outer * 0.06, 0.3);
}

// Confetti: small glossy pieces in every palette color, each a different shape.
struct ConfettiPiece {
  Rgb color;
  int shape;  // 0 strip, 1 disc, 2 triangle, 3 star, 4 curl, 5 square
};

void DrawConfetti(cairo_t* cr, int w, int h, ConfettiPiece piece) {
  const double s = w, cx = w / 2.0, cy = h / 2.0;
  auto shape = [=](cairo_t* c) {
    switch (piece.shape) {
      case 0:
        cairo_save(c);
        cairo_translate(c, cx, cy);
        // The turn affects just the points added here. They keep their place in the path after the
        // restore, while the gradient and gloss stay upright.
        cairo_rotate(c, 0.5);
        RoundedRect(c, -s * 0.14, -s * 0.34, s * 0.28, s * 0.68, s * 0.06);
        cairo_restore(c);
        break;
      case 1:
        Circle(c, cx, cy, s * 0.3);
        break;
      case 2:
        cairo_new_sub_path(c);
        cairo_move_to(c, cx, cy - s * 0.34);
        cairo_line_to(c, cx + s * 0.33, cy + s * 0.26);
        cairo_line_to(c, cx - s * 0.33, cy + s * 0.26);
        cairo_close_path(c);
        break;
      case 3:
        Star(c, cx, cy + s * 0.03, s * 0.38, s * 0.18, 5);
        break;
      case 4:
        cairo_new_sub_path(c);
        cairo_move_to(c, cx - s * 0.36, cy + s * 0.05);
        cairo_curve_to(c, cx - s * 0.2, cy - s * 0.35, cx, cy + s * 0.35, cx + s * 0.15,
                       cy - s * 0.05);
        cairo_curve_to(c, cx + s * 0.22, cy - s * 0.2, cx + s * 0.3, cy - s * 0.15, cx + s * 0.36,
                       cy - s * 0.1);
        cairo_line_to(c, cx + s * 0.36, cy + s * 0.06);
        cairo_curve_to(c, cx + s * 0.28, cy, cx + s * 0.22, cy - s * 0.02, cx + s * 0.16,
                       cy + s * 0.12);
        cairo_curve_to(c, cx, cy + s * 0.45, cx - s * 0.22, cy - s * 0.15, cx - s * 0.36,
                       cy + s * 0.2);
        cairo_close_path(c);
        break;
      default:
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_rotate(c, 0.35);
        RoundedRect(c, -s * 0.27, -s * 0.27, s * 0.54, s * 0.54, s * 0.08);
        cairo_restore(c);
        break;
    }
  };
  DropShadow(cr, shape, s * 0.06, 0, s * 0.04, 0.25);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  FillVertical(cr, shape, Lighter(piece.color, 0.3), piece.color, cy - s * 0.35, cy + s * 0.35);
  Gloss(
      cr, shape, [=](cairo_t* c) { cairo_rectangle(c, 0, 0, s, cy); }, cy - s * 0.35, cy, 0.5);
}

void DrawTick(cairo_t* cr, int w, int h, bool on) {
  const double s = w, cx = w / 2.0, cy = h / 2.0;
  const Rgb body = on ? pal::kGreen : pal::kRed;
  const Rgb rim = on ? pal::kGreenDark : pal::kRedDark;
  auto disc = [=](cairo_t* c) { Circle(c, cx, cy, s * 0.42); };
  DropShadow(cr, disc, s * 0.06, 0, s * 0.04, 0.35);
  SetColor(cr, rim);
  disc(cr);
  cairo_fill(cr);
  // Smaller and raised by 0.02 s, so the rim shows 0.03 s at the top and 0.07 s at the bottom,
  // like a lip.
  auto face = [=](cairo_t* c) { Circle(c, cx, cy - s * 0.02, s * 0.37); };
  FillVertical(cr, face, Lighter(body, 0.25), body, cy - s * 0.4, cy + s * 0.35);
  Gloss(
      cr, face, [=](cairo_t* c) { cairo_rectangle(c, 0, 0, s, cy); }, cy - s * 0.4, cy, 0.5);
  cairo_new_path(cr);
  if (on) {
    cairo_move_to(cr, cx - s * 0.17, cy + s * 0.0);
    cairo_line_to(cr, cx - s * 0.04, cy + s * 0.13);
    cairo_line_to(cr, cx + s * 0.19, cy - s * 0.13);
  } else {
    cairo_move_to(cr, cx - s * 0.13, cy - s * 0.13);
    cairo_line_to(cr, cx + s * 0.13, cy + s * 0.13);
    cairo_move_to(cr, cx + s * 0.13, cy - s * 0.13);
    cairo_line_to(cr, cx - s * 0.13, cy + s * 0.13);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, s * 0.1);
  SetColor(cr, pal::kWhite);
  cairo_stroke(cr);
}

// The tutorial's hint arrow, pointing down at the color to press.
void DrawArrow(cairo_t* cr, int w, int h) {
  const double s = w, cx = w / 2.0;
  auto shape = [=](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_move_to(c, cx - s * 0.13, h * 0.1);
    cairo_line_to(c, cx + s * 0.13, h * 0.1);
    cairo_line_to(c, cx + s * 0.13, h * 0.5);
    cairo_line_to(c, cx + s * 0.34, h * 0.5);
    cairo_line_to(c, cx, h * 0.9);
    cairo_line_to(c, cx - s * 0.34, h * 0.5);
    cairo_line_to(c, cx - s * 0.13, h * 0.5);
    cairo_close_path(c);
  };
  auto rounded = [=](cairo_t* c) {
    shape(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c, s * 0.1);
    // Adds 0.05 s of white around the arrow. The stroke paints with the current source, so the
    // color is set before the call on cr.
    cairo_stroke_preserve(c);
  };
  DropShadow(cr, rounded, s * 0.06, 0, s * 0.04, 0.35);
  SetColor(cr, pal::kWhite);
  rounded(cr);
  cairo_fill(cr);
  FillVertical(cr, shape, Lighter(pal::kOrange, 0.25), pal::kOrangeDark, h * 0.1, h * 0.9);
  Gloss(
      cr, shape, [=](cairo_t* c) { cairo_rectangle(c, 0, 0, cx, h); }, h * 0.1, h * 0.8, 0.45);
}

}  // namespace

void AddItemPictures(Registry& r) {
  r["icons/heart"] = DrawHeart;
  r["icons/heart_empty"] = DrawHeartEmpty;
  r["icons/heart_broken"] = DrawHeartBroken;
  r["icons/hammer"] = DrawHammer;
  r["icons/paintbrush"] = DrawPaintbrush;
  r["icons/lock"] = DrawLock;
  r["icons/star"] = DrawStar;
  r["icons/star_empty"] = DrawStarEmpty;
  r["icons/tick_on"] = [](cairo_t* cr, int w, int h) { DrawTick(cr, w, h, true); };
  r["icons/tick_off"] = [](cairo_t* cr, int w, int h) { DrawTick(cr, w, h, false); };
  r["icons/arrow"] = DrawArrow;
  const ConfettiPiece pieces[] = {{pal::kPink, 0},  {pal::kYellow, 1}, {pal::kBlue, 2},
                                  {pal::kGreen, 3}, {pal::kPurple, 4}, {pal::kOrange, 5},
                                  {pal::kTeal, 0},  {pal::kRed, 3}};
  // The bound must match the number of pieces. Names count from 1, and each drawer copies its
  // piece because the table ends with this function.
  for (int i = 0; i < 8; ++i) {
    const ConfettiPiece piece = pieces[i];
    r["confetti/confetti_" + std::to_string(i + 1)] = [piece](cairo_t* cr, int w, int h) {
      DrawConfetti(cr, w, h, piece);
    };
  }
}

}  // namespace art

int main(int argc, char** argv) {
  // Returns 0 once the group's pictures are written; a mismatch with the list or a failed write
  // exits with 1 inside the call.
  return art::DrawArtMain(argc, argv, art::AddItemPictures);
}
