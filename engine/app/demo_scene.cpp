#include "engine/app/demo_scene.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/io/prefs_store.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// Keeps the demo's counters and wires its controls; read back by the "demo" dump section.
class DemoController : public Component {
 public:
  ui::Button* button = nullptr;
  ui::Slider* slider = nullptr;
  ui::Toggle* toggle = nullptr;
  int clicks = 0;

  nlohmann::json state() const {
    return {{"clicks", clicks},
            {"slider", slider ? slider->value() : 0.f},
            {"toggle", toggle && toggle->is_on()}};
  }

 protected:
  void awake() override {
    if (auto* store = world().service<PrefsStore>()) clicks = int(store->get_int(kClicksKey));
    if (button) button->on_click.add(this, &DemoController::count_click);
  }

 private:
  static constexpr const char* kClicksKey = "DemoClicks";

  // Saved at once, so the count survives a restart (and shows in the dump's store).
  void count_click() {
    ++clicks;
    if (auto* store = world().service<PrefsStore>()) store->set_int(kClicksKey, clicks);
    if (slider) slider->set_value(slider->value() >= 1 ? 0 : slider->value() + 0.2f);
  }
};

// Concentric rings, so fills, aspect and filtering are easy to judge by eye.
SpriteRef ring_sprite(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float dx = (x + 0.5f - width * 0.5f) / (height * 0.5f);
      float dy = (y + 0.5f - height * 0.5f) / (height * 0.5f);
      int ring = int(std::sqrt(dx * dx + dy * dy) * 4);
      image.at(x, y) = ring % 2 ? Rgba{255, 255, 255, 255} : Rgba{235, 120, 60, 255};
    }
  return Sprite::from_image("demo/rings", std::move(image));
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
  place(row, {0, 0}, {0, 0}).pivot = {0, 0};
  for (int i = 0; i < 4; ++i) {
    ui::Image& image =
        add_image(row, fills[i].name, {180.f + 240 * i, 420}, {200, 200}, {255, 255, 255, 255}, rings);
    image.type = ui::ImageType::Filled;
    image.fill_method = fills[i].method;
    image.fill_origin = fills[i].origin;
    image.fill_amount = fills[i].amount;
  }
}

void add_pictures(Object& canvas, const SpriteRef& rings) {
  add_image(canvas, "AspectFrame", {300, 720}, {360, 240}, {60, 66, 80, 255});
  add_image(canvas, "Aspect", {300, 720}, {360, 240}, {255, 255, 255, 255}, rings)
      .preserve_aspect = true;
  add_image(canvas, "AlphaBack", {700, 700}, {220, 220}, {40, 160, 220, 255});
  add_image(canvas, "AlphaFront", {800, 760}, {220, 220}, {250, 210, 60, 128});
}

ui::Button& add_button(Object& canvas) {
  ui::Image& image = add_image(canvas, "CountButton", {540, 1000}, {600, 160}, {240, 140, 50, 255});
  return image.object().add_component<ui::Button>();
}

ui::Slider& add_slider(Object& canvas) {
  ui::Image& back = add_image(canvas, "Volume", {540, 1250}, {700, 48}, {70, 76, 92, 255});
  Object& fill = back.object().create_child("Fill");
  auto& fill_rect = fill.add_component<ui::RectTransform>();
  // Pinned at the left edge: the slider moves only the right anchor.
  fill_rect.set_anchors({0, 0}, {1, 1});
  fill_rect.pivot = {0, 0.5f};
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
  ui::Image& check =
      add_image(box.object(), "Checkmark", {70, 70}, {90, 90}, {60, 170, 90, 255});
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

void build_demo(Scene& scene) {
  Object& camera = scene.create_object("Main Camera");
  camera.add_component<Camera>().clear_color = {46, 52, 64, 255};

  Object& canvas = scene.create_object("Canvas");
  canvas.add_component<ui::Canvas>();
  SpriteRef rings = ring_sprite(128, 128);
  add_fills(canvas, rings);
  add_pictures(canvas, ring_sprite(256, 128));

  auto& controller = scene.create_object("Demo").add_component<DemoController>();
  controller.button = &add_button(canvas);
  controller.slider = &add_slider(canvas);
  controller.toggle = &add_toggle(canvas);
  add_row(canvas);
}

}  // namespace

void register_demo_scene(App& app) {
  app.scenes().register_scene(kDemoSceneName, build_demo);
  World& world = app.world();
  app.add_dump_section("demo", [&world]() -> nlohmann::json {
    Scene* scene = world.find_scene(kDemoSceneName);
    Object* root = scene ? scene->find("Demo") : nullptr;
    auto* controller = root ? root->get_component<DemoController>() : nullptr;
    return controller ? controller->state() : nlohmann::json(nullptr);
  });
}

}  // namespace engine
