#include "game/scenes/SceneKit.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/media/audio.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace Tintwise::Scenes {

engine::ui::RectTransform& Place(engine::Object& object, engine::Vec2 anchor, engine::Vec2 position,
                                 engine::Vec2 size) {
  auto& rect = object.add_component<engine::ui::RectTransform>();
  rect.set_anchor(anchor);
  rect.pivot = anchor;
  rect.set_size(size);
  rect.set_anchored_position(position);
  return rect;
}

engine::ui::RectTransform& Stretch(engine::Object& object) {
  auto& rect = object.add_component<engine::ui::RectTransform>();
  rect.set_anchors({0, 0}, {1, 1});
  rect.set_size_delta({0, 0});
  return rect;
}

engine::ui::Canvas& AddCanvas(engine::Object& object, int sortingOrder) {
  auto& canvas = object.add_component<engine::ui::Canvas>();
  canvas.sorting_order = sortingOrder;
  Stretch(object);
  return canvas;
}

engine::ui::Image& AddImage(engine::Object& parent, std::string name, engine::SpriteRef sprite,
                            engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  engine::Object& object = parent.create_child(std::move(name));
  Place(object, anchor, position, size);
  auto& image = object.add_component<engine::ui::Image>();
  image.sprite = std::move(sprite);
  return image;
}

engine::ui::Text& AddLabel(engine::Object& parent, std::string name, std::string text, int size,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                           engine::Rgba color) {
  engine::Object& object = parent.create_child(std::move(name));
  Place(object, anchor, position, box);
  auto& label = object.add_component<engine::ui::Text>();
  label.font_path = FontPath(parent.world());
  label.font_size = size;
  label.alignment = engine::ui::Alignment::MiddleCenter;
  label.color = color;
  label.set_text(std::move(text));
  return label;
}

static const engine::Resources* ResourcesOf(engine::World& world) {
  return world.service<engine::Resources>();
}

engine::SpriteRef UiSprite(engine::World& world, const std::string& path) {
  const engine::Resources* resources = ResourcesOf(world);
  return resources ? resources->load_sprite("Sprites/ui/" + path) : nullptr;
}

std::filesystem::path FontPath(engine::World& world, bool bold) {
  const engine::Resources* resources = ResourcesOf(world);
  const char* file = bold ? "Fonts/Comfortaa-Bold.ttf" : "Fonts/Comfortaa-Regular.ttf";
  return resources ? resources->root() / file : std::filesystem::path(file);
}

std::vector<Core::SoundData> SoundTable(engine::World& world) {
  std::vector<Core::SoundData> table;
  const auto* resources = world.service<engine::Resources>();
  for (size_t i = 0; i < Core::kSoundNames.size(); ++i) {
    Core::SoundData data;
    data.sound = static_cast<Core::Sounds>(i);
    if (resources) {
      auto path = resources->find("Sounds/" + std::string(Core::kSoundNames[i]) + ".wav");
      std::string error;
      if (!path.empty()) data.audioClip = engine::AudioClip::load(path, &error);
      if (!data.audioClip)
        engine::log::error("Sound " + std::string(Core::kSoundNames[i]) + " has no clip" +
                           (error.empty() ? "" : ": " + error) + "; it stays silent.");
    }
    table.push_back(std::move(data));
  }
  return table;
}

}  // namespace Tintwise::Scenes
