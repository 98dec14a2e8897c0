// A row: places the active children that have a RectTransform left to right inside the
// object's rectangle, each keeping its own size, with padding, spacing and an alignment of the
// whole row. It places them whenever it is enabled (on enable and after every frame's updates,
// before drawing); switched off, the children stay where it last put them and can be moved.
//
//   auto& row = palette.add_component<ui::HorizontalLayout>();
//   row.spacing = 20;
//   row.child_alignment = ui::Alignment::MiddleCenter;
#pragma once

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Where content sits in a rectangle (rows are top/middle/bottom, columns left/center/right).
enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
// 0, 0.5 or 1: the fraction of the free space left of / above the content.
float horizontal_fraction(Alignment a);
float vertical_fraction(Alignment a);

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalLayout : public Component {
 public:
  Padding padding;
  float spacing = 0;
  Alignment child_alignment = Alignment::UpperLeft;

  // Places the children now (also done every frame while enabled).
  void apply();

 protected:
  void on_enable() override { apply(); }
  void late_update() override { apply(); }
};

}  // namespace engine::ui
