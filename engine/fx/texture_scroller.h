// Scrolls a material's main texture offset at a constant speed (texture widths per second of
// game time), wrapping into 0..1; for moving backgrounds and gradients. It is ambient motion:
// it moves at the steps of Time::ambient_time().
//
//   auto& scroll = object.add_component<fx::TextureScroller>();
//   scroll.material = gradient;
//   scroll.speed = {1.0f / 8, 0};   // one full scroll every 8 seconds
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/material.h"

namespace engine::fx {

class TextureScroller : public Component {
 public:
  std::shared_ptr<Material> material;
  Vec2 speed{0.1f, 0};

 protected:
  void update() override {
    if (!material) return;
    float dt = float(world().time().ambient_delta_time());
    Vec2 o = material->main_texture_offset();
    material->set_main_texture_offset({o.x + speed.x * dt, o.y + speed.y * dt});
  }
};

}  // namespace engine::fx
