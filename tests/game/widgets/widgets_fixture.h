// A canvas with its ButtonController and the pointer input, on the fixed 1/60 s clock, and
// builders for the pressable buttons with their scene data set before they wake.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/input.h"
#include "engine/ui/ui_fixture.h"
#include "game/widgets/ButtonController.h"
#include "game/widgets/QuadButton.h"

namespace testing_support {

class WidgetTest : public UiTest {
 protected:
  WidgetTest() : input(world) { controller = &canvas_object->add_component<ButtonController>(); }

  // Builds with the creation calls held back, as a scene builder does.
  engine::Object& make(const std::function<engine::Object&()>& build) {
    return world.instantiate(build);
  }

  // A pressable image with a Button whose clicks are counted in `clicks`.
  engine::ui::Image& pressable(const std::string& name, float x, float y, float w, float h) {
    auto& img = image(*canvas_object, name, x, y, w, h, {255, 255, 255, 255});
    auto& button = img.object().add_component<engine::ui::Button>();
    connections.push_back(button.on_click.connect([this, name] { clicks.push_back(name); }));
    return img;
  }

  QuadButton& quad(const std::string& name, float x, float y, float w = 200, float h = 100) {
    QuadButton* out = nullptr;
    make([&]() -> engine::Object& {
      auto& img = pressable(name, x, y, w, h);
      img.sprite = raised;
      out = &img.object().add_component<QuadButton>();
      out->scaleReduction = 0.8f;
      out->pressedSprite = sunk;
      out->releasedSprite = raised;
      return img.object();
    });
    return *out;
  }

  engine::Vec2 size_of(const engine::Component& c) {
    return c.get_component<engine::ui::RectTransform>()->size();
  }

  engine::SpriteRef raised = solid_sprite({200, 60, 60, 255});
  engine::SpriteRef sunk = solid_sprite({120, 30, 30, 255});
  engine::ui::Input input;
  ButtonController* controller = nullptr;
  std::vector<std::string> clicks;
  std::vector<engine::Connection> connections;
};

}  // namespace testing_support
