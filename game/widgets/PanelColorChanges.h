// Panels that cross-fade through a list of colors, every panel on its own color: on the first
// frame each panel draws a different starting color, then every timeBetweenColors seconds all
// move on to the next color of the list, blending there in between. The list needs at least as
// many colors as there are panels.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/frame/Color.h"

class PanelColorChanges : public engine::Component {
 public:
  std::vector<Tintwise::Utils::Color> colors;  // scene data
  std::vector<engine::ui::Image*> panels;
  float timeBetweenColors = 1;

  const std::vector<int>& ActualIndexes() const { return actualIndexes; }

 protected:
  void start() override;
  void update() override;

 private:
  int Next(int index) const { return (index + 1) % int(colors.size()); }

  float counter = 0;
  std::vector<int> actualIndexes, nextIndexes;
  bool ready = false;
};
