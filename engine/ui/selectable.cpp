/*
 * Holds the controls' state and announces changes. The notifying setters go through their silent
 * twins, which update the visuals first, so a handler sees the new value already shown.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace engine::ui {

bool Selectable::is_interactable() const {
  if (!interactable_ || !is_active_and_enabled()) return false;
  // Starts at the object itself; one blocking group anywhere above is enough, whatever nearer
  // groups say.
  for (const Object* o = &object(); o; o = o->parent()) {
    auto* group = o->get_component<CanvasGroup>();
    if (group && group->enabled() && !group->interactable) return false;
  }
  return true;
}

Graphic* Selectable::graphic() const {
  return target_graphic ? target_graphic : object().get_component<Graphic>();
}

void Toggle::set_is_on(bool on) {
  if (on == on_) return;
  set_is_on_without_notify(on);
  on_value_changed.raise(on_);
}

void Toggle::set_is_on_without_notify(bool on) {
  on_ = on;
  show_checkmark();
}

void Toggle::show_checkmark() {
  if (checkmark) checkmark->set_enabled(on_);
}

void Slider::set_value(float value) {
  float before = value_;
  set_value_without_notify(value);
  // Compared after clamping, so setting 1.5 on a slider already at 1 raises nothing.
  if (value_ != before) on_value_changed.raise(value_);
}

void Slider::set_value_without_notify(float value) {
  value_ = std::clamp(value, 0.f, 1.f);
  update_fill();
}

void Slider::update_fill() {
  if (!fill_rect) return;
  // The position is kept relative to the anchors, so the fill follows them whatever its pivot.
  const Vec2 position = fill_rect->anchored_position();
  fill_rect->anchor_min.x = 0;
  // With a zero size delta and a parent 400 wide, 0.25 makes the fill 100 wide.
  fill_rect->anchor_max.x = value_;
  fill_rect->set_anchored_position(position);
}

}  // namespace engine::ui
