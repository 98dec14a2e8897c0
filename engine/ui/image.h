// Image and RawImage: a sprite (or a whole texture) drawn into the object's rectangle.
//
//   auto& image = object.add_component<ui::Image>();
//   image.sprite = sprite;
//   image.color = {255, 255, 255, 128};          // tint and alpha
//   image.preserve_aspect = true;                // fit inside the rectangle, centred
//   image.type = ui::ImageType::Filled;          // reveal part of it:
//   image.fill_method = ui::FillMethod::Radial180;
//   image.fill_origin = ui::kOriginBottom;       // see the origins below
//   image.fill_amount = 0.5f;
//
// Without a sprite an Image draws a flat rectangle of its color. Filled origins:
// horizontal kOriginLeft / kOriginRight; vertical kOriginBottom / kOriginTop; radial 180
// kOriginBottom / kOriginLeft / kOriginTop / kOriginRight (the edge whose middle is the centre of
// the half turn), turning clockwise on screen unless fill_clockwise is false.
// With a material (fx/material.h) the uv is scaled and offset and repeats; fills ignore it.
#pragma once

#include <memory>

#include "engine/fx/material.h"
#include "engine/media/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial180 };

// Fill origins, numbered per method.
constexpr int kOriginLeft = 0;    // horizontal
constexpr int kOriginRight = 1;   // horizontal
constexpr int kOriginBottom = 0;  // vertical, radial 180
constexpr int kOriginTop = 1;     // vertical
constexpr int kRadialLeft = 1;    // radial 180
constexpr int kRadialTop = 2;     // radial 180
constexpr int kRadialRight = 3;   // radial 180

class Image : public Graphic {
 public:
  SpriteRef sprite;
  bool preserve_aspect = false;
  ImageType type = ImageType::Simple;
  FillMethod fill_method = FillMethod::Horizontal;
  int fill_origin = 0;
  float fill_amount = 1;
  bool fill_clockwise = true;
  std::shared_ptr<fx::Material> material;

  void build(DrawList& out, const DrawContext& context) override;
  // The rectangle the picture occupies in local space (smaller than the object's rectangle
  // when the aspect is preserved).
  Rect drawn_rect() const;
};

// A whole texture, or the part of it given by uv_rect {u, v, width, height}.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  Rect uv_rect{0, 0, 1, 1};
  std::shared_ptr<fx::Material> material;

  void build(DrawList& out, const DrawContext& context) override;
};

}  // namespace engine::ui
