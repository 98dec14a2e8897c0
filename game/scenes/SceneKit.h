// Small builders the scene data uses to lay widgets out: a rect placed by anchors, images,
// labels and full-screen panels, in logical canvas units (1080 x 1920, y down).
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/object.h"
#include "engine/media/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/SoundManager.h"

namespace engine {
class World;
}
namespace engine::ui {
class Image;
class Canvas;
}  // namespace engine::ui

namespace Tintwise::Scenes {

// A rect anchored at `anchor` of the parent (0..1 each way), with its pivot there too.
engine::ui::RectTransform& Place(engine::Object& object, engine::Vec2 anchor, engine::Vec2 position,
                                 engine::Vec2 size);
// A rect that stretches over the whole parent.
engine::ui::RectTransform& Stretch(engine::Object& object);

engine::ui::Canvas& AddCanvas(engine::Object& object, int sortingOrder);
engine::ui::Image& AddImage(engine::Object& parent, std::string name, engine::SpriteRef sprite,
                            engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
engine::ui::Text& AddLabel(engine::Object& parent, std::string name, std::string text, int size,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                           engine::Rgba color = {255, 255, 255, 255});

// The shipped assets, found in the world's data folder.
engine::SpriteRef UiSprite(engine::World& world, const std::string& path);  // Sprites/ui/<path>
std::filesystem::path FontPath(engine::World& world, bool bold = true);
// One clip per sound, from the data folder's Resources/Sounds; a missing clip is logged and
// stays silent.
std::vector<Core::SoundData> SoundTable(engine::World& world);

}  // namespace Tintwise::Scenes
