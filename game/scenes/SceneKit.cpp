/*
 * Turns short calls into finished widgets: the builders create a child object, place its rect, add
 * the engine components that draw it or take its clicks, and return a reference for the caller to
 * adjust or connect. Buttons, badges and the progress bar start from AddImage, which rests on
 * Place, while overlays go through AddCanvas and Stretch. Pictures and fonts are looked up through
 * the world's Resources service; a world without one still gets its widgets, with null sprites and
 * relative font paths.
 */
#include "game/scenes/SceneKit.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/media/audio.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/window_fill.h"
#include "game/widgets/ButtonController.h"
#include "game/widgets/FancyButton.h"
#include "game/widgets/QuadButton.h"

namespace Tintwise::Scenes {

// Because the pivot equals the anchor, a position of zero puts the object flush against that
// corner, edge or centre of the parent. For example, anchor {1, 1} with position {-60, -70} in a
// 1080 x 1920 parent puts the right edge at 1020 and the bottom at 1850.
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
  // With the anchors on opposite corners, the size delta is the difference from the parent's size,
  // so zero keeps both equal when the parent resizes.
  rect.set_size_delta({0, 0});
  return rect;
}

engine::ui::Canvas& AddCanvas(engine::Object& object, int sortingOrder) {
  auto& canvas = object.add_component<engine::ui::Canvas>();
  canvas.sorting_order = sortingOrder;
  Stretch(object);
  // Every canvas sinks its own buttons; one with none has nothing to do.
  object.add_component<ButtonController>();
  return canvas;
}

// The art's buttons come with a pressed picture: the press swaps to it and sinks a little.
static void SinkWithPressedArt(engine::ui::Image& body, const std::string& art) {
  auto& quad = body.object().add_component<QuadButton>();
  quad.scaleReduction = 0.94f;
  // The released look is read from the body, so its sprite must be set before this runs. The
  // pressed one is found by name: "buttons/round_blue" needs a "buttons/round_blue_pressed" beside
  // it.
  quad.releasedSprite = body.sprite;
  quad.pressedSprite = UiSprite(body.object().world(), art + "_pressed");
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
  label.shrink_to_fit = true;
  // Integer arithmetic rounds the floor down: size 56 gives 42, and size 82 gives 61.
  label.min_font_size = size * 3 / 4;
  label.set_text(std::move(text));
  return label;
}

engine::ui::Text& AddLabel(engine::Object& parent, std::string name, engine::text::Phrase phrase,
                           int size, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box,
                           engine::Rgba color) {
  // The explicit std::string selects the fixed-text overload, which does all the layout; the
  // phrase then replaces that text.
  auto& label =
      AddLabel(parent, std::move(name), std::string(), size, anchor, position, box, color);
  label.set_phrase(std::move(phrase));
  return label;
}

engine::ui::Slider& AddProgressBar(engine::Object& parent, std::string name, engine::Vec2 anchor,
                                   engine::Vec2 position, engine::Vec2 size) {
  engine::World& world = parent.world();
  auto& track = AddImage(parent, std::move(name), UiSprite(world, "panels/slider_track"), anchor,
                         position, size);
  track.raycast_target = false;
  auto& fill = AddImage(track.object(), "Fill", UiSprite(world, "panels/slider_fill"), {0, 0.5f},
                        {0, 0}, size);
  fill.raycast_target = false;
  auto& slider = track.object().add_component<engine::ui::Slider>();
  slider.set_interactable(false);
  slider.disabled_color = {255, 255, 255, 255};
  // AddImage has already given the fill a rect through Place, so it is fetched and changed here,
  // not added again.
  auto* fillRect = fill.object().get_component<engine::ui::RectTransform>();
  // Both anchors sit on the track's left edge and span its height. With a zero size delta the fill
  // starts with no width, which matches the value 0 set below.
  fillRect->set_anchors({0, 0}, {0, 1});
  fillRect->pivot = {0, 0.5f};
  fillRect->set_size_delta({0, 0});
  slider.fill_rect = fillRect;
  slider.set_value_without_notify(0);
  return slider;
}

engine::ui::Button& AddRoundButton(engine::Object& parent, std::string name,
                                   const std::string& color, const std::string& glyph,
                                   engine::Vec2 anchor, engine::Vec2 position, float width) {
  engine::World& world = parent.world();
  // Keeps the proportions of the 176 x 192 art: a width of 180 gives a height of about 196.
  const engine::Vec2 size{width, width * 192 / 176};
  auto& body = AddImage(parent, std::move(name), UiSprite(world, "buttons/round_" + color), anchor,
                        position, size);
  // The glyph is raised to sit on the disc, not on the lip below it. As 0.45 is both anchor and
  // pivot, the lift is 5% of the height difference: at width 180, a 108 glyph in a 196 body sits
  // about 4 units above the middle.
  auto& symbol = AddImage(body.object(), "Glyph", UiSprite(world, "glyphs/" + glyph), {0.5f, 0.45f},
                          {0, 0}, {width * 0.6f, width * 0.6f});
  symbol.raycast_target = false;
  SinkWithPressedArt(body, "buttons/round_" + color);
  return body.object().add_component<engine::ui::Button>();
}

engine::ui::Button& AddWideButton(engine::Object& parent, std::string name,
                                  const std::string& color, engine::text::Phrase label,
                                  engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  engine::World& world = parent.world();
  auto& body = AddImage(parent, std::move(name), UiSprite(world, "buttons/button_" + color), anchor,
                        position, size);
  // The font follows the button's height, with the fraction dropped: 230 gives 82, 180 gives 64
  // and the default 154 gives 55. The box is narrower than the body, so a long translation shrinks
  // before it reaches the edges.
  auto& text = AddLabel(body.object(), "Label", std::move(label), static_cast<int>(size.y * 0.36f),
                        {0.5f, 0.45f}, {0, 0}, {size.x * 0.86f, size.y * 0.7f});
  auto& shadow = text.object().add_component<engine::ui::DropShadow>();
  shadow.offset = {0, 3};
  // White on the light grey body does not read: that body takes the panels' ink.
  if (color == "grey") {
    text.color = kInk;
    shadow.color = {255, 255, 255, 150};
  }
  SinkWithPressedArt(body, "buttons/button_" + color);
  return body.object().add_component<engine::ui::Button>();
}

engine::ui::Button& AddPictureButton(engine::Object& parent, std::string name,
                                     const std::string& picture, engine::Vec2 anchor,
                                     engine::Vec2 position, engine::Vec2 size) {
  auto& image =
      AddImage(parent, std::move(name), UiSprite(parent.world(), picture), anchor, position, size);
  image.preserve_aspect = true;
  // This kind has a single picture and no pressed one, so it takes FancyButton where the round and
  // wide buttons take QuadButton.
  image.object().add_component<FancyButton>();
  return image.object().add_component<engine::ui::Button>();
}

engine::ui::Button& AddSwatchButton(engine::Object& row, std::string name, float size) {
  // Each slot is placed at the row's centre, so several slots in one row overlap until something
  // else positions them.
  auto& slot = AddImage(row, std::move(name), nullptr, {0.5f, 0.5f}, {0, 0}, {size, size});
  slot.preserve_aspect = true;
  slot.object().add_component<FancyButton>();
  auto& button = slot.object().add_component<engine::ui::Button>();
  button.disabled_color = {255, 255, 255, 255};  // a spent slot is made invisible instead
  return button;
}

engine::Object& AddOverlay(engine::Object& parent, std::string name, int sortingOrder) {
  engine::Object& overlay = parent.create_child(std::move(name));
  AddCanvas(overlay, sortingOrder);
  auto& backdrop = overlay.add_component<engine::ui::Image>();
  backdrop.color = {20, 24, 48, kOverlayDim};       // takes the pointer: nothing below is pressed
  overlay.add_component<engine::ui::WindowFill>();  // dims the whole window
  // Hidden once its own components are in place; whoever opens the overlay must activate it.
  // Children can still be added to the returned object meanwhile.
  overlay.set_active(false);
  return overlay;
}

engine::ui::Text& AddBadgeLabel(engine::Object& parent, std::string name, std::string text,
                                const std::string& color, engine::Vec2 anchor,
                                engine::Vec2 position, float width) {
  // The round art is 176 x 192: its lip is below the disc, so the digits sit a little high.
  const engine::Vec2 size{width, width * 192 / 176};
  auto& badge =
      AddImage(parent, std::move(name), UiSprite(parent.world(), "buttons/round_" + color), anchor,
               position, size);
  badge.raycast_target = false;
  engine::Object& object = badge.object();
  // The text goes on the badge's own object, so it shares the badge's rect; AddLabel would create
  // a child with a box of its own.
  auto& label = object.add_component<engine::ui::Text>();  // drawn after the badge: over it
  label.font_path = FontPath(parent.world());
  label.font_size = static_cast<int>(width * 0.5f);
  label.alignment = engine::ui::Alignment::MiddleCenter;
  label.shrink_to_fit = true;
  label.set_text(std::move(text));
  return label;
}

static const engine::Resources* ResourcesOf(engine::World& world) {
  return world.service<engine::Resources>();
}

std::string UiSpritePath(const std::string& path) {
  return "Sprites/ui/" + path;
}

// Gives a null sprite when the world has no Resources service, so callers can build their layout
// without checking.
engine::SpriteRef UiSprite(engine::World& world, const std::string& path) {
  const engine::Resources* resources = ResourcesOf(world);
  return resources ? resources->load_sprite(UiSpritePath(path)) : nullptr;
}

std::filesystem::path FontPath(engine::World& world, bool bold) {
  const engine::Resources* resources = ResourcesOf(world);
  const char* file = bold ? "Fonts/Comfortaa-Bold.ttf" : "Fonts/Comfortaa-Regular.ttf";
  // The file's existence is not checked here. Without Resources the path stays relative, so it
  // depends on the working directory.
  return resources ? resources->root() / file : std::filesystem::path(file);
}

std::vector<Core::SoundData> SoundTable(engine::World& world) {
  std::vector<Core::SoundData> table;
  const auto* resources = world.service<engine::Resources>();
  for (size_t i = 0; i < Core::kSoundNames.size(); ++i) {
    Core::SoundData data;
    // The index becomes the enum value, so kSoundNames must list its names in the same order as
    // Core::Sounds.
    data.sound = static_cast<Core::Sounds>(i);
    if (resources) {
      auto path = resources->find("Sounds/" + std::string(Core::kSoundNames[i]) + ".wav");
      std::string error;
      // An empty path means the file was not found: loading is skipped and the message carries no
      // detail. A failed load adds its error text. Without Resources nothing is logged.
      if (!path.empty()) data.audioClip = engine::AudioClip::load(path, &error);
      if (!data.audioClip)
        engine::log::error("Sound " + std::string(Core::kSoundNames[i]) + " has no clip" +
                           (error.empty() ? "" : ": " + error) + "; it stays silent.");
    }
    // Added even without a clip, so entry i stays the one for sound i.
    table.push_back(std::move(data));
  }
  return table;
}

}  // namespace Tintwise::Scenes
