// The pressable buttons: a component derived from TheChosenOneButton, next to a ui::Button,
// gives the button a press the player sees. The ButtonController of its canvas calls Press()
// when a press lands on the button and Release() when that press ends, wherever the pointer is
// then (ButtonController.h); each kind animates the two in its own way:
//
//   FancyButton    shrinks toward 80 %, swells toward 120 % on release, settles back
//   QuadButton     swaps to its pressed sprite and shrinks by scaleReduction
//   ShadowButton   sinks into its drop shadow
//   ToggleButton   stays sunk while off (ToggleButton.h)
//
// The click itself stays the ui::Button's own. A button deactivated mid-press takes its resting
// look at once, so a panel closed during a press reopens with its buttons raised.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

class ButtonController;

class TheChosenOneButton : public engine::Component {
 public:
  // Called by the ButtonController only.
  virtual void CustomUpdate() {}
  virtual void Press();
  virtual void Release();

  bool Pressed() const { return pressed; }
  // The press or release animation is running.
  bool NeedUpdate() const { return needUpdate; }
  // Whether a press may sink it now: active, and its button there and interactable.
  bool CanBePressed() const;
  // The nearest active ButtonController on this object or above it: the one that presses it.
  ButtonController* Controller() const;

 protected:
  // Takes the object's rectangle and button, and the rectangle's size as baseSize.
  void Init();
  // Shows the resting look at once (the end of a release); kinds with a look of their own
  // override it.
  virtual void Rest() {}
  // Logs when no ButtonController will ever press this button.
  void start() override;
  void on_disable() override;

  bool pressed = false;
  bool needUpdate = false;
  engine::ui::RectTransform* rt = nullptr;
  engine::ui::Button* btn = nullptr;
  engine::Vec2 baseSize{};
  float counter = 0;

  float DeltaTime() const;
};
