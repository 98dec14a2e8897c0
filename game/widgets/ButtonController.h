// One per canvas: hears every press and release of the pointer (and of Enter/Space on a default
// button) and tells the pressable button concerned (TheChosenOneButton.h).
//
// A press goes to the control the engine's input gives it (the topmost hit, see
// engine/ui/input.h); when that control's object carries a TheChosenOneButton of this canvas and
// is interactable, the button is pressed and remembered as chosenButton. The press makes no
// sound of its own: the screens play theirs. The next release, wherever the pointer is,
// releases that same button. A press and a
// release that come within one frame are both handled, press first; a release that comes
// sooner than minPressTime after its press waits until then, so a quick tap still shows the
// button sunk. No button stays sunk: one that is destroyed, deactivated or made
// non-interactable while pressed is let go, and so is the chosen button when no press is held
// any more (a release that never reached the controller).
#pragma once

#include <memory>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/input.h"

class TheChosenOneButton;

class ButtonController : public engine::Component {
 public:
  // Seconds of real time a press shows at least before its release.
  float minPressTime = 0.1f;

  // The button pressed last and not yet released, or null.
  TheChosenOneButton* ChosenButton() const;

 protected:
  void on_enable() override;
  void on_disable() override;
  void update() override;

 private:
  void OnPress(const engine::ui::PressEvent& press);
  void OnRelease(const engine::ui::PressEvent& release);
  void ReleaseChosen();
  void Forget();
  double Now() const;

  engine::ui::Input* input = nullptr;
  engine::Connection pressConnection, releaseConnection;
  TheChosenOneButton* chosenButton = nullptr;
  std::weak_ptr<const bool> chosenAlive;
  double pressedAt = 0;
  bool releasePending = false;
};
