/*
 * Holds the fixed ink table and converts between SVG color text, RGB bytes and CIELAB. Matching a
 * color runs through one chain: NearestIndex measures LabDistance to each ink, which takes both
 * colors through ToLab. Indices are 1-based on the outside and shifted by one only in IndexColor.
 * The table is constant, so the functions share no changing state.
 */
#include "palette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace tintwise::content {
namespace {

// The narrowing casts keep the low byte of each shift: 0xea5a47 gives 0xea, 0x5a, 0x47, or 234,
// 90, 71.
constexpr Rgb Hex(uint32_t v) {
  return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// 1-24: OpenMoji's palette in its own order; 25-29: its five skin tones; 30-35: decoys picked to
// stand at least 34 CIELAB units from every other ink, so they never pass for a drawing's color.
const std::array<PaletteEntry, PALETTE_SIZE> PALETTE = {{
    {Hex(0x000000), "black"},
    {Hex(0xffffff), "white"},
    {Hex(0x92d3f5), "light blue"},
    {Hex(0x61b2e4), "blue"},
    {Hex(0xea5a47), "red"},
    {Hex(0xd22f27), "dark red"},
    {Hex(0xb1cc33), "light green"},
    {Hex(0x5c9e31), "green"},
    {Hex(0xfcea2b), "yellow"},
    {Hex(0xf1b31c), "dark yellow"},
    {Hex(0xd0cfce), "light grey"},
    {Hex(0x9b9b9a), "grey"},
    {Hex(0x3f3f3f), "dark grey"},
    {Hex(0xf4aa41), "light orange"},
    {Hex(0xe27022), "orange"},
    {Hex(0xffa7c0), "light pink"},
    {Hex(0xe67a94), "pink"},
    {Hex(0xb399c8), "light purple"},
    {Hex(0x8967aa), "purple"},
    {Hex(0xa57939), "light brown"},
    {Hex(0x6a462f), "brown"},
    {Hex(0x1e50a0), "dark blue"},
    {Hex(0x781e32), "maroon"},
    {Hex(0x186648), "dark green"},
    {Hex(0xfadcbc), "skin 1"},
    {Hex(0xdebb90), "skin 2"},
    {Hex(0xc19a65), "skin 3"},
    {Hex(0xa57939), "skin 4"},
    {Hex(0x6a462f), "skin 5"},
    {Hex(0x2e2ee6), "decoy indigo"},
    {Hex(0xe62ed3), "decoy magenta"},
    {Hex(0x2ee6c1), "decoy turquoise"},
    {Hex(0x2ee62e), "decoy lime"},
    {Hex(0x681f99), "decoy violet"},
    {Hex(0xbf2682), "decoy raspberry"},
}};

// Undoes the sRGB transfer curve, since the matrix in ToLab holds only for linear light. Takes and
// returns 0 to 1.
double Linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The straight piece replaces the cube root near zero, where its slope grows without bound. The
// two meet at about 0.2069 for t = 0.008856.
double LabF(double t) {
  return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

}  // namespace

// Dividing by the white point brings x and z to about 1 for white, which gives L* 100 and a*, b*
// near 0. The y weights already add up to 1 and need no division.
std::array<double, 3> ToLab(Rgb c) {
  double r = Linear(c.r / 255.0), g = Linear(c.g / 255.0), b = Linear(c.b / 255.0);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  return {116 * LabF(y) - 16, 500 * (LabF(x) - LabF(y)), 200 * (LabF(y) - LabF(z))};
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const std::array<PaletteEntry, PALETTE_SIZE>& Palette() {
  return PALETTE;
}

Rgb IndexColor(int index) {
  // Index 0 wraps to a huge size_t, so at() throws std::out_of_range for it just as it does for
  // 36.
  return PALETTE.at(size_t(index - 1)).rgb;
}

std::optional<Rgb> ParseSvgColor(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (lower == "white") return Rgb{255, 255, 255};
  if (lower == "black") return Rgb{0, 0, 0};
  // Checking the length first also turns away empty text before lower[0] is read, and leaves n as
  // 3 or 6, within d.
  if (lower.size() != 4 && lower.size() != 7) return std::nullopt;
  if (lower[0] != '#') return std::nullopt;
  std::array<int, 6> d{};
  size_t n = lower.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    d[i] = HexDigit(lower[i + 1]);
    if (d[i] < 0) return std::nullopt;
  }
  // A short digit stands for itself doubled, and 17 = 16 + 1: "#abc" starts with 10 * 17 = 170 =
  // 0xaa.
  if (n == 3) return Rgb{uint8_t(d[0] * 17), uint8_t(d[1] * 17), uint8_t(d[2] * 17)};
  return Rgb{uint8_t(d[0] * 16 + d[1]), uint8_t(d[2] * 16 + d[3]), uint8_t(d[4] * 16 + d[5])};
}

std::string ToHex(Rgb c) {
  // Seven characters and the terminating zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

double LabDistance(Rgb a, Rgb b) {
  auto x = ToLab(a), y = ToLab(b);
  return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                   (x[2] - y[2]) * (x[2] - y[2]));
}

int NearestIndex(Rgb c) {
  int best = 1;
  double bestDistance = 1e9;
  for (int i = 1; i <= PALETTE_SIZE; ++i) {
    double d = LabDistance(c, IndexColor(i));
    // The strict comparison keeps the earlier index on a tie; <= would hand twins to the later
    // one.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Index 28 has the ink of 20 at distance 0, and 20 is met first, so 28 gives 20; likewise 29 gives
// 21.
int CanonicalIndex(int index) {
  return NearestIndex(IndexColor(index));
}

}  // namespace tintwise::content
