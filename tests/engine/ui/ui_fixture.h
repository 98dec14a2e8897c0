// A world with one root canvas, helpers to place images on it, and a headless renderer at the
// logical resolution (1 output pixel = 1 logical unit) to check pixels.
#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "engine/media/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/world_fixture.h"

namespace testing_support {

// Gives UI tests a ready canvas and a way to read back pixels. A test places rectangles or images
// under canvas_object, then calls draw(), which draws the world and returns a screenshot. The
// canvas is built in the constructor, so it exists before a derived SetUp runs. Color helpers
// outside the class compare and print the results.
inline engine::SpriteRef solid_sprite(engine::Rgba color, int w = 8, int h = 8) {
  return engine::Sprite::from_image("solid", engine::Image(w, h, color));
}

class UiTest : public WorldTest {
 protected:
  UiTest() {
    canvas_object = &scene->create_object("Canvas");
    canvas = &canvas_object->add_component<engine::ui::Canvas>();
  }

  // A rectangle with its top-left corner at (x, y) in canvas coordinates.
  engine::Object& rect(engine::Object& parent, const std::string& name, float x, float y, float w,
                       float h) {
    engine::Object& o = parent.create_child(name);
    auto& rt = o.add_component<engine::ui::RectTransform>();
    // With anchor and pivot both at the parent's top-left, the anchored position is simply the
    // offset of the top-left corner.
    rt.set_anchor({0, 0});
    rt.pivot = {0, 0};
    rt.set_size({w, h});
    rt.set_anchored_position({x, y});
    return o;
  }

  engine::ui::Image& image(engine::Object& parent, const std::string& name, float x, float y,
                           float w, float h, engine::Rgba color) {
    auto& img = rect(parent, name, x, y, w, h).add_component<engine::ui::Image>();
    img.color = color;
    return img;
  }

  // Keeps the renderer between calls of the same size and builds a new one when the size changes.
  // It does not tick the world, so tests that need a frame to pass must run it themselves.
  engine::Image draw(int width = engine::kLogicalWidth, int height = engine::kLogicalHeight) {
    if (!renderer || renderer->output_width() != width || renderer->output_height() != height)
      renderer = engine::make_headless_renderer(width, height);
    engine::ui::draw_world(world, *renderer);
    return renderer->screenshot();
  }

  engine::Object* canvas_object = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  std::unique_ptr<engine::Renderer> renderer;
};

inline bool near(engine::Rgba a, engine::Rgba b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace testing_support

namespace engine {
// Lives in namespace engine so that GoogleTest finds it by argument-dependent lookup when a
// comparison fails.
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine
