// Materials: a main texture with an offset and a scale applied to the uv of what draws with it.
// An ui::Image or ui::RawImage with a material draws the material's main texture (or its own
// sprite when the material has none) with uv' = uv * scale + offset, repeating across the edges,
// so moving the offset scrolls the picture:
//
//   auto gradient = std::make_shared<fx::Material>();
//   gradient->main_texture = texture;
//   image.material = gradient;
//   gradient->set_main_texture_offset({timer, 0});   // wraps into 0..1
//
// A material is shared by everything that uses it; a TextureScroller (fx/texture_scroller.h)
// moves the offset at a constant speed.
#pragma once

#include <cmath>
#include <memory>

#include "engine/media/renderer.h"
#include "engine/media/texture.h"

namespace engine::fx {

class Material {
 public:
  std::shared_ptr<Texture> main_texture;

  Vec2 main_texture_offset() const { return offset_; }
  // Keeps only the fraction: an offset of 1.25 draws like 0.25.
  void set_main_texture_offset(Vec2 offset) {
    offset_ = {offset.x - std::floor(offset.x), offset.y - std::floor(offset.y)};
  }
  Vec2 main_texture_scale() const { return scale_; }
  void set_main_texture_scale(Vec2 scale) { scale_ = scale; }

 private:
  Vec2 offset_{0, 0};
  Vec2 scale_{1, 1};
};

}  // namespace engine::fx
