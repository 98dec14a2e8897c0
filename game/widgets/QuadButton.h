// A button that swaps to its pressed sprite and shrinks to scaleReduction of its size while
// pressed, and swaps back and grows back on release; each animation lasts 0.3 s and leaves the
// size where it got to.
#pragma once

#include "engine/media/texture.h"
#include "engine/ui/image.h"
#include "game/widgets/TheChosenOneButton.h"

class QuadButton : public TheChosenOneButton {
 public:
  float scaleReduction = 0.9f;      // scene data
  engine::SpriteRef pressedSprite;  // scene data
  engine::SpriteRef releasedSprite;

 protected:
  void start() override;
  void update() override;
  void Rest() override;

 private:
  float maxTime = 0.3f;
  engine::Vec2 normalSize{}, pressedSize{};
  engine::ui::Image* ownImage = nullptr;
  engine::ui::RectTransform* rectTransform = nullptr;
  bool ready = false;
};
