// White glyphs for the round buttons (back, home, help, shop, settings, close, video, sound,
// play), each with a soft tinted shadow so it reads on any button color. Drawn in a 100-unit box
// scaled to the picture.
#include <cmath>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

// Turns small path functions into white pictures with a shadow. A glyph function strokes what it
// needs with the current source and leaves in the path only what should still be filled, which may
// be nothing. DrawGlyph scales the context, hands the function to DropShadow, then sets the color
// and runs it for the white pass, so a glyph must not set a color of its own. AddGlyphPictures
// binds each function to its name in the registry.
constexpr double kStroke = 13;  // line width of stroked glyphs, in box units

// Strokes but keeps the path. A glyph made only of lines must clear it afterwards, or the final
// fill would close open lines such as the arrowhead in Back and flood them.
void Stroked(cairo_t* c) {
  cairo_set_line_width(c, kStroke);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(c);
}

void Back(cairo_t* c) {
  cairo_move_to(c, 46, 24);
  cairo_line_to(c, 22, 50);
  cairo_line_to(c, 46, 76);
  cairo_move_to(c, 24, 50);
  cairo_line_to(c, 78, 50);
  Stroked(c);
  cairo_new_path(c);
}

void Home(cairo_t* c) {
  cairo_move_to(c, 50, 18);
  cairo_line_to(c, 84, 48);
  cairo_line_to(c, 74, 48);
  cairo_line_to(c, 74, 82);
  cairo_line_to(c, 58, 82);
  cairo_line_to(c, 58, 62);
  cairo_line_to(c, 42, 62);
  cairo_line_to(c, 42, 82);
  cairo_line_to(c, 26, 82);
  cairo_line_to(c, 26, 48);
  cairo_line_to(c, 16, 48);
  cairo_close_path(c);
  // The stroke swells the house by 3 units and rounds its corners, which narrows the door from 16
  // units to 10.
  cairo_set_line_width(c, 6);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(c);
}

void Help(cairo_t* c) {
  cairo_new_sub_path(c);
  cairo_arc(c, 50, 36, 17, M_PI * 1.05, M_PI * 2.3);
  cairo_line_to(c, 50, 60);
  Stroked(c);
  cairo_new_path(c);
  Circle(c, 50, 80, 8);
}

void Shop(cairo_t* c) {
  RoundedRect(c, 20, 38, 60, 46, 10);
  cairo_new_sub_path(c);
  cairo_arc(c, 50, 38, 14, M_PI, 2 * M_PI);
  cairo_set_line_width(c, 9);
  cairo_stroke_preserve(c);
  cairo_new_path(c);
  // The bag is built again because the stroked path also held the handle arc, and filling that
  // would close the handle's opening.
  RoundedRect(c, 20, 38, 60, 46, 10);
}

void Settings(cairo_t* c) {
  // A gear: a toothed ring with a hole (even-odd fill).
  cairo_new_sub_path(c);
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * M_PI * i / 48;
    // Three points in a row share a radius, so 48 points make 8 teeth at 40 and 8 gaps at 30.
    const double r = (i / 3) % 2 == 0 ? 40 : 30;
    cairo_line_to(c, 50 + r * std::cos(a), 50 + r * std::sin(a));
  }
  cairo_close_path(c);
  Circle(c, 50, 50, 13);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
}

void Close(cairo_t* c) {
  cairo_move_to(c, 28, 28);
  cairo_line_to(c, 72, 72);
  cairo_move_to(c, 72, 28);
  cairo_line_to(c, 28, 72);
  Stroked(c);
  cairo_new_path(c);
}

void Video(cairo_t* c) {
  RoundedRect(c, 12, 28, 56, 44, 10);
  cairo_new_sub_path(c);
  cairo_move_to(c, 72, 44);
  cairo_line_to(c, 90, 32);
  cairo_line_to(c, 90, 68);
  cairo_line_to(c, 72, 56);
  cairo_close_path(c);
}

void Speaker(cairo_t* c) {
  cairo_new_sub_path(c);
  cairo_move_to(c, 14, 38);
  cairo_line_to(c, 30, 38);
  cairo_line_to(c, 50, 20);
  cairo_line_to(c, 50, 80);
  cairo_line_to(c, 30, 62);
  cairo_line_to(c, 14, 62);
  cairo_close_path(c);
  cairo_set_line_width(c, 6);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(c);
}

void SoundOn(cairo_t* c) {
  Speaker(c);
  // Empties the path, so the wider stroke below draws just the waves and leaves the speaker's
  // outline alone.
  cairo_fill(c);
  cairo_new_sub_path(c);
  cairo_arc(c, 52, 50, 18, -M_PI / 4, M_PI / 4);
  // Without a new sub-path a line would join this arc to the end of the first.
  cairo_new_sub_path(c);
  cairo_arc(c, 52, 50, 34, -M_PI / 4, M_PI / 4);
  cairo_set_line_width(c, 9);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(c);
}

void SoundOff(cairo_t* c) {
  Speaker(c);
  cairo_fill(c);
  cairo_move_to(c, 64, 36);
  cairo_line_to(c, 88, 64);
  cairo_move_to(c, 88, 36);
  cairo_line_to(c, 64, 64);
  cairo_set_line_width(c, 9);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(c);
}

void Play(cairo_t* c) {
  cairo_new_sub_path(c);
  cairo_move_to(c, 34, 20);
  cairo_line_to(c, 80, 50);
  cairo_line_to(c, 34, 80);
  cairo_close_path(c);
  cairo_set_line_width(c, 10);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(c);
}

// Draws `glyph` twice: blurred in ink as the shadow, then in white.
void DrawGlyph(cairo_t* cr, int w, int h, void (*glyph)(cairo_t*)) {
  cairo_scale(cr, w / 100.0, h / 100.0);
  auto shape = [glyph](cairo_t* c) {
    // Save and restore keep the glyph's line settings and the gear's even-odd rule from outliving
    // this pass.
    cairo_save(c);
    glyph(c);
    cairo_fill(c);
    cairo_restore(c);
  };
  auto mask_shape = [glyph](cairo_t* c) { glyph(c); };
  DropShadow(cr, mask_shape, w * 0.05, 0, w * 0.035, 0.45);
  SetColor(cr, pal::kWhite);
  shape(cr);
}

}  // namespace

void AddGlyphPictures(Registry& r) {
  const struct {
    const char* name;
    void (*glyph)(cairo_t*);
  } glyphs[] = {{"back", Back},          {"home", Home},   {"help", Help},   {"shop", Shop},
                {"settings", Settings},  {"close", Close}, {"video", Video}, {"sound_on", SoundOn},
                {"sound_off", SoundOff}, {"play", Play}};
  for (const auto& g : glyphs) {
    // Copied out because g refers to a table that is gone once this function returns.
    auto glyph = g.glyph;
    r[std::string("glyphs/") + g.name] = [glyph](cairo_t* cr, int w, int h) {
      DrawGlyph(cr, w, h, glyph);
    };
  }
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddGlyphPictures);
}
