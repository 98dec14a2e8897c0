/*
 * Shows a toggle's state through two sprites and a size, with no easing. OnChange() swaps the
 * background at once and leaves the new tick and size to the next update(); ShowState() sets all
 * three together, at start or after an unannounced change.
 */
#include "game/widgets/ToggleQuad.h"

#include "engine/core/world.h"
#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void ToggleQuad::awake() {
  toggle = get_component<engine::ui::Toggle>();
  if (toggle) changeConnection = toggle->on_value_changed.connect(this, &ToggleQuad::Changed);
}

void ToggleQuad::start() {
  rectTransform = get_component<engine::ui::RectTransform>();
  ready = WidgetHas(*this, "ToggleQuad", toggle != nullptr, "Toggle on its object") &&
          WidgetHas(*this, "ToggleQuad", rectTransform != nullptr, "RectTransform on its object") &&
          WidgetHas(*this, "ToggleQuad", checkMark != nullptr, "checkMark image") &&
          WidgetHas(*this, "ToggleQuad", background != nullptr, "background image");
  if (!ready) return;
  // Measured before ShowState() can shrink the rectangle; at a scaleReduction of 0.9, a 200 by 100
  // button gets a pressed size of 180 by 90.
  normalSize = rectTransform->size();
  pressedSize = Scaled(normalSize, scaleReduction);
  activated = toggle->is_on();
  ShowState();
}

void ToggleQuad::ShowState() {
  ShowSprite(*checkMark, activated ? onCheckMark : offCheckMark);
  ShowSprite(*background, activated ? releasedSprite : pressedSprite);
  rectTransform->set_size(activated ? normalSize : pressedSize);
}

void ToggleQuad::OnChange() {
  if (!ready) return;
  activated = toggle->is_on();
  needToUpdate = true;
  counter = 0;
  ShowSprite(*checkMark, activated ? offCheckMark : onCheckMark);
  ShowSprite(*background, activated ? releasedSprite : pressedSprite);
}

void ToggleQuad::update() {
  if (!ready) return;
  if (!needToUpdate) {
    if (toggle->is_on() != activated) {
      activated = toggle->is_on();
      ShowState();
    }
    return;
  }
  counter += float(world().time().delta_time());
  ShowSprite(*checkMark, activated ? onCheckMark : offCheckMark);
  rectTransform->set_size(activated ? normalSize : pressedSize);
  // The look is final after the first pass; the remaining time just keeps Animating() true, for a
  // little over 0.3 s in all.
  if (counter > maxTime) {
    needToUpdate = false;
    counter = 0;
  }
}
