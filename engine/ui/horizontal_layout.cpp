/*
 * Lays out a row in two passes, the first measuring its total width and the second placing each
 * child from a running x. The alignment becomes fractions of the free space, which relies on the
 * enum's row-by-row order: MiddleRight is 5, so 5 % 3 gives 1 and 5 / 3 gives 0.5.
 */
#include "engine/ui/horizontal_layout.h"

#include <cmath>
#include <vector>

namespace engine::ui {

float horizontal_fraction(Alignment a) {
  return float(int(a) % 3) * 0.5f;
}
float vertical_fraction(Alignment a) {
  return float(int(a) / 3) * 0.5f;
}

void HorizontalLayout::apply() {
  std::vector<RectTransform*> children;
  for (size_t i = 0; i < object().child_count(); ++i) {
    Object& c = object().child(i);
    if (!c.active_self()) continue;
    if (auto* rt = c.get_component<RectTransform>()) children.push_back(rt);
  }
  // Without this return, size() - 1 would wrap around to a huge number.
  if (children.empty()) return;
  float row_width = spacing * float(children.size() - 1);
  for (RectTransform* rt : children) row_width += rt->size().x * std::abs(rt->scale().x);

  Rect area = local_rect(object());
  float inner_w = area.width - padding.left - padding.right;
  float inner_h = area.height - padding.top - padding.bottom;
  // If the row is too wide the free space is negative, and a centred row spills equally over both
  // sides.
  float x = area.x + padding.left + (inner_w - row_width) * horizontal_fraction(child_alignment);
  float vf = vertical_fraction(child_alignment);
  for (RectTransform* rt : children) {
    Vec2 size = rt->size(), scale = rt->scale();
    float w = size.x * std::abs(scale.x), h = size.y * std::abs(scale.y);
    float top = area.y + padding.top + (inner_h - h) * vf;
    rt->set_local_position({x + rt->pivot.x * w, top + rt->pivot.y * h});
    x += w + spacing;
  }
}

}  // namespace engine::ui
