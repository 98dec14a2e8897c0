// Turns one OpenMoji color drawing into the game's art: the black-and-white picture and one
// layer per result color. The layers partition the colored pixels, so stacked over the picture
// in any order they give the full-color icon, outlines included, with no seams.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "image.h"
#include "svg.h"

namespace tintwise::content {

// A color whose visible area (not under the black line art) is below this share of the canvas is
// a sliver: 0.25 % of 512 x 512 is about a 26 px square. A sliver does not earn a layer of its own
// when a kept ink looks like it: it takes the nearest kept ink within MERGE_DISTANCE (CIELAB).
constexpr double SLIVER_SHARE = 0.0025;
// Below this share (131 px at 512 x 512, an 11 px square) a color is a speck the eye does not
// name; with no close kept ink it is dropped. Anything larger that cannot merge keeps its color
// as a layer of its own, and no decoy may be an ink the drawing shows on more than this.
constexpr double DETAIL_SHARE = 0.0005;
constexpr double MERGE_DISTANCE = 20.0;
constexpr int MAX_LAYERS = 6;

struct ColorStat {
  int index = 0;
  long visiblePixels = 0;
  int mergedInto = 0;  // 0: kept, -1: dropped (a speck with no close kept ink), else its new ink
};

// The ink a player sees at each pixel of a rendering: the nearest palette index of an opaque pixel
// within SHOWN_TOLERANCE of it, 0 elsewhere. Black under the line art is outline, not ink.
constexpr double SHOWN_TOLERANCE = 10.0;
std::vector<uint8_t> ShownInks(const Image& render, const Image& lines);
std::map<int, long> CountInks(const std::vector<uint8_t>& inks);

// Whether the emoji's rendering shows `color` as that very ink over `area` (non-zero where the
// color's layer lies), outlines aside: at least EXACT_SHARE of it, and no other ink on more than
// the detail limit. Only then can a player who knows the emoji tell it from a near shade.
constexpr double EXACT_SHARE = 0.9;
bool ShowsExactly(int color, const std::vector<uint8_t>& shownInks, const Image& lines,
                  const std::vector<uint8_t>& area);

struct IconArt {
  Image picture;                 // white under the fills, black line art on top
  Image full;                    // full color rendering with palette inks
  std::vector<int> colors;       // result colors, largest visible area first
  std::vector<Image> layers;     // layers[i] belongs to colors[i]
  std::vector<ColorStat> stats;  // every ink the drawing used, before merging
  std::map<int, long> shown;     // inks of the drawing's own rendering (ShownInks), in pixels
  std::vector<int> exactColors;  // result colors the rendering shows exactly (ShowsExactly)
};

// Throws std::runtime_error with the reason when the drawing cannot make a playable icon
// (no fills, more colors than the game has layers).
IconArt BakeIcon(const SvgDocument& source, int size);

}  // namespace tintwise::content
