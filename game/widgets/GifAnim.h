// A frame-by-frame animation on the image of its object: gifFrames shown at framesPerSecond
// from a start time on the game clock. A looping one cycles; one that does not loop stops and
// hides itself as soon as its last frame comes up, also when a long frame skips past it.
// StartAnimation() starts it (startInmediately starts it at creation); Show() and Hide() set
// the image's alpha only.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/media/texture.h"
#include "engine/ui/image.h"

class GifAnim : public engine::Component {
 public:
  std::vector<engine::SpriteRef> gifFrames;  // scene data
  float framesPerSecond = 24;
  bool isLoop = false;
  bool startInmediately = false;

  void StartAnimation(float startTime);
  void StopAnimation();
  void Show();
  void Hide();
  bool Playing() const { return playAnim; }

 protected:
  void awake() override;
  void update() override;

 private:
  void SetAlpha(uint8_t alpha);

  engine::ui::Image* thisImage = nullptr;
  float startTime = 0;
  bool playAnim = false;
};
