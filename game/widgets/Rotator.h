// Turns its target about the screen's z axis at rotationSpeed degrees per second (positive:
// counter-clockwise), keeping the angle within one turn.
#pragma once

#include "engine/core/object.h"

class Rotator : public engine::Component {
 public:
  engine::Object* target = nullptr;  // scene data
  float rotationSpeed = 90;

 protected:
  void start() override;
  void update() override;

 private:
  float angle = 0;
  bool ready = false;
};
