// Buttons (raised and pressed looks of the same size, so a sprite swap keeps the layout),
// panels, the guessed-color case and the slider parts.
#include <string>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

// Builds interface parts in layers: an outline is wrapped in a lambda and handed in turn to the
// shadow, fill and gloss helpers, so the layers follow the same edge. Buttons, case and slider
// parts scale with the picture, while the panels use fixed pixel margins. AddInterfacePictures
// copies a color and the pressed flag into each button's drawer and registers the panel parts as
// plain functions.
struct ButtonColor {
  const char* name;
  Rgb body, lip;
};

constexpr ButtonColor kButtonColors[] = {
    {"green", pal::kGreen, pal::kGreenDark},    {"blue", pal::kBlue, pal::kBlueDark},
    {"orange", pal::kOrange, pal::kOrangeDark}, {"pink", pal::kPink, pal::kPinkDark},
    {"purple", pal::kPurple, pal::kPurpleDark}, {"red", pal::kRed, pal::kRedDark},
    {"grey", pal::kGrey, pal::kGreyDark},
};

// A raised button stands on a darker lip; pressed, it sinks onto the lip and darkens a little.
void DrawButton(cairo_t* cr, int w, int h, ButtonColor color, bool pressed, bool round) {
  // For h = 100 the margin is 8, the lip 10 and the face 74 high: the base spans 18 to 92 and the
  // raised body 8 to 82.
  const double m = h * 0.08, lip = h * 0.1;
  const double bw = w - 2 * m, bh = h - 2 * m - lip;
  // Half the height makes fully round ends. The outline is a true circle when w is 0.9 h, since bw
  // then equals bh.
  const double radius = round ? bh / 2 : bh * 0.36;
  // Three quarters of the lip: at h = 100 the pressed body drops 7.5 and still leaves 2.5 of the
  // base showing below.
  const double sink = pressed ? lip * 0.75 : 0.0;
  auto base = [=](cairo_t* c) { RoundedRect(c, m, m + lip, bw, bh, radius); };
  auto body = [=](cairo_t* c) { RoundedRect(c, m, m + sink, bw, bh, radius); };
  DropShadow(cr, base, h * 0.06, 0, h * (pressed ? 0.02 : 0.04), pressed ? 0.25 : 0.35);
  SetColor(cr, Darker(color.lip, 0.1));
  base(cr);
  cairo_fill(cr);
  const Rgb top = pressed ? color.body : Lighter(color.body, 0.25);
  const Rgb bottom = pressed ? Darker(color.body, 0.08) : color.body;
  FillVertical(cr, body, top, bottom, m + sink, m + sink + bh);
  // A crisp inner rim and a soft sheen over the upper half.
  cairo_save(cr);
  // The clip keeps the rim inside the body, and the restore after the stroke lifts it so that
  // later drawing isn't cut.
  body(cr);
  cairo_clip(cr);
  SetColor(cr, pal::kWhite, 0.35);
  cairo_set_line_width(cr, h * 0.03);
  RoundedRect(cr, m + h * 0.015, m + sink + h * 0.015, bw - h * 0.03, bh - h * 0.03, radius);
  cairo_stroke(cr);
  cairo_restore(cr);
  const double inset = bh * 0.12;
  Gloss(
      cr, body,
      [=](cairo_t* c) {
        RoundedRect(c, m + inset * 1.5, m + sink + inset * 0.6, bw - inset * 3, bh * 0.42,
                    bh * 0.2);
      },
      m + sink, m + sink + bh * 0.5, pressed ? 0.3 : 0.55);
}

void DrawPanel(cairo_t* cr, int w, int h) {
  // Both panel sizes share these pixel values, so corners and borders look alike at either size.
  // The body sits above the centre, with 25.2 free on top and 46.8 below, which gives the downward
  // shadow room.
  const double m = 36, r = 64;
  auto body = [=](cairo_t* c) { RoundedRect(c, m, m * 0.7, w - 2 * m, h - 2 * m, r); };
  DropShadow(cr, body, 40, 0, 16, 0.4);
  FillVertical(cr, body, pal::kWhite, pal::kCream, m, h - m);
  // A lavender band inside the edge frames the content.
  SetColor(cr, pal::kLavender);
  cairo_set_line_width(cr, 10);
  // A 10 wide stroke on a path 16 inside covers 11 to 21 from the edge. The radius shrinks by the
  // same 16 to keep the corners concentric.
  RoundedRect(cr, m + 16, m * 0.7 + 16, w - 2 * m - 32, h - 2 * m - 32, r - 16);
  cairo_stroke(cr);
  InnerShadow(cr, body, 14, 0, -6, 0.12);
}

// A ribbon banner with folded tails, for panel titles.
void DrawRibbon(cairo_t* cr, int w, int h) {
  const double tail = w * 0.14, bandTop = h * 0.18, bandH = h * 0.56;
  auto band = [=](cairo_t* c) { RoundedRect(c, tail * 0.7, bandTop, w - tail * 1.4, bandH, 26); };
  auto tails = [=](cairo_t* c) {
    for (int side = 0; side < 2; ++side) {
      const double x0 = side == 0 ? 8 : w - 8, dir = side == 0 ? 1 : -1;
      cairo_new_sub_path(c);
      cairo_move_to(c, x0, bandTop + h * 0.12);
      cairo_line_to(c, x0 + dir * tail * 1.4, bandTop + h * 0.12);
      cairo_line_to(c, x0 + dir * tail * 1.4, bandTop + bandH + h * 0.14);
      cairo_line_to(c, x0, bandTop + bandH + h * 0.14);
      // The notch lies halfway down the tail, which runs from 0.30 h to 0.88 h, so at 0.59 h.
      cairo_line_to(c, x0 + dir * tail * 0.45, bandTop + h * 0.12 + (bandH + h * 0.02) / 2);
      cairo_close_path(c);
    }
  };
  DropShadow(
      cr,
      [=](cairo_t* c) {
        band(c);
        tails(c);
      },
      16, 0, 8, 0.35);
  SetColor(cr, pal::kPinkDark);
  tails(cr);
  cairo_fill(cr);
  // The folds where the band turns under.
  SetColor(cr, Darker(pal::kPinkDark, 0.3));
  for (int side = 0; side < 2; ++side) {
    const double x = side == 0 ? tail * 0.7 : w - tail * 0.7, dir = side == 0 ? 1 : -1;
    // Starts 4 pixels above the band's lower edge; the band painted afterwards covers that
    // overlap, so no gap shows at the seam.
    cairo_move_to(cr, x, bandTop + bandH - 4);
    cairo_line_to(cr, x + dir * tail * 0.7, bandTop + bandH - 4);
    cairo_line_to(cr, x + dir * tail * 0.7, bandTop + bandH + h * 0.14);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  FillVertical(cr, band, Lighter(pal::kPink, 0.2), pal::kPink, bandTop, bandTop + bandH);
  Gloss(
      cr, band, [=](cairo_t* c) { cairo_rectangle(c, 0, bandTop, w, bandH * 0.5); }, bandTop,
      bandTop + bandH * 0.5, 0.5);
}

// The case under the picture that receives a guessed color: a soft hollow.
void DrawCase(cairo_t* cr, int w, int h) {
  const double m = w * 0.08;
  auto slot = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m, w * 0.24); };
  // A white shadow offset downward lights the lower edge, which makes the slot look cut into the
  // surface.
  DropShadow(cr, slot, w * 0.05, 0, w * 0.02, 0.2, pal::kWhite);
  SetColor(cr, pal::kLavender);
  slot(cr);
  cairo_fill(cr);
  InnerShadow(cr, slot, w * 0.08, 0, w * 0.04, 0.35);
  SetColor(cr, pal::kWhite, 0.9);
  cairo_set_line_width(cr, w * 0.025);
  RoundedRect(cr, m, m, w - 2 * m, h - 2 * m, w * 0.24);
  cairo_stroke(cr);
}

void DrawSliderTrack(cairo_t* cr, int w, int h) {
  const double m = h * 0.12;
  auto track = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2); };
  SetColor(cr, pal::kWhite);
  RoundedRect(cr, 0, 0, w, h, h / 2.0);
  cairo_fill(cr);
  SetColor(cr, Mix(pal::kLavender, pal::kPurple, 0.25));
  track(cr);
  cairo_fill(cr);
  InnerShadow(cr, track, h * 0.25, 0, h * 0.12, 0.4);
}

void DrawSliderFill(cairo_t* cr, int w, int h) {
  // The same inset as in DrawSliderTrack, so a fill of the track's size lies exactly over its
  // channel.
  const double m = h * 0.12;
  auto fill = [=](cairo_t* c) { RoundedRect(c, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2); };
  FillVertical(cr, fill, Lighter(pal::kGreen, 0.3), pal::kGreenDark, m, h - m);
  Gloss(
      cr, fill,
      [=](cairo_t* c) {
        RoundedRect(c, m + h * 0.3, m + h * 0.08, w - 2 * m - h * 0.6, h * 0.22, h * 0.11);
      },
      m, h * 0.45, 0.7);
}

}  // namespace

void AddInterfacePictures(Registry& r) {
  for (const ButtonColor& color : kButtonColors) {
    const std::string name = color.name;
    for (int pressed = 0; pressed < 2; ++pressed) {
      const std::string suffix = pressed ? "_pressed" : "";
      r["buttons/button_" + name + suffix] = [color, pressed](cairo_t* cr, int w, int h) {
        DrawButton(cr, w, h, color, pressed != 0, false);
      };
      r["buttons/round_" + name + suffix] = [color, pressed](cairo_t* cr, int w, int h) {
        DrawButton(cr, w, h, color, pressed != 0, true);
      };
    }
  }
  // One drawer serves both names; the sizes in the picture list make the difference.
  r["panels/panel_large"] = DrawPanel;
  r["panels/panel_small"] = DrawPanel;
  r["panels/ribbon"] = DrawRibbon;
  r["panels/case"] = DrawCase;
  r["panels/slider_track"] = DrawSliderTrack;
  r["panels/slider_fill"] = DrawSliderFill;
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddInterfacePictures);
}
