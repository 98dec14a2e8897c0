/*
 * While needUpdate is set, update() shows the sprite for the pressed state and eases the size
 * toward that state's target, until the counter passes maxTime. Rest() skips the easing and sets
 * the released look at once.
 */
#include "game/widgets/QuadButton.h"

#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void QuadButton::start() {
  TheChosenOneButton::start();
  ownImage = get_component<engine::ui::Image>();
  rectTransform = get_component<engine::ui::RectTransform>();
  ready = WidgetHas(*this, "QuadButton", ownImage != nullptr, "Image on its object") &&
          WidgetHas(*this, "QuadButton", rectTransform != nullptr, "RectTransform on its object") &&
          WidgetHas(*this, "QuadButton", pressedSprite && releasedSprite,
                    "pressedSprite and releasedSprite");
  if (!ready) return;
  normalSize = rectTransform->size();
  // Computed once, so changing scaleReduction later has no effect; 200 by 100 at 0.9 gives 180 by
  // 90.
  pressedSize = Scaled(normalSize, scaleReduction);
}

void QuadButton::update() {
  if (!ready || !needUpdate) return;
  const float dt = DeltaTime();
  counter += dt;
  if (pressed) {
    ShowSprite(*ownImage, pressedSprite);
    // At 0.02 s per frame this covers 0.4 of the remaining way: a width of 200 heading for 180
    // goes to 192.
    rectTransform->set_size(EaseToward(rectTransform->size(), pressedSize, 20, dt));
  } else {
    ShowSprite(*ownImage, releasedSprite);
    rectTransform->set_size(EaseToward(rectTransform->size(), normalSize, 20, dt));
  }
  if (counter > maxTime) {
    counter = 0;
    needUpdate = false;
  }
}

void QuadButton::Rest() {
  if (!ready) return;
  ShowSprite(*ownImage, releasedSprite);
  rectTransform->set_size(normalSize);
}
