// Turns one OpenMoji color drawing into the game's art: the black-and-white picture and one
// layer per result color. The layers partition the colored pixels, so stacked over the picture
// in any order they give the full-color icon, outlines included, with no seams.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "svg.h"

namespace tintwise::content {

// A color whose visible area (not under the black line art) is below this share of the canvas is
// a sliver: 0.25 % of 512 x 512 is about a 26 px square, less than a speck on a phone screen.
constexpr double SLIVER_SHARE = 0.0025;
constexpr int MAX_LAYERS = 6;

struct ColorStat {
  int index = 0;
  long visiblePixels = 0;
  int mergedInto = 0;  // 0: kept, -1: dropped (touches no kept color), else the index it joined
};

struct IconArt {
  Image picture;                 // white under the fills, black line art on top
  Image full;                    // full color rendering with palette inks
  std::vector<int> colors;       // result colors, largest visible area first
  std::vector<Image> layers;     // layers[i] belongs to colors[i]
  std::vector<ColorStat> stats;  // every ink the drawing used, before merging
};

// Throws std::runtime_error with the reason when the drawing cannot make a playable icon
// (no fills, more colors than the game has layers).
IconArt BakeIcon(const SvgDocument& source, int size);

}  // namespace tintwise::content
