// The widget gallery (`tintwise --scene gallery`): every button, toggle and decorative widget of
// game/widgets in its states, each on its own named object so a script can press it and take
// its picture alone. It carries its own sound manager, so presses are heard without the game's
// start-up scene. The "gallery" dump section lists each widget's state and the clicks so far.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/media/audio.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/frame/ManagersInit.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"
#include "game/widgets/ButtonFeedback.h"
#include "game/widgets/FancyButton.h"
#include "game/widgets/GifAnim.h"
#include "game/widgets/PanelColorChanges.h"
#include "game/widgets/ParticleButton.h"
#include "game/widgets/QuadButton.h"
#include "game/widgets/Rotator.h"
#include "game/widgets/SettingsUI.h"
#include "game/widgets/ShadowButton.h"
#include "game/widgets/ToggleButton.h"
#include "game/widgets/ToggleController.h"
#include "game/widgets/ToggleQuad.h"

namespace Tintwise::Scenes {
namespace {

using engine::Object;
using engine::Rgba;
using engine::SpriteRef;
using engine::Vec2;
using Utils::Color;

// Counts the clicks of every button of the gallery and shows the last one.
class GalleryBoard : public engine::Component {
 public:
  // Left null until BuildGalleryScene has made the label; Clicked goes on counting without it.
  engine::ui::Text* status = nullptr;
  // Keyed by object name, so buttons sharing a name would share one count. A name appears here
  // only after its first click.
  std::map<std::string, int> clicks;

  // Only stores the address. The handler is connected in awake, so a button watched after the
  // board has woken would go uncounted, and the button has to outlive the list.
  void Watch(engine::ui::Button& button) { watched.push_back(&button); }
  // Connected when the board wakes, after every widget's field is set.
  void OnClick(engine::ui::Button& button, std::function<void()> action) {
    actions.push_back({&button, std::move(action)});
  }
  nlohmann::json State() const;

 protected:
  // Connects the counting handlers before the extra actions, so a button in both lists, such as
  // GifOnce, has its count connected ahead of its animation.
  void awake() override {
    for (engine::ui::Button* button : watched) {
      Object* object = &button->object();
      // Captures the object rather than its name, so the count goes under whatever name the object
      // has when the click arrives.
      connections.push_back(button->on_click.connect([this, object] { Clicked(*object); }));
    }
    for (auto& [button, action] : actions) connections.push_back(button->on_click.connect(action));
  }

 private:
  void Clicked(Object& object) {
    // operator[] starts a new name at zero, so the increment gives 1 on the first click. A third
    // press of Quad shows "Clicked: Quad (3)".
    int count = ++clicks[object.name()];
    if (status) status->set_text("Clicked: " + object.name() + " (" + std::to_string(count) + ")");
  }

  std::vector<engine::ui::Button*> watched;
  std::vector<std::pair<engine::ui::Button*, std::function<void()>>> actions;
  std::vector<engine::Connection> connections;
};

// A rect centred at `centre` of its parent's rectangle (measured from the parent's top-left).
engine::ui::RectTransform& Box(Object& object, Vec2 centre, Vec2 size) {
  // With the anchor at the parent's corner, y grows downward. A centre of {270, 360} with a size
  // of {360, 132} covers x 90 to 450 and y 294 to 426.
  auto& rect = object.add_component<engine::ui::RectTransform>();
  rect.set_anchor({0, 0});
  rect.set_size(size);
  rect.set_anchored_position(centre);
  return rect;
}

// Leaves raycast_target as the image has it, since Gallery::Button builds its pressable faces
// here; callers that want plain decoration switch it off themselves. The sprite may be null, as
// for Confetti.
engine::ui::Image& Picture(Object& parent, std::string name, SpriteRef sprite, Vec2 centre,
                           Vec2 size) {
  Object& object = parent.create_child(std::move(name));
  Box(object, centre, size);
  auto& image = object.add_component<engine::ui::Image>();
  image.sprite = std::move(sprite);
  return image;
}

// A child centred in its parent, keeping its own size.
engine::ui::Image& Centred(Object& parent, std::string name, SpriteRef sprite, Vec2 size) {
  Object& object = parent.create_child(std::move(name));
  Place(object, {0.5f, 0.5f}, {0, 0}, size);
  auto& image = object.add_component<engine::ui::Image>();
  image.sprite = std::move(sprite);
  // Keeps glyphs and ticks out of pointer hits, so a press on one lands on the button face below
  // it.
  image.raycast_target = false;
  return image;
}

// A label stretched over its parent, which it follows when the parent's size changes.
void Caption(Object& parent, const std::string& text, int size) {
  // All captions share this name. That does no harm in the dump, which is keyed by name, because a
  // label has none of the components State reports.
  Object& object = parent.create_child("Label");
  // On stretched anchors the size delta is relative to the parent: the label is as wide as the
  // button and 12 units shorter, 120 on a button 132 high.
  Stretch(object).set_size_delta({0, -12});
  auto& label = object.add_component<engine::ui::Text>();
  label.font_path = FontPath(parent.world());
  label.font_size = size;
  label.alignment = engine::ui::Alignment::MiddleCenter;
  label.set_text(text);
}

// A small name under a widget.
void Note(Object& canvas, const std::string& text, Vec2 centre) {
  // Takes half of the 300 by 40 box off the centre to get its corner: a centre of {205, 1250}
  // becomes {55, 1230}.
  AddLabel(canvas, "Note" + text, text, 26, {0, 0}, {centre.x - 150, centre.y - 20}, {300, 40},
           {110, 90, 140, 255});
}

// The context handed to the Add functions. It holds only references and lives on the stack of
// BuildGalleryScene, so a click handler that runs later must capture the widget it needs, not this
// struct.
struct Gallery {
  engine::World& world;
  Object& canvas;
  GalleryBoard& board;

  SpriteRef Ui(const std::string& path) const { return UiSprite(world, path); }

  // A button with its picture; the board counts its clicks.
  engine::ui::Image& Button(const std::string& name, const std::string& sprite, Vec2 centre,
                            Vec2 size, Object* parent = nullptr) {
    // Without a parent the button goes on the canvas, and the centre is then measured from the
    // canvas's top-left corner.
    engine::ui::Image& image = Picture(parent ? *parent : canvas, name, Ui(sprite), centre, size);
    board.Watch(image.object().add_component<engine::ui::Button>());
    return image;
  }

  void Heading(const std::string& text, float y) {
    AddLabel(canvas, "Heading" + text, text, 44, {0, 0}, {60, y}, {600, 60}, {70, 60, 110, 255})
        .alignment = engine::ui::Alignment::MiddleLeft;
  }
};

// Stars thrown out around a FancyButton after each release; off until the first one.
Object& Lines(Gallery& g, Object& button, Vec2 size) {
  // Expects the size of the button it decorates, because the star positions are fractions of it.
  // The object is stretched over the button, so both share the same top-left corner.
  Object& lines = button.create_child("Lines");
  Stretch(lines);
  // One group over the four stars lets the clip fade them together instead of star by star.
  lines.add_component<engine::ui::CanvasGroup>();
  // Values below 0 or above 1 lie outside the button. On a 360 by 132 button the first star is
  // centred at {-28.8, 13.2} and the second at {388.8, 13.2}, just past the left and right edges.
  const Vec2 spots[] = {{-0.08f, 0.1f}, {1.08f, 0.1f}, {-0.1f, 0.9f}, {1.1f, 0.9f}};
  for (int i = 0; i < 4; ++i) {
    auto& star = Picture(lines, "Star" + std::to_string(i + 1), g.Ui("icons/star"),
                         {spots[i].x * size.x, spots[i].y * size.y}, {48, 48});
    star.raycast_target = false;
  }
  // Both tracks last 0.45 seconds, so the stars reach full size at the moment they become
  // invisible, and nothing pops when the burst ends.
  engine::fx::Clip burst;
  burst.track(engine::fx::Property::Scale)
      .key(0, {0.85f, 0.85f})
      .key(0.45f, {1.15f, 1.15f}, engine::fx::Ease::OutQuad);
  burst.track(engine::fx::Property::Alpha).key(0, {1}).key(0.45f, {0}, engine::fx::Ease::InQuad);
  lines.add_component<engine::fx::Animator>().add_state("Burst", burst);
  lines.set_active(false);
  return lines;
}

// Two columns centred at x 270 and 810 hold the wide buttons, spanning 90 to 450 and 630 to 990.
// The look of a press comes from the component added to each button; the click itself comes from
// the engine button that Gallery::Button adds.
void AddButtons(Gallery& g) {
  g.Heading("Buttons", 250);
  const Vec2 wide{360, 132};

  auto& fancy = g.Button("Fancy", "buttons/button_green", {270, 360}, wide);
  Caption(fancy.object(), "Fancy", 46);
  fancy.object().add_component<FancyButton>().linesGo = &Lines(g, fancy.object(), wide);

  auto& quad = g.Button("Quad", "buttons/button_blue", {810, 360}, wide);
  Caption(quad.object(), "Quad", 46);
  auto& quadButton = quad.object().add_component<QuadButton>();
  quadButton.scaleReduction = 0.94f;
  // The picture's own starting sprite doubles as the released look, so the name of the artwork is
  // written once.
  quadButton.releasedSprite = quad.sprite;
  quadButton.pressedSprite = g.Ui("buttons/button_blue_pressed");

  auto& shadow = g.Button("Shadow", "buttons/button_orange", {270, 540}, wide);
  Caption(shadow.object(), "Shadow", 46);
  auto& drop = shadow.object().add_component<engine::ui::DropShadow>();
  drop.offset = {6, 16};
  drop.color = {90, 50, 20, 110};
  shadow.object().add_component<ShadowButton>();

  // A Quad button that cannot be pressed: dimmed with its label, it neither sinks nor clicks.
  auto& disabled = g.Button("Disabled", "buttons/button_blue", {810, 540}, wide);
  Caption(disabled.object(), "Disabled", 46);
  // The board still watches this button, but as it gives no clicks, its name stays out of the
  // dump's "clicks" while its size and position are listed under "widgets".
  disabled.object().get_component<engine::ui::Button>()->set_interactable(false);
  auto& disabledQuad = disabled.object().add_component<QuadButton>();
  disabledQuad.releasedSprite = disabled.sprite;
  disabledQuad.pressedSprite = g.Ui("buttons/button_blue_pressed");

  auto& feedback = g.Button("Feedback", "buttons/round_pink", {180, 730}, {154, 168});
  Centred(feedback.object(), "Glyph", g.Ui("glyphs/home"), {84, 84});
  feedback.object().add_component<ButtonFeedback>();

  // The main action of the screen: Enter or Space presses it as well.
  auto& ok = g.Button("Default", "buttons/button_purple", {620, 730}, {560, 150});
  Caption(ok.object(), "OK  (Enter, Space)", 42);
  ok.object().add_component<FancyButton>();
  ok.object().add_component<engine::ui::DefaultButton>();

  // Overlapping: a press on the shared part sinks only the one drawn on top.
  auto& under = g.Button("Under", "buttons/button_red", {380, 910}, wide);
  Caption(under.object(), "Under", 46);
  // Created after Under, so it is drawn over it. Under covers x 200 to 560 and y 844 to 976, Over
  // x 460 to 820 and y 864 to 996: the shared part is x 460 to 560, y 864 to 976.
  auto& over = g.Button("Over", "buttons/button_pink", {640, 930}, wide);
  Caption(over.object(), "Over", 46);
  for (auto* image : {&under, &over}) {
    auto& button = image->object().add_component<QuadButton>();
    button.scaleReduction = 0.94f;
    button.releasedSprite = image->sprite;
    button.pressedSprite =
        g.Ui(image == &under ? "buttons/button_red_pressed" : "buttons/button_pink_pressed");
  }
}

// A soft white disc: the fill that ripples out behind a switch's tick.
SpriteRef Disc(int size) {
  // Drawn in code as plain white, so that a switch can tint it with its own fill color.
  engine::Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measures from the middle of the pixel, hence the added half; without it the disc would sit
      // half a pixel off centre.
      float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
      // Distance inward from the rim, negative outside the circle. The factor of 128 turns it into
      // a soft edge about two pixels wide: half a pixel inside gives alpha 64, two pixels or more
      // give 255, and the clamp keeps the outside at 0.
      float edge = size * 0.5f - std::sqrt(dx * dx + dy * dy);
      image.at(x, y) = {255, 255, 255, uint8_t(std::clamp(edge * 128.0f, 0.0f, 255.0f))};
    }
  return engine::Sprite::from_image("gallery/disc", std::move(image));
}

// Built on an engine button, so its presses are counted by the board, unlike those of the switches
// and quad toggles, which carry an engine toggle instead.
void AddToggleButton(Gallery& g, const std::string& name, float x, bool off) {
  auto& image = g.Button(name, "buttons/round_orange", {x, 1140}, {154, 168});
  auto& tick = Centred(image.object(), "Tick", g.Ui("icons/tick_on"), {88, 88});
  auto& toggle = image.object().add_component<ToggleButton>();
  toggle.scaleReduction = 0.92f;
  toggle.releasedSprite = image.sprite;
  toggle.pressedSprite = g.Ui("buttons/round_orange_pressed");
  toggle.onCheckMark = tick.sprite;
  toggle.offCheckMark = g.Ui("icons/tick_off");
  toggle.checkMark = &tick;
  // Comes last, when both faces, both marks and the image that shows the mark have been set.
  if (off) toggle.SetPressed();
}

// A standard toggle with a transparent face to press; its look is drawn by its children.
engine::ui::Toggle& ToggleFace(Gallery& g, const std::string& name, Vec2 centre, Vec2 size,
                               bool on) {
  // Makes no engine button, so the board counts no clicks here; the dump reports the toggle's "on"
  // value instead.
  Object& object = g.canvas.create_child(name);
  Box(object, centre, size);
  // Alpha 0 hides the face, but the image is still there to receive the press. The children that
  // draw the look have their own raycasts off, so this is the part that gets hit.
  object.add_component<engine::ui::Image>().color = {255, 255, 255, 0};
  auto& toggle = object.add_component<engine::ui::Toggle>();
  // Sets the starting state without raising the change event, so building the scene does not pass
  // for a user's press.
  toggle.set_is_on_without_notify(on);
  return toggle;
}

void AddSwitch(Gallery& g, const std::string& name, float x, bool on, const SpriteRef& disc) {
  engine::ui::Toggle& toggle = ToggleFace(g, name, {x, 1140}, {150, 150}, on);
  Object& object = toggle.object();
  // The creation order is the drawing order: background first, then the fill, then the tick, which
  // keeps the colored disc behind the mark.
  toggle.target_graphic = &Centred(object, "Background", g.Ui("panels/case"), {150, 150});
  auto& fill = Centred(object, "Fill", disc, {112, 112});
  auto& tick = Centred(object, "Tick", g.Ui("icons/tick_on"), {96, 96});
  auto& look = object.add_component<ToggleController>();
  look.fillImage = &fill;
  look.checkMark = &tick;
  look.onCheckMark = g.Ui("icons/tick_on");
  look.offCheckMark = g.Ui("icons/tick_off");
  // These colors run from 0 to 1 per channel, while an image's own color, as in ToggleFace, runs
  // from 0 to 255.
  look.onBackground = {0.78f, 0.95f, 0.8f, 1};
  look.onFill = {0.45f, 0.85f, 0.5f, 1};
  look.offBackground = {0.93f, 0.88f, 0.92f, 1};
  look.offFill = {0.95f, 0.55f, 0.6f, 1};
}

void AddQuadToggle(Gallery& g, const std::string& name, float x, bool on) {
  engine::ui::Toggle& toggle = ToggleFace(g, name, {x, 1140}, {154, 168}, on);
  Object& object = toggle.object();
  // Stretched rather than centred at a fixed size, so the background follows the toggle's
  // rectangle. It gets no sprite here; its two faces are handed to ToggleQuad below.
  Object& back = object.create_child("Background");
  Stretch(back);
  auto& background = back.add_component<engine::ui::Image>();
  background.raycast_target = false;
  toggle.target_graphic = &background;
  auto& tick = Centred(object, "Tick", g.Ui("icons/tick_on"), {88, 88});
  auto& look = object.add_component<ToggleQuad>();
  look.scaleReduction = 0.9f;
  look.checkMark = &tick;
  look.background = &background;
  look.onCheckMark = g.Ui("icons/tick_on");
  look.offCheckMark = g.Ui("icons/tick_off");
  look.releasedSprite = g.Ui("buttons/round_blue");
  look.pressedSprite = g.Ui("buttons/round_blue_pressed");
}

void AddToggles(Gallery& g) {
  g.Heading("Toggles", 1010);
  AddToggleButton(g, "ToggleOn", 120, false);
  AddToggleButton(g, "ToggleOff", 290, true);
  // One sprite serves both switches. Its 112 pixels match the 112-unit fill in AddSwitch, so it is
  // drawn at its own size; change the two together.
  SpriteRef disc = Disc(112);
  AddSwitch(g, "SwitchOn", 470, true, disc);
  AddSwitch(g, "SwitchOff", 640, false, disc);
  AddQuadToggle(g, "QuadOn", 810, true);
  AddQuadToggle(g, "QuadOff", 970, false);
  // Each note is centred under its pair of toggles: 205 lies midway between 120 and 290, 555
  // between 470 and 640, 890 between 810 and 970.
  Note(g.canvas, "ToggleButton", {205, 1250});
  Note(g.canvas, "ToggleController", {555, 1250});
  Note(g.canvas, "ToggleQuad", {890, 1250});
}

void AddPanels(Gallery& g) {
  Object& panels = g.canvas.create_child("Panels");
  Box(panels, {190, 1440}, {330, 120});
  auto& changes = panels.add_component<PanelColorChanges>();
  // The centres fall at x 55, 165 and 275. With a width of 100 this leaves 5 units at either side
  // of the 330-unit row and 10 between neighbours.
  for (int i = 0; i < 3; ++i) {
    auto& panel = Picture(panels, "Panel" + std::to_string(i + 1), g.Ui("panels/case"),
                          {55.0f + 110 * i, 60}, {100, 100});
    panel.raycast_target = false;
    changes.panels.push_back(&panel);
  }
  // Five colors for three panels: the list may be longer than the row, and its length is not tied
  // to the number of panels.
  changes.colors = {{1, 0.62f, 0.62f, 1},
                    {1, 0.83f, 0.45f, 1},
                    {0.55f, 0.88f, 0.6f, 1},
                    {0.5f, 0.75f, 1, 1},
                    {0.8f, 0.6f, 1, 1}};
  changes.timeBetweenColors = 1.5f;
}

void AddBubbles(Gallery& g) {
  // The field is made before the button and is its sibling, not its child. The glow and bubbles
  // are therefore drawn behind the button and are not scaled with it.
  Object& field = g.canvas.create_child("BubbleField");
  Box(field, {480, 1420}, {220, 300});
  auto& area = *field.get_component<engine::ui::RectTransform>();
  auto& glow = Picture(field, "Glow", g.Ui("icons/star_empty"), {110, 170}, {230, 230});
  glow.raycast_target = false;
  glow.color = {255, 255, 255, 150};
  auto& button = g.Button("Bubbles", "buttons/round_purple", {480, 1490}, {154, 168});
  Centred(button.object(), "Glyph", g.Ui("glyphs/play"), {80, 80});
  auto& bubbles = button.object().add_component<ParticleButton>();
  bubbles.area = &area;
  bubbles.background = &glow.object();
  bubbles.backgroundSpeed = 20;
  bubbles.speed = 90;
  bubbles.rotationSpeed = 60;
  bubbles.minSize = 0.6f;
  bubbles.maxSize = 1.1f;
  // The bubbles start stacked at {110, 300}, the middle of the bottom edge of the 220 by 300
  // field. The picture names count from 1, hence the i + 1.
  for (int i = 0; i < 8; ++i) {
    auto& bubble =
        Picture(field, "Bubble" + std::to_string(i + 1),
                g.Ui("confetti/confetti_" + std::to_string(i + 1)), {110, 300}, {34, 34});
    bubble.raycast_target = false;
    bubbles.particles.push_back(bubble.object().get_component<engine::ui::RectTransform>());
  }
}

void AddSpinnerAndGifs(Gallery& g) {
  auto& wheel = Picture(g.canvas, "Spinner", g.Ui("wheel/wheel"), {700, 1450}, {190, 190});
  wheel.raycast_target = false;
  auto& rotator = wheel.object().add_component<Rotator>();
  rotator.target = &wheel.object();
  rotator.rotationSpeed = 45;

  auto& loop = Picture(g.canvas, "GifLoop", g.Ui("badges/level_00"), {870, 1420}, {120, 120});
  loop.raycast_target = false;
  auto& loopAnim = loop.object().add_component<GifAnim>();
  // The two-digit format gives level_00 to level_11, and the first frame equals the sprite the
  // picture starts with. Twelve frames at 3 per second make a loop of 4 seconds.
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "badges/level_%02d", i);
    loopAnim.gifFrames.push_back(g.Ui(name));
  }
  loopAnim.framesPerSecond = 3;
  loopAnim.isLoop = true;
  loopAnim.startInmediately = true;

  // Plays once on each click of the button below it, then hides again.
  auto& player = Picture(g.canvas, "Confetti", nullptr, {1000, 1420}, {80, 80});
  player.raycast_target = false;
  player.color.a = 0;
  auto& once = g.Button("GifOnce", "buttons/button_grey", {935, 1560}, {220, 80});
  Caption(once.object(), "Play once", 30);
  // The animation sits on the picture, not on the button that starts it. Its 8 frames at 8 per
  // second last one second.
  auto& onceAnim = player.object().add_component<GifAnim>();
  for (int i = 1; i <= 8; ++i)
    onceAnim.gifFrames.push_back(g.Ui("confetti/confetti_" + std::to_string(i)));
  onceAnim.framesPerSecond = 8;
  auto& onceButton = once.object().add_component<QuadButton>();
  onceButton.releasedSprite = once.sprite;
  onceButton.pressedSprite = g.Ui("buttons/button_grey_pressed");
  // The handler runs long after this function has returned, so it keeps the component's address;
  // the picture must live as long as the board's connection. The time is read inside the handler,
  // because the animation has to start from the moment of the click.
  GifAnim* anim = &onceAnim;
  g.board.OnClick(*once.object().get_component<engine::ui::Button>(),
                  [anim] { anim->StartAnimation(float(anim->world().time().time())); });
}

// One hue circle across the width, so the scroll never shows a seam.
std::shared_ptr<engine::Texture> HueStrip() {
  engine::Image image(256, 4);
  // h goes from 0 to just under 6. Column 256 would be 6, the same hue as column 0, so the last
  // column is one ordinary step away from the first and the ends join.
  for (int x = 0; x < 256; ++x) {
    float h = x / 256.0f * 6;
    // A wave of period 6, shifted per channel by the offset. It stays between 140 and 255, which
    // keeps the hues pale: column 0 gives {255, 140, 140}, a light red, and column 128 gives {140,
    // 255, 255}, a light cyan.
    auto channel = [&](float offset) {
      float d = std::fmod(h + offset, 6.0f);
      return uint8_t(
          std::lround(255 * (0.55f + 0.45f * std::clamp(std::abs(d - 3) - 1, 0.f, 1.f))));
    };
    for (int y = 0; y < 4; ++y) image.at(x, y) = {channel(0), channel(4), channel(2), 255};
  }
  return std::make_shared<engine::Texture>(std::move(image));
}

void AddGradient(Gallery& g) {
  Object& strip = g.canvas.create_child("Gradient");
  Box(strip, {540, 1780}, {960, 110});
  auto& image = strip.add_component<engine::ui::Image>();
  image.raycast_target = false;
  // The image and SettingsUI share this one material, so a change made through gradientMat shows
  // on the strip. The image needs no sprite, as its texture comes from the material.
  auto material = std::make_shared<engine::fx::Material>();
  material->main_texture = HueStrip();
  image.material = material;
  auto& settings = strip.add_component<SettingsUI>();
  settings.gradientMat = material;
  settings.timeToCompleteGradientAnimation = 6;
  Caption(strip, "SettingsUI gradient", 40);
}

void AddSound(engine::Scene& scene) {
  Object& sound = scene.create_object("Sound");
  sound.add_component<engine::AudioSource>();
  auto& manager = sound.add_component<Core::SoundManager>();
  // The sound table is filled in before the manager is handed to ManagersInit below.
  manager.soundsData = SoundTable(scene.world());
  sound.add_component<Utils::ManagersInit>().Managers = {&manager};
}

}  // namespace

// The order matters: the board has to exist before the first widget, because Gallery::Button
// registers with it, and it must not wake until the last one is added, or the later buttons would
// stay unconnected. Widgets added later are drawn over earlier ones.
void BuildGalleryScene(engine::Scene& scene) {
  engine::World& world = scene.world();
  AddSound(scene);
  scene.create_object("Camera").add_component<engine::Camera>().clear_color = {250, 226, 236, 255};

  Object& canvas = scene.create_object("GalleryCanvas");
  AddCanvas(canvas, 0);
  // The backdrop is the canvas's own image, so the widgets, being its children, are drawn over it.
  auto& background = canvas.add_component<engine::ui::Image>();
  background.sprite = UiSprite(world, "backgrounds/gradient");
  background.color = {255, 255, 255, 110};
  background.raycast_target = false;

  auto& board = canvas.add_component<GalleryBoard>();
  AddLabel(canvas, "Title", "Widget gallery", 72, {0.5f, 0}, {0, 70}, {1000, 100},
           {80, 50, 120, 255});
  board.status = &AddLabel(canvas, "Status", "Press anything", 38, {0.5f, 0}, {0, 160}, {1000, 60},
                           {110, 90, 140, 255});

  Gallery g{world, canvas, board};
  AddButtons(g);
  AddToggles(g);
  g.Heading("Decorations", 1300);
  AddPanels(g);
  AddBubbles(g);
  AddSpinnerAndGifs(g);
  Note(canvas, "PanelColorChanges", {190, 1530});
  Note(canvas, "ParticleButton", {480, 1620});
  Note(canvas, "Rotator", {700, 1620});
  Note(canvas, "GifAnim", {935, 1640});
  AddGradient(g);
}

// Looks the board up afresh on each call and keeps no pointer to it. If the scene, its canvas or
// the board is not found, the section is JSON null. The canvas name must match the one in
// BuildGalleryScene.
nlohmann::json GalleryDumpSection(engine::World& world) {
  engine::Scene* scene = world.find_scene(kGallerySceneName);
  Object* canvas = scene ? scene->find("GalleryCanvas") : nullptr;
  auto* board = canvas ? canvas->get_component<GalleryBoard>() : nullptr;
  return board ? board->State() : nlohmann::json(nullptr);
}

namespace {

// Walks the objects from the canvas down and asks each for the components it knows, so a new
// widget of a known kind is listed without a change here.
nlohmann::json GalleryBoard::State() const {
  nlohmann::json widgets = nlohmann::json::object();
  object().visit([&](const Object& o) {
    // Starts as JSON null and turns into an object at the first key written, so the is_null test
    // below tells whether a reportable component was found.
    nlohmann::json entry;
    if (auto* button = o.get_component<TheChosenOneButton>()) {
      entry["pressed"] = button->Pressed();
      entry["animating"] = button->NeedUpdate();
    }
    // Both kinds of toggle write the same "on" key. They do not clash, since a gallery object
    // carries one kind or the other.
    if (auto* toggle = o.get_component<ToggleButton>()) entry["on"] = toggle->isOn();
    if (auto* toggle = o.get_component<engine::ui::Toggle>()) entry["on"] = toggle->is_on();
    if (auto* feedback = o.get_component<ButtonFeedback>()) entry["sized_up"] = feedback->SizedUp();
    if (entry.is_null()) return true;
    if (auto* rect = o.get_component<engine::ui::RectTransform>()) {
      Vec2 size = rect->size(), at = rect->world_position();
      entry["size"] = {size.x, size.y};
      entry["position"] = {at.x, at.y};
    }
    // Keyed by name alone: a second reported widget with the same name would replace the first, so
    // names have to be unique across the gallery.
    widgets[o.name()] = entry;
    return true;
  });
  return {{"clicks", clicks}, {"widgets", widgets}};
}

}  // namespace

}  // namespace Tintwise::Scenes
