/*
 * Keeps the press state shared by the animated buttons: Press() and Release() set the flags and
 * zero the counter, and a derived class's update() can play its animation from them. Disabling a
 * button mid-press ends the animation through Rest().
 */
#include "game/widgets/TheChosenOneButton.h"

#include "engine/core/world.h"
#include "game/widgets/ButtonController.h"
#include "game/widgets/WidgetSupport.h"

void TheChosenOneButton::Press() {
  counter = 0;
  pressed = true;
  needUpdate = true;
}

void TheChosenOneButton::Release() {
  counter = 0;
  pressed = false;
  needUpdate = true;
}

void TheChosenOneButton::Init() {
  rt = get_component<engine::ui::RectTransform>();
  btn = get_component<engine::ui::Button>();
  if (rt) baseSize = rt->size();
}

bool TheChosenOneButton::CanBePressed() const {
  // Looked up afresh because btn stays null until Init() has run.
  const auto* button = get_component<engine::ui::Button>();
  return is_active_and_enabled() && button && button->is_interactable();
}

ButtonController* TheChosenOneButton::Controller() const {
  // The walk starts at the button's own object, and a disabled controller is passed over in favour
  // of one further up.
  for (const engine::Object* o = &object(); o; o = o->parent())
    for (ButtonController* controller : o->get_components<ButtonController>())
      if (controller->is_active_and_enabled()) return controller;
  return nullptr;
}

void TheChosenOneButton::start() {
  WidgetHas(*this, "TheChosenOneButton", get_component<engine::ui::Button>() != nullptr,
            "Button on its object to press");
  WidgetHas(*this, "TheChosenOneButton", Controller() != nullptr,
            "ButtonController on its canvas (one per canvas presses its buttons)");
}

void TheChosenOneButton::on_disable() {
  // A destroyed object's siblings may already be gone; it needs no look any more.
  if (destroyed() || object().destroyed()) return;
  // A button held past the end of its animation has needUpdate false but pressed true, and still
  // needs its resting look.
  if (!pressed && !needUpdate) return;
  pressed = false;
  needUpdate = false;
  counter = 0;
  Rest();
}

float TheChosenOneButton::DeltaTime() const {
  return float(world().time().delta_time());
}
