#include "game/widgets/GifAnim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/widgets/WidgetSupport.h"

void GifAnim::awake() {
  thisImage = get_component<engine::ui::Image>();
  WidgetHas(*this, "GifAnim", thisImage != nullptr, "Image on its object");
  WidgetHas(*this, "GifAnim", framesPerSecond > 0, "framesPerSecond above 0");
  if (startInmediately) StartAnimation(float(world().time().time()));
}

void GifAnim::StartAnimation(float start) {
  playAnim = true;
  startTime = start;
  Show();
}

void GifAnim::StopAnimation() {
  playAnim = false;
  Hide();
}

void GifAnim::SetAlpha(uint8_t alpha) {
  if (thisImage) thisImage->color.a = alpha;
}

void GifAnim::Show() {
  SetAlpha(255);
}

void GifAnim::Hide() {
  SetAlpha(0);
}

void GifAnim::update() {
  if (!playAnim || !thisImage || gifFrames.empty() || framesPerSecond <= 0) return;
  // A start time in the future counts as now.
  const double elapsed = std::max(0.0, world().time().time() - startTime);
  const double shown = std::floor(elapsed * framesPerSecond);
  const double count = double(gifFrames.size());
  if (isLoop) {
    thisImage->sprite = gifFrames[size_t(std::fmod(shown, count))];
    return;
  }
  // Past the end counts as the last frame: a slow frame must not wrap into a second round.
  const size_t index = size_t(std::min(shown, count - 1));
  thisImage->sprite = gifFrames[index];
  if (index == gifFrames.size() - 1) {
    playAnim = false;
    Hide();
  }
}
