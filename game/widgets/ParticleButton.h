// Bubbles rising through a rectangle behind a button. Each particle waits a random time of up
// to spawnTime (5 s) hidden at the bottom edge of `area`, then rises at `speed` canvas units
// per second, turning at rotationSpeed degrees per second and pulsing in size between minSize
// and maxSize; past the top edge it starts again at the bottom. The button itself breathes
// between 1 and 1.1 times its scale every 2 s, and `background` (optional) turns at
// backgroundSpeed. Positions are canvas positions, so the particles may live anywhere.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

class ParticleButton : public engine::Component {
 public:
  std::vector<engine::ui::RectTransform*> particles;  // scene data
  engine::ui::RectTransform* area = nullptr;
  float speed = 100, rotationSpeed = 45, minSize = 0.5f, maxSize = 1;
  engine::Object* background = nullptr;  // optional
  float backgroundSpeed = 0;

 protected:
  void start() override;
  void update() override;

 private:
  void PlaceAtBottom(engine::ui::RectTransform& particle);
  void Spawn(float dt);
  void Rise(size_t i, float dt);

  float spawnTime = 5;
  std::vector<float> spawnCounter;
  bool allSpawned = false;
  bool ready = false;
};
