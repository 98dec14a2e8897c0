// The game's 35 color indices and the color arithmetic the pipeline needs: nearest index of an
// arbitrary fill, perceptual distance (CIELAB, CIE76) for decoys and image checks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tintwise::content {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PaletteEntry {
  Rgb rgb;
  const char* name;
};

constexpr int PALETTE_SIZE = 35;

// Index i + 1 of the game is entry i.
const std::array<PaletteEntry, PALETTE_SIZE>& Palette();
Rgb IndexColor(int index);

// "#abc", "#aabbcc", "white", "black" (case-insensitive); nullopt for "none", urls and the unknown.
std::optional<Rgb> ParseSvgColor(std::string_view text);
std::string ToHex(Rgb c);

std::array<double, 3> ToLab(Rgb c);  // L*, a*, b* (D65)
double LabDistance(Rgb a, Rgb b);
// The lowest index whose ink is nearest to c. Indices sharing one ink (OpenMoji's two darker skin
// tones are also palette browns) therefore always resolve to the first of them.
int NearestIndex(Rgb c);
// The first index with the same ink as `index` (itself unless it is a twin).
int CanonicalIndex(int index);

}  // namespace tintwise::content
