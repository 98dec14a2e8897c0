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
#include "game/text/Texts.h"

namespace engine {
class World;
}
namespace engine::ui {
class Image;
class Canvas;
class Button;
class Slider;
}  // namespace engine::ui

namespace Tintwise::Scenes {

// The ink of the menus' panel texts (titles, phrases, labels on light panels).
inline constexpr engine::Rgba kInk{90, 60, 120, 255};

// A rect anchored at `anchor` of the parent (0..1 each way), with its pivot there too.
engine::ui::RectTransform& Place(engine::Object& object, engine::Vec2 anchor, engine::Vec2 position,
                                 engine::Vec2 size);
// A rect that stretches over the whole parent.
engine::ui::RectTransform& Stretch(engine::Object& object);

engine::ui::Canvas& AddCanvas(engine::Object& object, int sortingOrder);
engine::ui::Image& AddImage(engine::Object& parent, std::string name, engine::SpriteRef sprite,
                            engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
// A label shrinks to fit its box down to three quarters of `size`, then breaks its lines: a
// longer language stays inside. The first says a fixed text (digits, a name), the second a
// phrase in the player's language.
engine::ui::Text& AddLabel(engine::Object& parent, std::string name, std::string text, int size,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                           engine::Rgba color = {255, 255, 255, 255});
engine::ui::Text& AddLabel(engine::Object& parent, std::string name, engine::text::Phrase phrase,
                           int size, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                           engine::Rgba color = {255, 255, 255, 255});

// Buttons, one builder per kind. Each makes the engine button that takes the clicks; the
// press animation of a kind goes onto the same object here, in one place.
//   round: a round colored body with a white glyph (back, help, shop, close)
// A progress bar the player cannot drag: the art's track with its fill stretched from the left,
// at value 0.
engine::ui::Slider& AddProgressBar(engine::Object& parent, std::string name, engine::Vec2 anchor,
                                   engine::Vec2 position, engine::Vec2 size);
engine::ui::Button& AddRoundButton(engine::Object& parent, std::string name,
                                   const std::string& color, const std::string& glyph,
                                   engine::Vec2 anchor, engine::Vec2 position, float width = 150);
//   wide: a wide colored body with a label (Play, Next, Back)
engine::ui::Button& AddWideButton(engine::Object& parent, std::string name,
                                  const std::string& color, engine::text::Phrase label,
                                  engine::Vec2 anchor, engine::Vec2 position,
                                  engine::Vec2 size = {420, 154});
//   picture: a picture that is the button (the power-ups)
engine::ui::Button& AddPictureButton(engine::Object& parent, std::string name,
                                     const std::string& picture, engine::Vec2 anchor,
                                     engine::Vec2 position, engine::Vec2 size);
//   swatch: a palette slot inside a row; its sprite is set when an icon is laid out
engine::ui::Button& AddSwatchButton(engine::Object& row, std::string name, float size);

// How dark every overlay's backdrop is: enough that nothing behind reads as part of it.
inline constexpr uint8_t kOverlayDim = 225;
// A full-screen overlay on its own canvas: a dimmed backdrop that takes the pointer, hidden.
engine::Object& AddOverlay(engine::Object& parent, std::string name, int sortingOrder);

// A label on a round badge of the art's `color` (one object: the badge, then the digits over
// it), so a count or a key reads on any background.
engine::ui::Text& AddBadgeLabel(engine::Object& parent, std::string name, std::string text,
                                const std::string& color, engine::Vec2 anchor,
                                engine::Vec2 position, float width);

// The shipped assets, found in the world's data folder.
engine::SpriteRef UiSprite(engine::World& world, const std::string& path);  // Sprites/ui/<path>
std::string UiSpritePath(const std::string& path);                          // "Sprites/ui/<path>"
std::filesystem::path FontPath(engine::World& world, bool bold = true);
// One clip per sound, from the data folder's Resources/Sounds; a missing clip is logged and
// stays silent.
std::vector<Core::SoundData> SoundTable(engine::World& world);

}  // namespace Tintwise::Scenes
