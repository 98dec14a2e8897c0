// Canvases and canvas groups.
//
// A Canvas draws the UI objects below it (see draw.h: canvases by sorting order, then in
// hierarchy order). A root canvas covers the whole logical canvas whatever its transform; a
// canvas nested in another draws its own subtree as a separate entry with its own sorting order.
// Disabling the Canvas component hides its subtree (and takes it out of hit-testing).
//
// A CanvasGroup multiplies the alpha of every graphic below it (groups nest by multiplying);
// blocks_raycasts false lets the pointer through its subtree, interactable false makes the
// buttons, toggles and sliders below it non-interactable.
#pragma once

#include "engine/core/object.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  int sorting_order = 0;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool blocks_raycasts = true;
  bool interactable = true;
};

}  // namespace engine::ui
