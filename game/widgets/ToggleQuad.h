// The look of a standard on/off toggle (engine::ui::Toggle on the same object) by sprite swaps:
// on shows the released background sprite at full size, off the pressed one at scaleReduction
// of it. On a change the tick shows the previous state for that frame and the new one from the
// next frame on. OnChange is connected to the toggle's value-changed notification when it
// wakes; a state set without a notification is shown at once on the next frame. Leave the
// Toggle's own checkmark unset.
#pragma once

#include "engine/core/event.h"
#include "engine/media/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

class ToggleQuad : public engine::Component {
 public:
  float scaleReduction = 0.9f;              // scene data
  engine::ui::Image* checkMark = nullptr;   // scene data
  engine::ui::Image* background = nullptr;  // scene data
  engine::SpriteRef offCheckMark, onCheckMark;
  engine::SpriteRef pressedSprite, releasedSprite;  // the background off and on

  void OnChange();
  bool Animating() const { return needToUpdate; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void Changed(bool) { OnChange(); }
  void ShowState();

  float counter = 0;
  bool activated = false;
  bool needToUpdate = false;
  engine::ui::Toggle* toggle = nullptr;
  float maxTime = 0.3f;
  engine::Vec2 normalSize{}, pressedSize{};
  engine::ui::RectTransform* rectTransform = nullptr;
  bool ready = false;
  engine::Connection changeConnection;
};
