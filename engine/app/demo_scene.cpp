/*
 * Builds a scene of sample widgets and connects them to a controller that counts button clicks.
 * Registration picks the font and stores a builder with the scene manager; the builder creates the
 * camera, the canvas and its widgets, and gives the controller pointers to the ones it drives. A
 * click then raises the count, saves it, moves the slider, spins the badge and rewrites the label.
 * The dump section finds the controller by name each time and reports its state. Positions are
 * canvas units measured from the parent's top left corner, on a layout of 1080 by 1920.
 */
#include "engine/app/demo_scene.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/texture_scroller.h"
#include "engine/io/prefs_store.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Keeps the demo's counters and wires its controls; read back by the "demo" dump section.
class DemoController : public Component {
 public:
  // build_demo() fills in these pointers after adding the component. They must be set before
  // awake() runs, since the click handler is connected only there. The widgets belong to their own
  // objects, and a null pointer just skips that control.
  ui::Button* button = nullptr;
  ui::Text* button_label = nullptr;
  fx::Animator* badge = nullptr;
  ui::Slider* slider = nullptr;
  ui::Toggle* toggle = nullptr;
  int clicks = 0;

  nlohmann::json state() const {
    // A missing slider reads as 0 and a missing toggle as false, so the dump keeps the same keys
    // either way.
    return {{"clicks", clicks},
            {"slider", slider ? slider->value() : 0.f},
            {"toggle", toggle && toggle->is_on()}};
  }

 protected:
  void awake() override {
    // The stored count is loaded before show_clicks(), or the label would start from 0 after a
    // restart. Without a store the count starts at 0 and lasts only as long as this component.
    if (auto* store = world().service<PrefsStore>()) clicks = int(store->get_int(kClicksKey));
    if (button) clicked_ = button->on_click.connect(this, &DemoController::count_click);
    show_clicks();
  }

 private:
  static constexpr const char* kClicksKey = "DemoClicks";
  Connection clicked_;

  // Saved at once, so the count survives a restart (and shows in the dump's store).
  void count_click() {
    ++clicks;
    if (auto* store = world().service<PrefsStore>()) store->set_int(kClicksKey, clicks);
    // Starting at the 0.4 from add_slider(), successive clicks ask for about 0.6, 0.8 and 1, and
    // the next one goes back to 0.
    if (slider) slider->set_value(slider->value() >= 1 ? 0 : slider->value() + 0.2f);
    if (badge) badge->set_trigger("Spin");
    show_clicks();
  }

  void show_clicks() {
    if (button_label) button_label->set_text("Clicks: " + std::to_string(clicks));
  }
};

// Concentric rings, so fills, aspect and filtering are easy to judge by eye.
SpriteRef ring_sprite(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Distances are taken from pixel centres and divided by half the height on both axes, so the
      // rings stay round in the 256x128 sprite too.
      float dx = (x + 0.5f - width * 0.5f) / (height * 0.5f);
      float dy = (y + 0.5f - height * 0.5f) / (height * 0.5f);
      // Each ring is a quarter of the half height wide, 16 pixels at height 128. A pixel 20 pixels
      // from the centre gives int(0.3125 * 4) = 1, an odd ring, so it is white; the middle disc is
      // ring 0 and orange.
      int ring = int(std::sqrt(dx * dx + dy * dy) * 4);
      image.at(x, y) = ring % 2 ? Rgba{255, 255, 255, 255} : Rgba{235, 120, 60, 255};
    }
  return Sprite::from_image("demo/rings", std::move(image));
}

// Thin diagonal stripes for the scrolling background.
std::shared_ptr<Texture> stripe_texture() {
  // The pattern repeats every 32 pixels and the side is a multiple of that, so the stripes join
  // without a seam when the texture is tiled. The gaps are transparent white, so filtering between
  // texels blends in no dark edge.
  Image image(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      image.at(x, y) = (x + y) % 32 < 6 ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 0};
  return std::make_shared<Texture>(std::move(image));
}

// The font in the data folder wins; the system lookup is only the fallback when that file does not
// exist.
std::filesystem::path demo_font(const std::filesystem::path& app_data) {
  std::filesystem::path shipped = app_data / "Resources/Fonts/Comfortaa-Bold.ttf";
  if (std::filesystem::exists(shipped)) return shipped;
  return ui::find_system_font("Comfortaa-Bold.ttf");
}

// A child with a rect centred at `center` (canvas coordinates of a parent at the top left).
ui::RectTransform& place(Object& object, Vec2 center, Vec2 size) {
  auto& rect = object.add_component<ui::RectTransform>();
  rect.set_anchor({0, 0});
  rect.set_size(size);
  rect.set_anchored_position(center);
  return rect;
}

ui::Image& add_image(Object& parent, std::string name, Vec2 center, Vec2 size, Rgba color,
                     SpriteRef sprite = nullptr) {
  Object& object = parent.create_child(std::move(name));
  place(object, center, size);
  auto& image = object.add_component<ui::Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  return image;
}

void add_fills(Object& canvas, const SpriteRef& rings) {
  struct Fill {
    const char* name;
    ui::FillMethod method;
    int origin;
    float amount;
  };
  const Fill fills[] = {
      {"FillHorizontal", ui::FillMethod::Horizontal, ui::kOriginLeft, 0.75f},
      {"FillVertical", ui::FillMethod::Vertical, ui::kOriginBottom, 0.5f},
      {"FillRadialBottom", ui::FillMethod::Radial180, ui::kOriginBottom, 0.6f},
      {"FillRadialLeft", ui::FillMethod::Radial180, ui::kRadialLeft, 0.35f},
  };
  Object& row = canvas.create_child("Fills");
  // A rect of no size with its pivot at the canvas corner, so the children's centres can be given
  // in canvas coordinates.
  place(row, {0, 0}, {0, 0}).pivot = {0, 0};
  for (int i = 0; i < 4; ++i) {
    // Centres fall at x = 180, 420, 660 and 900, which leaves 40 units between pictures 200 wide.
    ui::Image& image = add_image(row, fills[i].name, {180.f + 240 * i, 420}, {200, 200},
                                 {255, 255, 255, 255}, rings);
    image.type = ui::ImageType::Filled;
    image.fill_method = fills[i].method;
    image.fill_origin = fills[i].origin;
    image.fill_amount = fills[i].amount;
  }
}

void add_pictures(Object& canvas, const SpriteRef& rings) {
  // Same rect as the picture that follows. The rect is 3:2 and the sprite passed in is 2:1, so the
  // frame shows what keeping the aspect does.
  add_image(canvas, "AspectFrame", {300, 720}, {360, 240}, {60, 66, 80, 255});
  add_image(canvas, "Aspect", {300, 720}, {360, 240}, {255, 255, 255, 255}, rings).preserve_aspect =
      true;
  // This square spans x 590 to 810 and the half-transparent one 690 to 910, so they overlap and
  // the blend can be compared with each plain colour.
  add_image(canvas, "AlphaBack", {700, 700}, {220, 220}, {40, 160, 220, 255});
  add_image(canvas, "AlphaFront", {800, 760}, {220, 220}, {250, 210, 60, 128});
}

ui::Text& add_text(Object& parent, std::string name, Vec2 center, Vec2 size,
                   const std::filesystem::path& font, int font_size, std::string text) {
  Object& object = parent.create_child(std::move(name));
  place(object, center, size);
  auto& label = object.add_component<ui::Text>();
  label.font_path = font;
  label.font_size = font_size;
  label.alignment = ui::Alignment::MiddleCenter;
  label.set_text(std::move(text));
  return label;
}

void add_background(Object& canvas) {
  ui::Image& back = add_image(canvas, "Background", {540, 960}, {1080, 1920}, {255, 255, 255, 20});
  back.raycast_target = false;
  // The image and the scroller share this one material; with separate copies the scrolling would
  // not reach the picture.
  auto material = std::make_shared<fx::Material>();
  material->main_texture = stripe_texture();
  // 1080 / 64 = 16.875 repeats across and 30 down, so one tile covers 64 by 64 units and the
  // stripes are not stretched.
  material->set_main_texture_scale({1080.f / 64, 1920.f / 64});
  back.material = material;
  auto& scroll = back.object().add_component<fx::TextureScroller>();
  scroll.material = material;
  scroll.speed = {0.5f, 0};
}

ui::Button& add_button(Object& canvas, const std::filesystem::path& font, ui::Text*& label) {
  ui::Image& image = add_image(canvas, "CountButton", {540, 1000}, {600, 160}, {240, 140, 50, 255});
  // {300, 80} is half the button's size, which centres the label on it. The text is a placeholder
  // until the controller's awake() writes the stored count.
  label = &add_text(image.object(), "Label", {300, 80}, {600, 160}, font, 64, "Clicks: 0");
  return image.object().add_component<ui::Button>();
}

// Pulses while idle; the trigger "Spin" turns it once, then it pulses again.
fx::Animator& add_badge(Object& canvas, const SpriteRef& rings) {
  ui::Image& badge =
      add_image(canvas, "Badge", {960, 1000}, {120, 120}, {255, 255, 255, 255}, rings);
  fx::Clip pulse;
  // The last key equals the first, so the loop restarts without a jump in scale.
  pulse.loop = true;
  pulse.track(fx::Property::Scale)
      .key(0, {1, 1})
      .key(0.6f, {1.2f, 1.2f}, fx::Ease::InOutQuad)
      .key(1.2f, {1, 1}, fx::Ease::InOutQuad);
  fx::Clip spin;
  // A full turn ends in the orientation it began with, so going back to "Pulse" after half a
  // second shows no snap.
  spin.next_state = "Pulse";
  spin.track(fx::Property::Rotation).key(0, {0}).key(0.5f, {-360}, fx::Ease::OutQuad);
  auto& animator = badge.object().add_component<fx::Animator>();
  animator.add_state("Pulse", pulse);
  animator.add_state("Spin", spin);
  // The trigger name must match the one DemoController::count_click() sets.
  animator.add_transition(fx::Animator::kAnyState, "Spin", "Spin");
  return animator;
}

void add_sparks(Object& canvas) {
  Object& object = canvas.create_child("Sparks");
  place(object, {120, 1060}, {10, 10});
  auto& sparks = object.add_component<fx::ParticleEffect>();
  sparks.rate = 40;
  sparks.lifetime = 1.2f;
  sparks.speed = {500, 750};
  sparks.direction = -90;
  sparks.spread = 40;
  sparks.gravity = 900;
  sparks.start_size = {14, 24};
  sparks.end_size_factor = 0.3f;
  sparks.start_color = {255, 230, 120, 255};
  // Alpha runs down to 0, so the sparks fade out by the end of their life.
  sparks.end_color = {255, 90, 40, 0};
  sparks.set_emitting(true);
}

ui::Slider& add_slider(Object& canvas) {
  ui::Image& back = add_image(canvas, "Volume", {540, 1250}, {700, 48}, {70, 76, 92, 255});
  Object& fill = back.object().create_child("Fill");
  auto& fill_rect = fill.add_component<ui::RectTransform>();
  // Pinned at the left edge: the slider moves only the right anchor.
  fill_rect.set_anchors({0, 0}, {1, 1});
  fill_rect.pivot = {0, 0.5f};
  // With the anchors spread over the parent, a zero size delta makes the fill exactly as large as
  // the area between them.
  fill_rect.set_size_delta({0, 0});
  fill_rect.set_anchored_position({0, 0});
  fill.add_component<ui::Image>().color = {120, 200, 110, 255};
  auto& slider = back.object().add_component<ui::Slider>();
  slider.fill_rect = &fill_rect;
  slider.set_value_without_notify(0.4f);
  return slider;
}

ui::Toggle& add_toggle(Object& canvas) {
  ui::Image& box = add_image(canvas, "Sound", {540, 1450}, {140, 140}, {230, 230, 235, 255});
  ui::Image& check = add_image(box.object(), "Checkmark", {70, 70}, {90, 90}, {60, 170, 90, 255});
  auto& toggle = box.object().add_component<ui::Toggle>();
  toggle.checkmark = &check;
  toggle.set_is_on_without_notify(true);
  return toggle;
}

// Five swatches placed by a layout row.
void add_row(Object& canvas) {
  Object& row = canvas.create_child("Row");
  place(row, {540, 1660}, {900, 140});
  auto& layout = row.add_component<ui::HorizontalLayout>();
  // Five swatches of 120 and four gaps of 30 take 720 of the 900 units, so centring leaves 90 on
  // each side. The {0, 0} centres passed below are placeholders for the layout to replace.
  layout.spacing = 30;
  layout.child_alignment = ui::Alignment::MiddleCenter;
  const Rgba colors[] = {{230, 80, 80, 255},
                         {240, 180, 60, 255},
                         {90, 190, 100, 255},
                         {70, 140, 230, 255},
                         {170, 100, 210, 255}};
  for (int i = 0; i < 5; ++i)
    add_image(row, "Swatch" + std::to_string(i + 1), {0, 0}, {120, 120}, colors[i]);
}

void build_demo(Scene& scene, const std::filesystem::path& font) {
  Object& camera = scene.create_object("Main Camera");
  camera.add_component<Camera>().clear_color = {46, 52, 64, 255};

  Object& canvas = scene.create_object("Canvas");
  canvas.add_component<ui::Canvas>();
  add_background(canvas);
  add_text(canvas, "Title", {540, 150}, {1000, 200}, font, 72, "Tintwise<br>engine demo");
  SpriteRef rings = ring_sprite(128, 128);
  add_fills(canvas, rings);
  add_pictures(canvas, ring_sprite(256, 128));

  auto& controller = scene.create_object("Demo").add_component<DemoController>();
  // add_button() also writes button_label, through its reference parameter.
  controller.button = &add_button(canvas, font, controller.button_label);
  controller.badge = &add_badge(canvas, rings);
  add_sparks(canvas);
  controller.slider = &add_slider(canvas);
  controller.toggle = &add_toggle(canvas);
  add_row(canvas);
}

}  // namespace

void register_demo_scene(App& app) {
  // Looked up once, here. The builder keeps its own copy of the path because it runs after this
  // function has returned.
  std::filesystem::path font = demo_font(app.folders().app_data);
  app.scenes().register_scene(kDemoSceneName, [font](Scene& scene) { build_demo(scene, font); });
  World& world = app.world();
  // The world is captured by reference and must outlive this section. The scene is searched for on
  // each dump, not remembered, so the section reads null whenever the demo is not loaded.
  app.add_dump_section("demo", [&world]() -> nlohmann::json {
    Scene* scene = world.find_scene(kDemoSceneName);
    Object* root = scene ? scene->find("Demo") : nullptr;
    auto* controller = root ? root->get_component<DemoController>() : nullptr;
    return controller ? controller->state() : nlohmann::json(nullptr);
  });
}

}  // namespace engine
