// Scrolls the main texture of gradientMat sideways, one full width every
// timeToCompleteGradientAnimation seconds of game time: the settings' moving gradient.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/fx/material.h"

class SettingsUI : public engine::Component {
 public:
  std::shared_ptr<engine::fx::Material> gradientMat;  // scene data
  float timeToCompleteGradientAnimation = 8;

 protected:
  void start() override;
  void update() override;

 private:
  float timer = 0;
  bool ready = false;
};
