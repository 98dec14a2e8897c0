/*
 * Plays a toggle change in two phases driven by one counter: GrowFill() scales the fill up until
 * it passes full size, then Swell() enlarges the tick and background until timeToChange is over.
 * Once needToUpdate drops, Settle() eases both back during the idle frames. OnChange() starts the
 * sequence, and ShowState() sets the look without it, at start or when the toggle's state moved
 * unannounced.
 */
#include "game/widgets/ToggleController.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

namespace {

void SetScale(engine::Object& object, float x, float y) {
  object.transform().scale_x = x;
  object.transform().scale_y = y;
}

void EaseScale(engine::Object& object, float target, float rate, float dt) {
  engine::Transform& t = object.transform();
  t.scale_x = EaseToward(t.scale_x, target, rate, dt);
  t.scale_y = EaseToward(t.scale_y, target, rate, dt);
}

}  // namespace

void ToggleController::awake() {
  toggle = get_component<engine::ui::Toggle>();
  if (toggle) changeConnection = toggle->on_value_changed.connect(this, &ToggleController::Changed);
}

void ToggleController::start() {
  // The checks stop at the first missing piece, so a widget lacking several logs one error.
  ready = WidgetHas(*this, "ToggleController", toggle != nullptr, "Toggle on its object") &&
          WidgetHas(*this, "ToggleController", fillImage != nullptr, "fillImage") &&
          WidgetHas(*this, "ToggleController", checkMark != nullptr, "checkMark image") &&
          WidgetHas(*this, "ToggleController", Background() != nullptr,
                    "background Image on its first child");
  if (!ready) return;
  activated = toggle->is_on();
  ShowState();
}

engine::ui::Image* ToggleController::Background() const {
  return object().child_count() > 0 ? object().child(0).get_component<engine::ui::Image>()
                                    : nullptr;
}

// The resting look of the state shown, without the animation.
void ToggleController::ShowState() {
  checkMark->sprite = activated ? onCheckMark : offCheckMark;
  checkMark->color = (activated ? onTick : offTick).ToRgba();
  checkMark->set_enabled(true);
  Background()->color = (activated ? onBackground : offBackground).ToRgba();
  fillImage->color = (activated ? onFill : offFill).ToRgba();
  SetScale(fillImage->object(), 1, 1);
}

void ToggleController::OnChange() {
  // A change that arrives before start() is dropped here; start() reads the toggle's state itself.
  if (!ready) return;
  activated = toggle->is_on();
  needToUpdate = true;
  once = true;
  counter = 0;
  fillImage->color = (activated ? onFill : offFill).ToRgba();
  // The tick goes back to the old state's sprite but stays hidden until Swell() enables it again.
  checkMark->sprite = activated ? offCheckMark : onCheckMark;
  checkMark->set_enabled(false);
}

void ToggleController::update() {
  if (!ready) return;
  const float dt = float(world().time().delta_time());
  if (!needToUpdate) {
    if (toggle->is_on() != activated) {
      activated = toggle->is_on();
      ShowState();
    }
    Settle(dt);
    return;
  }
  counter += dt;
  // The frame in which the fill passes full size goes straight on to Swell().
  if (once && !GrowFill()) return;
  Swell(dt);
}

// The first phase; false while it goes on (the frame ends there).
bool ToggleController::GrowFill() {
  const float growth = activated ? 2.0f : 1.2f;
  // The fill passes 1 once counter exceeds 0.5 / 2 = 0.25 s when switching on, or 0.5 / 1.2, about
  // 0.42 s, when switching off; what is left of the 0.5 s goes to the swell.
  const float g = growth * std::min(1.0f, counter / timeToChange);
  SetScale(fillImage->object(), g, g);
  if (g > 1) {
    once = false;
    checkMark->sprite = activated ? onCheckMark : offCheckMark;
    checkMark->color = (activated ? onTick : offTick).ToRgba();
    Background()->color = (activated ? onBackground : offBackground).ToRgba();
    // The overshoot above 1 is cut back, so the fill rests at exactly full size.
    SetScale(fillImage->object(), 1, 1);
    fillImage->color = (activated ? onFill : offFill).ToRgba();
    return true;
  }
  if (counter > timeToChange) needToUpdate = false;
  return false;
}

void ToggleController::Swell(float dt) {
  checkMark->set_enabled(true);
  EaseScale(checkMark->object(), 1.5f, 4, dt);
  EaseScale(Background()->object(), 1.2f, 4, dt);
  if (counter > timeToChange) needToUpdate = false;
}

void ToggleController::Settle(float dt) {
  EaseScale(checkMark->object(), 1, 4, dt);
  EaseScale(Background()->object(), 1, 4, dt);
}
