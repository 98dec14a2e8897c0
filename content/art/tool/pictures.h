// The registry of UI pictures: each drawer paints one picture, named by its path under
// Sprites/ui without ".png", onto a transparent surface of the size the picture list gives.
#pragma once

#include <cairo.h>

#include <functional>
#include <map>
#include <string>

namespace art {

using Drawer = std::function<void(cairo_t* cr, int width, int height)>;
using Registry = std::map<std::string, Drawer>;

void AddItemPictures(Registry& r);        // icons/: hearts, tools, lock, stars, confetti, ticks
void AddInterfacePictures(Registry& r);   // buttons/, panels/: buttons, panels, slots, sliders
void AddBackgroundPictures(Registry& r);  // backgrounds/, screens/: gradient, waves, loader, logo
void AddBadgePictures(Registry& r);       // badges/: one badge per player level
void AddWheelPictures(Registry& r);       // wheel/: wheel, pointer, amounts
void AddGlyphPictures(Registry& r);       // glyphs/: white symbols for the round buttons
void AddSymbolPictures(Registry& r);      // symbols/: one color-blind symbol per palette color

}  // namespace art

namespace art {
// The tools' shared command line (draw_main.cpp); `add_drawers` may be null for the sheet.
int DrawArtMain(int argc, char** argv, void (*add_drawers)(Registry&));
}  // namespace art
