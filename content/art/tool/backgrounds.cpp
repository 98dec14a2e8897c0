// Full-screen pictures: the background gradient, the two scrolling waves, the loader screen and
// the title logo. The waves are sums of sines with a whole number of periods across the width, so
// the right edge continues into the left one when the texture repeats.
#include <cmath>
#include <string>

#include "paint.h"
#include "pictures.h"

namespace art {
namespace {

inline constexpr Rgb kSkyTop = Hex(0x7CD3FF);
inline constexpr Rgb kSkyMid = Hex(0x9AA8FF);
inline constexpr Rgb kSkyBottom = Hex(0xC69BFF);

void DrawGradient(cairo_t* cr, int w, int h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, kSkyTop.r, kSkyTop.g, kSkyTop.b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, kSkyMid.r, kSkyMid.g, kSkyMid.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kSkyBottom.r, kSkyBottom.g, kSkyBottom.b);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

struct Wave {
  double base;        // crest line as a fraction of the height
  double amp1, amp2;  // amplitudes of the two harmonics, in pixels
  int periods1, periods2;
  double phase;
  Rgb color;
  double alpha_top, alpha_bottom;
};

double WaveY(const Wave& wave, int w, int h, double x) {
  const double t = 2 * M_PI * x / w;
  return wave.base * h + wave.amp1 * std::sin(wave.periods1 * t + wave.phase) +
         wave.amp2 * std::sin(wave.periods2 * t + 2 * wave.phase);
}

// The crest path runs past both edges so no line cap or edge antialiasing lands inside.
void WavePath(cairo_t* cr, const Wave& wave, int w, int h, bool closed) {
  cairo_new_path(cr);
  for (int x = -24; x <= w + 24; x += 2) cairo_line_to(cr, x, WaveY(wave, w, h, x));
  if (closed) {
    cairo_line_to(cr, w + 24, h + 24);
    cairo_line_to(cr, -24, h + 24);
    cairo_close_path(cr);
  }
}

void DrawWave(cairo_t* cr, int w, int h, const Wave& wave) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, wave.base * h - wave.amp1 - wave.amp2, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, wave.color.r, wave.color.g, wave.color.b, wave.alpha_top);
  cairo_pattern_add_color_stop_rgba(g, 1, wave.color.r, wave.color.g, wave.color.b,
                                    wave.alpha_bottom);
  WavePath(cr, wave, w, h, true);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // A bright crest line.
  WavePath(cr, wave, w, h, false);
  SetColor(cr, pal::kWhite, 0.7);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

constexpr Wave kWaveFront{0.35, 34, 12, 2, 5, 0.4, pal::kWhite, 0.55, 0.85};
constexpr Wave kWaveBack{0.3, 40, 14, 3, 4, 1.7, Hex(0xE3D6FF), 0.45, 0.7};

// The title: each letter a palette color, outlined in white with a soft shadow.
void DrawTitle(cairo_t* cr, double cx, double cy, double size) {
  const std::string title = "Tintwise";
  const Rgb colors[] = {pal::kRed,  pal::kOrange, pal::kYellow, pal::kGreen,
                        pal::kTeal, pal::kBlue,   pal::kPurple, pal::kPink};
  const double spacing = size * 0.05;  // room for the outlines
  double total = 0;
  for (char ch : title) total += TextAdvance(cr, std::string(1, ch), size) + spacing;
  double x = cx - total / 2;
  for (size_t i = 0; i < title.size(); ++i) {
    const double advance = TextAdvance(cr, std::string(1, title[i]), size) + spacing;
    const double letterCx = x + advance / 2;
    const double bob = (i % 2 == 0 ? -1 : 1) * size * 0.04;
    OutlinedText(cr, std::string(1, title[i]), letterCx, cy + bob, size, colors[i], pal::kWhite,
                 size * 0.16);
    x += advance;
  }
}

void DrawLogo(cairo_t* cr, int w, int h) {
  DrawTitle(cr, w / 2.0, h / 2.0, h * 0.6);
}

// Paint blobs scattered over the loader, placed by a fixed seed.
void DrawBlobs(cairo_t* cr, int w, int h) {
  const Rgb colors[] = {pal::kYellow, pal::kPink,   pal::kBlue,
                        pal::kGreen,  pal::kOrange, pal::kTeal};
  Lcg rng(20240611u);
  for (int i = 0; i < 26; ++i) {
    const double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(30, 120);
    const Rgb c = colors[i % 6];
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0.25);
    Circle(cr, x, y, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  for (int i = 0; i < 40; ++i) {
    const double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(6, 16);
    SetColor(cr, pal::kWhite, 0.7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Star(cr, x, y, r, r * 0.35, 4);
    cairo_fill(cr);
  }
}

void DrawLoader(cairo_t* cr, int w, int h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * 0.3, h);
  const Rgb a = Hex(0xFF7EB3), b = Hex(0xA66CFF), c = Hex(0x5B6CF0);
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 0.5, b.r, b.g, b.b);
  cairo_pattern_add_color_stop_rgb(g, 1, c.r, c.g, c.b);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  DrawBlobs(cr, w, h);
  // A soft white glow behind the title.
  cairo_pattern_t* glow =
      cairo_pattern_create_radial(w / 2.0, h * 0.45, 0, w / 2.0, h * 0.45, w * 0.6);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.45);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  DrawTitle(cr, w / 2.0, h * 0.45, w * 0.2);
  // Three paint dots under the title, in the brand colors.
  const Rgb dots[] = {pal::kYellow, pal::kGreen, pal::kBlue};
  for (int i = 0; i < 3; ++i) {
    const double x = w / 2.0 + (i - 1) * w * 0.09, y = h * 0.56, r = w * 0.03;
    DropShadow(
        cr, [=](cairo_t* c_) { Circle(c_, x, y, r); }, 12, 0, 6, 0.3);
    SetColor(cr, pal::kWhite);
    Circle(cr, x, y, r);
    cairo_fill(cr);
    FillVertical(
        cr, [=](cairo_t* c_) { Circle(c_, x, y, r * 0.75); }, Lighter(dots[i], 0.3), dots[i], y - r,
        y + r);
  }
}

}  // namespace

void AddBackgroundPictures(Registry& r) {
  r["backgrounds/gradient"] = DrawGradient;
  r["backgrounds/wave_front"] = [](cairo_t* cr, int w, int h) { DrawWave(cr, w, h, kWaveFront); };
  r["backgrounds/wave_back"] = [](cairo_t* cr, int w, int h) { DrawWave(cr, w, h, kWaveBack); };
  r["screens/loader"] = DrawLoader;
  r["screens/logo"] = DrawLogo;
}

}  // namespace art

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, art::AddBackgroundPictures);
}
