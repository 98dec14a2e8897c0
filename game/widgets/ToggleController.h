// The look of a standard on/off toggle (engine::ui::Toggle on the same object): on every change
// a fill grows from nothing, then the tick takes the new state's sprite and color, the
// background (the image on the object's first child) its color, and both swell a little and
// settle back. OnChange is connected to the toggle's value-changed notification when it wakes.
// A state set without a notification (restored settings) is shown at once on the next frame.
// Leave the Toggle's own checkmark unset: this component shows and hides the tick itself.
#pragma once

#include "engine/core/event.h"
#include "engine/media/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/frame/Color.h"

class ToggleController : public engine::Component {
 public:
  engine::ui::Image* fillImage = nullptr;  // scene data
  engine::ui::Image* checkMark = nullptr;
  engine::SpriteRef offCheckMark, onCheckMark;
  Tintwise::Utils::Color onBackground = Tintwise::Utils::Color::White();
  Tintwise::Utils::Color onTick = Tintwise::Utils::Color::White();
  Tintwise::Utils::Color onFill = Tintwise::Utils::Color::White();
  Tintwise::Utils::Color offBackground = Tintwise::Utils::Color::White();
  Tintwise::Utils::Color offTick = Tintwise::Utils::Color::White();
  Tintwise::Utils::Color offFill = Tintwise::Utils::Color::White();

  void OnChange();
  bool Animating() const { return needToUpdate; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void Changed(bool) { OnChange(); }
  void ShowState();
  bool GrowFill();
  void Swell(float dt);
  void Settle(float dt);
  engine::ui::Image* Background() const;

  float timeToChange = 0.5f;
  float counter = 0;
  bool activated = false;
  bool needToUpdate = false;
  bool once = true;
  engine::ui::Toggle* toggle = nullptr;
  bool ready = false;
  engine::Connection changeConnection;
};
