/*
 * Combines two inputs into one switch: the press, which sinks the button early as feedback, and
 * the click, which changes the state. CustomPress() flips the state and swaps the tick, while
 * update() swaps the button sprite and eases the size until the counter passes maxTime. Setup runs
 * once, from start() or from an earlier SetPressed() or CustomPress(), whichever comes first.
 */
#include "game/widgets/ToggleButton.h"

#include "engine/core/world.h"
#include "engine/ui/input.h"
#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void ToggleButton::awake() {
  if (auto* button = get_component<engine::ui::Button>())
    clickConnection = button->on_click.connect(this, &ToggleButton::CustomPress);
}

void ToggleButton::start() {
  TheChosenOneButton::start();
  if (!initialize) InitToggle();
}

void ToggleButton::InitToggle() {
  ownImage = get_component<engine::ui::Image>();
  rectTransform = get_component<engine::ui::RectTransform>();
  ready =
      WidgetHas(*this, "ToggleButton", ownImage != nullptr, "Image on its object") &&
      WidgetHas(*this, "ToggleButton", rectTransform != nullptr, "RectTransform on its object") &&
      WidgetHas(*this, "ToggleButton", pressedSprite && releasedSprite,
                "pressedSprite and releasedSprite") &&
      WidgetHas(*this, "ToggleButton", checkMark != nullptr, "checkMark image");
  if (ready) {
    normalSize = rectTransform->size();
    pressedSize = Scaled(normalSize, scaleReduction);
  }
  // Set even when a piece is missing, so the errors are logged once and a later start() does not
  // turn the switch back on after SetPressed().
  initialize = true;
  on = true;
}

void ToggleButton::ShowButton(const engine::SpriteRef& sprite) {
  ShowSprite(*ownImage, sprite);
}

void ToggleButton::ShowTick(const engine::SpriteRef& sprite) {
  ShowSprite(*checkMark, sprite);
}

void ToggleButton::SetPressed() {
  if (!initialize) InitToggle();
  on = false;
  if (!ready) return;
  ShowButton(pressedSprite);
  ShowTick(offCheckMark);
  rectTransform->set_size(pressedSize);
}

void ToggleButton::CustomPress() {
  if (!initialize) InitToggle();
  if (on) {
    on = false;
    if (ready) ShowTick(offCheckMark);
  } else {
    on = true;
    if (ready) {
      ShowButton(releasedSprite);
      ShowTick(onCheckMark);
      rectTransform->set_size(normalSize);
    }
    // Tells update() to drop a sink still in progress, which would otherwise pull the button down
    // again after this jump to the raised look.
    functionPressActivated = true;
  }
  // Raised even when the widget is not ready: the state flips without its look.
  OnSwitched.raise(on);
}

void ToggleButton::Press() {
  if (on) TheChosenOneButton::Press();
}

// Does nothing because update() raises the button itself once the sink has run and the pointer is
// up, if no click turned the switch off.
void ToggleButton::Release() {}

bool ToggleButton::PointerHeld() const {
  const auto* input = world().service<engine::ui::Input>();
  return input && input->press_held();
}

void ToggleButton::update() {
  if (!ready) return;
  const float dt = DeltaTime();
  if (functionPressActivated) {
    functionPressActivated = false;
    needUpdate = false;
  } else if (needUpdate) {
    counter += dt;
    if (pressed) {
      ShowButton(pressedSprite);
      rectTransform->set_size(EaseToward(rectTransform->size(), pressedSize, 20, dt));
    } else {
      ShowButton(releasedSprite);
      rectTransform->set_size(EaseToward(rectTransform->size(), normalSize, 20, dt));
    }
    if (counter > maxTime) {
      counter = 0;
      needUpdate = false;
    }
  } else if (on && !PointerHeld()) {
    ShowButton(releasedSprite);
    rectTransform->set_size(EaseToward(rectTransform->size(), normalSize, 20, dt));
  }
}

void ToggleButton::Rest() {
  functionPressActivated = false;
  if (!ready) return;
  ShowButton(on ? releasedSprite : pressedSprite);
  rectTransform->set_size(on ? normalSize : pressedSize);
}
