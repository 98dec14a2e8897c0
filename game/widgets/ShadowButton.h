// A button that sinks into its drop shadow: while pressed it moves down by the shadow's depth
// and the shadow shrinks to nothing; on release both come back. Each animation lasts 0.5 s.
// Only the shadow's vertical offset moves the button; the horizontal one moves the shadow only.
#pragma once

#include "engine/ui/graphic.h"
#include "game/widgets/TheChosenOneButton.h"

class ShadowButton : public TheChosenOneButton {
 public:
  bool isLocal = true;  // scene data: animate the local position, else the canvas position

 protected:
  void start() override;
  void update() override;
  void Rest() override;

 private:
  engine::Vec2 Position() const;
  void SetPosition(engine::Vec2 position);

  engine::ui::DropShadow* shadow = nullptr;
  engine::ui::RectTransform* rectTransform = nullptr;
  engine::Vec2 originalPosition{};
  float shadow_x_offset = 0, shadow_y_offset = 0;
  float maxTime = 0.5f;
  bool ready = false;
};
