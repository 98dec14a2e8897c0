/*
 * Eases a button and its drop shadow between two poses by moving the button and changing the
 * shadow's offset in step. start() records the resting pose, the inherited Press() and Release()
 * choose the direction and restart the counter, and update() plays the movement from there.
 */
#include "game/widgets/ShadowButton.h"

#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void ShadowButton::start() {
  TheChosenOneButton::start();
  shadow = get_component<engine::ui::DropShadow>();
  rectTransform = get_component<engine::ui::RectTransform>();
  ready = WidgetHas(*this, "ShadowButton", shadow != nullptr, "DropShadow on its object") &&
          WidgetHas(*this, "ShadowButton", rectTransform != nullptr, "RectTransform on its object");
  if (!ready) return;
  // Position() and SetPosition() both go by isLocal, so changing it after this point would mix two
  // coordinate spaces.
  originalPosition = Position();
  shadow_x_offset = shadow->offset.x;
  shadow_y_offset = shadow->offset.y;
}

engine::Vec2 ShadowButton::Position() const {
  return isLocal ? rectTransform->local_position() : rectTransform->world_position();
}

void ShadowButton::SetPosition(engine::Vec2 position) {
  if (isLocal)
    rectTransform->set_local_position(position);
  else
    rectTransform->set_world_position(position);
}

void ShadowButton::update() {
  if (!ready || !needUpdate) return;
  const float dt = DeltaTime();
  counter += dt;
  if (pressed) {
    // With a resting y of 100 and a shadow offset of -6, the button heads for y 94.
    engine::Vec2 sunk{originalPosition.x, originalPosition.y + shadow_y_offset};
    SetPosition(EaseToward(Position(), sunk, 20, dt));
    shadow->offset = EaseToward(shadow->offset, {0, 0}, 20, dt);
  } else {
    SetPosition(EaseToward(Position(), originalPosition, 20, dt));
    shadow->offset = EaseToward(shadow->offset, {shadow_x_offset, shadow_y_offset}, 20, dt);
  }
  if (counter > maxTime) {
    counter = 0;
    needUpdate = false;
  }
}

void ShadowButton::Rest() {
  if (!ready) return;
  SetPosition(originalPosition);
  shadow->offset = {shadow_x_offset, shadow_y_offset};
}
