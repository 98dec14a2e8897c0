/*
 * Deals each panel a different index into the color list, then moves all indexes on together and
 * writes the blend of current and next color to the images. Since all advance by one around the
 * same list, panels never meet on one index.
 */
#include "game/widgets/PanelColorChanges.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/widgets/WidgetSupport.h"

void PanelColorChanges::start() {
  // At least one panel and no fewer colors than panels also means the list is not empty, so Next()
  // cannot divide by zero.
  ready = WidgetHas(*this, "PanelColorChanges", !panels.empty(), "panels") &&
          WidgetHas(*this, "PanelColorChanges",
                    std::none_of(panels.begin(), panels.end(), [](auto* p) { return !p; }),
                    "image in one of its panels") &&
          WidgetHas(*this, "PanelColorChanges", colors.size() >= panels.size(),
                    "color for every panel (" + std::to_string(colors.size()) + " colors, " +
                        std::to_string(panels.size()) + " panels)") &&
          WidgetHas(*this, "PanelColorChanges", timeBetweenColors > 0, "timeBetweenColors above 0");
  if (!ready) return;
  std::vector<int> free;
  for (int i = 0; i < int(colors.size()); ++i) free.push_back(i);
  for (size_t p = 0; p < panels.size(); ++p) {
    int at = world().random().range(0, int(free.size()));
    actualIndexes.push_back(free[at]);
    nextIndexes.push_back(Next(free[at]));
    // Taking the drawn index out keeps later panels from getting it: with four colors, the second
    // panel draws from three.
    free.erase(free.begin() + at);
  }
}

void PanelColorChanges::update() {
  if (!ready) return;
  counter += float(world().time().delta_time());
  if (counter > timeBetweenColors) {
    counter = 0;
    for (size_t p = 0; p < panels.size(); ++p) {
      actualIndexes[p] = Next(actualIndexes[p]);
      // Wraps at the end: with three colors, a panel on index 2 blends toward index 0.
      nextIndexes[p] = Next(actualIndexes[p]);
    }
  }
  // Right after a change t is 0 and shows the new current color, the one the last blend was
  // approaching, so nothing jumps.
  const float t = std::min(1.0f, counter / timeBetweenColors);
  for (size_t p = 0; p < panels.size(); ++p) {
    Tintwise::Utils::Color mix =
        Tintwise::Utils::Color::Lerp(colors[actualIndexes[p]], colors[nextIndexes[p]], t);
    // Panels stay opaque whatever alpha the listed colors carry.
    mix.a = 1;
    panels[p]->color = mix.ToRgba();
  }
}
