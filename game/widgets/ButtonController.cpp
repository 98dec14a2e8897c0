/*
 * Turns pointer events into Press and Release calls on one button at a time. OnPress records the
 * button, its lifetime token and the time; OnRelease either lets it go or marks the release as
 * pending, and update finishes pending releases and drops buttons that can no longer stay pressed.
 * ReleaseChosen animates the button back, while Forget only clears the state.
 */
#include "game/widgets/ButtonController.h"

#include "engine/core/world.h"
#include "game/widgets/TheChosenOneButton.h"
#include "game/widgets/WidgetSupport.h"

void ButtonController::on_enable() {
  input = world().service<engine::ui::Input>();
  if (!WidgetHas(*this, "ButtonController", input != nullptr, "pointer input service")) return;
  pressConnection = input->on_press.connect(this, &ButtonController::OnPress);
  releaseConnection = input->on_release.connect(this, &ButtonController::OnRelease);
}

void ButtonController::on_disable() {
  pressConnection.disconnect();
  releaseConnection.disconnect();
  ReleaseChosen();
}

TheChosenOneButton* ButtonController::ChosenButton() const {
  // The token is checked before the raw pointer is handed out, so a destroyed button reads as
  // null.
  auto alive = chosenAlive.lock();
  return alive && *alive ? chosenButton : nullptr;
}

double ButtonController::Now() const {
  return world().time().unscaled_time();
}

void ButtonController::OnPress(const engine::ui::PressEvent& press) {
  // A press before the last one was let go (a pending quick tap, a second finger) ends it.
  ReleaseChosen();
  if (!press.control) return;
  auto* button = press.control->object().get_component<TheChosenOneButton>();
  if (!button || button->Controller() != this || !button->CanBePressed()) return;
  chosenButton = button;
  chosenAlive = button->lifetime();
  pressedAt = Now();
  button->Press();
}

void ButtonController::OnRelease(const engine::ui::PressEvent& release) {
  if (!ChosenButton()) return;
  // With minPressTime 0.1, a press at 2.00 s let go at 2.04 s stays pending until the first update
  // at or after 2.10 s.
  if (release.cancelled || Now() - pressedAt >= minPressTime)
    ReleaseChosen();
  else
    releasePending = true;
}

void ButtonController::update() {
  TheChosenOneButton* chosen = ChosenButton();
  if (!chosen) return Forget();
  // Deactivated: it took its resting look already, and a release would animate it on its return.
  if (!chosen->is_active_and_enabled()) return Forget();
  bool held = input && input->press_held() && !releasePending;
  bool waited = Now() - pressedAt >= minPressTime;
  // Not held with nothing pending means the release event never came, so the button goes up
  // without waiting.
  if (!chosen->CanBePressed() || (!held && (waited || !releasePending))) ReleaseChosen();
}

void ButtonController::ReleaseChosen() {
  TheChosenOneButton* chosen = ChosenButton();
  if (chosen && chosen->is_active_and_enabled()) chosen->Release();
  Forget();
}

void ButtonController::Forget() {
  chosenButton = nullptr;
  chosenAlive.reset();
  releasePending = false;
}
