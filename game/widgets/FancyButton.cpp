/*
 * Eases the rectangle toward one of three targets: 0.8 of the base size while pressed, 1.2 after a
 * release, and the base size once needUpdate is off. Press() and Release() restart the counter
 * that times the swelling.
 */
#include "game/widgets/FancyButton.h"

#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void FancyButton::start() {
  TheChosenOneButton::start();
  Init();
  ready = WidgetHas(*this, "FancyButton", rt != nullptr, "RectTransform on its object");
}

void FancyButton::update() {
  if (!ready) return;
  if (needUpdate)
    CustomUpdate();
  else
    rt->set_size(EaseToward(rt->size(), baseSize, 10, DeltaTime()));
}

void FancyButton::CustomUpdate() {
  if (!ready) return;
  const float dt = DeltaTime();
  if (pressed) {
    rt->set_size(EaseToward(rt->size(), Scaled(baseSize, 0.8f), 10, dt));
    // Returning before the counter advances lets a hold last any time without using up the swell
    // that follows it.
    return;
  }
  counter += dt;
  rt->set_size(EaseToward(rt->size(), Scaled(baseSize, 1.2f), 15, dt));
  if (counter > maxTimeToUpdate) {
    needUpdate = false;
    counter = 0;
    if (linesGo) {
      linesGo->set_active(false);
      linesGo->set_active(true);
    }
  }
}

void FancyButton::Press() {
  TheChosenOneButton::Press();
  counter = 0;
}

void FancyButton::Release() {
  TheChosenOneButton::Release();
  counter = 0;
}

void FancyButton::Rest() {
  if (ready) rt->set_size(baseSize);
}
