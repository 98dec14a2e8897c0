// An on/off switch that is a pressable button: raised while on, sunk while off. A press sinks it
// only while it is on; its click (CustomPress, connected to the button's click when it wakes)
// flips it: on to off keeps the sunk look the press gave it, off to on jumps back to the raised
// look at once. SetPressed() shows it off without a click, for a screen that opens with the
// switch off. Read the state with isOn(); OnSwitched is raised after every flip by a click, so
// a screen that acts on the new state connects there.
#pragma once

#include "engine/core/event.h"
#include "engine/media/texture.h"
#include "engine/ui/image.h"
#include "game/widgets/TheChosenOneButton.h"

class ToggleButton : public TheChosenOneButton {
 public:
  float scaleReduction = 0.9f;      // scene data
  engine::SpriteRef pressedSprite;  // scene data: the button while sunk and while raised
  engine::SpriteRef releasedSprite;
  engine::SpriteRef offCheckMark;  // scene data: the tick for off and on
  engine::SpriteRef onCheckMark;
  engine::ui::Image* checkMark = nullptr;  // scene data

  engine::Event<ToggleButton, bool> OnSwitched;

  bool isOn() const { return on; }
  void InitToggle();
  void SetPressed();
  void CustomPress();
  void Press() override;
  void Release() override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void Rest() override;

 private:
  void ShowButton(const engine::SpriteRef& sprite);
  void ShowTick(const engine::SpriteRef& sprite);
  bool PointerHeld() const;

  engine::ui::Image* ownImage = nullptr;
  engine::ui::RectTransform* rectTransform = nullptr;
  engine::Vec2 normalSize{}, pressedSize{};
  float maxTime = 0.3f;
  bool on = false;
  bool functionPressActivated = false;
  bool initialize = false;
  bool ready = false;
  engine::Connection clickConnection;
};
