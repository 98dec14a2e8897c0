// Drawing helpers shared by every UI picture: the game's palette, soft shadows, glossy
// highlights, rounded shapes and outlined text in the game's font. Every helper draws with
// plain cairo calls and integer box blurs, so the same sources give the same pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace art {

struct Rgb {
  double r, g, b;
};

constexpr Rgb Hex(uint32_t v) {
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);  // toward white
Rgb Darker(Rgb c, double t);   // toward black

// One cheerful palette for all UI art; each color has a darker partner for lips and rims.
namespace pal {
inline constexpr Rgb kInk = Hex(0x3B2C5E);  // outlines and tinted shadows, never pure black
inline constexpr Rgb kWhite = Hex(0xFFFFFF);
inline constexpr Rgb kCream = Hex(0xFFF8EE);
inline constexpr Rgb kLavender = Hex(0xEEE8FF);
inline constexpr Rgb kRed = Hex(0xFF4D6D);
inline constexpr Rgb kRedDark = Hex(0xD3264E);
inline constexpr Rgb kOrange = Hex(0xFF9F1C);
inline constexpr Rgb kOrangeDark = Hex(0xDB7400);
inline constexpr Rgb kYellow = Hex(0xFFD23F);
inline constexpr Rgb kYellowDark = Hex(0xE0A000);
inline constexpr Rgb kGreen = Hex(0x4CD97B);
inline constexpr Rgb kGreenDark = Hex(0x22A653);
inline constexpr Rgb kTeal = Hex(0x2EC4B6);
inline constexpr Rgb kBlue = Hex(0x4CB8F5);
inline constexpr Rgb kBlueDark = Hex(0x2A7FD4);
inline constexpr Rgb kPurple = Hex(0x9D5CF0);
inline constexpr Rgb kPurpleDark = Hex(0x6A34C2);
inline constexpr Rgb kPink = Hex(0xFF75B5);
inline constexpr Rgb kPinkDark = Hex(0xDB4088);
inline constexpr Rgb kGrey = Hex(0xC9C3DA);
inline constexpr Rgb kGreyDark = Hex(0x9890B0);
inline constexpr Rgb kWood = Hex(0xC98B4F);
inline constexpr Rgb kWoodDark = Hex(0x8F5A2B);
inline constexpr Rgb kSteel = Hex(0xB9C3D6);
inline constexpr Rgb kSteelDark = Hex(0x6F7C96);
}  // namespace pal

using Shape = std::function<void(cairo_t*)>;  // builds a path in the current user space

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// A blurred copy of `shape` under the current drawing: the soft shadow every element casts.
void DropShadow(cairo_t* cr, const Shape& shape, double blur, double dx, double dy, double alpha,
                Rgb color = pal::kInk);
// A soft dark edge inside `shape`, as if it were pressed into the surface (slots, tracks).
void InnerShadow(cairo_t* cr, const Shape& shape, double blur, double dx, double dy, double alpha,
                 Rgb color = pal::kInk);
// Fills `shape` with a vertical gradient from `top` to `bottom` between y0 and y1.
void FillVertical(cairo_t* cr, const Shape& shape, Rgb top, Rgb bottom, double y0, double y1);
// White sheen inside `clip`, fading from `alpha` at y0 to nothing at y1.
void Gloss(cairo_t* cr, const Shape& clip, const Shape& sheen, double y0, double y1, double alpha);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Circle(cairo_t* cr, double cx, double cy, double r);
// Plump heart centred on (cx, cy), `size` wide.
void Heart(cairo_t* cr, double cx, double cy, double size);
// Star with `points` tips; corners are rounded later by stroking with a round join.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotation = 0.0);

// A glossy heart with rim and shadow, as used by lives, the wheel and the amounts.
void GlossyHeart(cairo_t* cr, double cx, double cy, double size, Rgb body, Rgb rim);
// A rounded, glossy five-point star.
void GlossyStar(cairo_t* cr, double cx, double cy, double outer, Rgb body, Rgb rim);

// The game's font (a rounded face copied into the data folder). Call once before any text.
void LoadFont(const std::string& ttf_path);
void UnloadFont();
// Text centred on (cx, cy): an outline of `outline_width` in `outline`, then the fill.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outline_width);

// Horizontal advance of `text` in the game's font at `size`.
double TextAdvance(cairo_t* cr, const std::string& text, double size);

// Deterministic pseudo-random numbers for scattered decoration (no global state).
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  double Next();  // in [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

 private:
  uint32_t state_;
};

}  // namespace art
