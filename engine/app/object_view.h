// What the automation sees of an object: whether it shows, where it is on the logical canvas,
// and what its widgets hold. Read through the UI components when the object has them; an object
// without a rect transform has no rect and cannot be pressed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

struct LogicalRect {
  float x = 0, y = 0, width = 0, height = 0;  // top-left corner, y down
  float center_x() const { return x + width * 0.5f; }
  float center_y() const { return y + height * 0.5f; }
};

struct ObjectView {
  bool visible = false;             // active in its hierarchy and drawn (not faded out)
  std::optional<LogicalRect> rect;  // axis-aligned bounds on the logical canvas
  // What is really drawn, where it is smaller than the rect: a label's block of lines (as last
  // drawn), a picture whose aspect is kept.
  std::optional<LogicalRect> drawn;
  std::optional<std::string> text;    // a text label's text
  std::optional<std::string> sprite;  // an image's sprite name
  std::optional<bool> interactable;   // a button's, slider's or toggle's interactable flag
  std::optional<int> particles;       // a particle effect's live particles
};

ObjectView view_object(const Object& object);

// The first object of the activated scenes (in load order, hierarchy order within) named by
// `path` whose view `accept` takes: "B" is any object named B; "A/B" an object B anywhere below
// an object named A; and so on. Objects not active in their hierarchy are looked at only with
// `include_inactive`.
const Object* find_object(const World& world, std::string_view path,
                          const std::function<bool(const ObjectView&)>& accept,
                          bool include_inactive = false);
// The first visible object named by `path`.
const Object* find_visible_object(const World& world, std::string_view path);

}  // namespace engine
