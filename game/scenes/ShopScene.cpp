// The "Shop" scene: a color gradient scrolling behind the shop's card (icon number, level and
// progress) and its offer of one life for one video, and the ShopUI. Logical 1080 x 1920.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/fx/material.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/window_fill.h"
#include "game/scenes/FeedbackKit.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MainMenuSceneParts.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/ShopUI.h"

namespace Tintwise::Scenes {
namespace {

using Monos::ShopUI;

// Soft pastel hues once around the width, so the sideways scroll never shows a seam.
std::shared_ptr<engine::Texture> PastelStrip() {
  // The color changes only along x, so the strip is built from 256 columns; the four rows repeat
  // one another.
  engine::Image image(256, 4);
  for (int x = 0; x < 256; ++x) {
    // Maps x to a hue in six sectors, 0 up to but not including 6. Dividing by 256 and not 255
    // keeps the last column one step short of the first hue; with 255 both ends would hold the
    // same color and the wrap would show it twice.
    const float h = static_cast<float>(x) / 256.0f * 6;
    auto channel = [&](float offset) {
      // Each channel reads the same curve from its own offset, and fmod brings it back into one
      // turn. At x = 0 the offsets 0, 4 and 2 give d = 0, 4 and 2, so only red is full: (255, 184,
      // 184). At x = 128, h is 3 and the result is the opposite, (184, 255, 255).
      const float d = std::fmod(h + offset, 6.0f);
      const float c = std::clamp(std::abs(d - 3) - 1, 0.0f, 1.0f);
      // The floor of 0.72 keeps the hues pale: a channel runs from 184 to 255, so the cast to a
      // byte cannot overflow.
      return static_cast<uint8_t>(std::lround(255 * (0.72f + 0.28f * c)));
    };
    for (int y = 0; y < 4; ++y) image.at(x, y) = {channel(0), channel(4), channel(2), 255};
  }
  return std::make_shared<engine::Texture>(std::move(image));
}

void BuildBackground(engine::Object& screen, ShopUI& shop) {
  auto& gradient = screen.add_component<engine::ui::Image>();
  gradient.raycast_target = false;
  screen.add_component<engine::ui::WindowFill>();
  gradient.material = std::make_shared<engine::fx::Material>();
  gradient.material->main_texture = PastelStrip();
  // ShopUI and the image share one material, so a change made through gradientMat shows on the
  // background.
  shop.gradientMat = gradient.material;
  shop.gradientSpeed = 0.05f;
}

void BuildProgress(engine::Object& panel, ShopUI& shop) {
  shop.iconNumberText = &AddLabel(panel, "IconNumber", Tr("shop.icon", {1}), 64, {0.5f, 0},
                                  {0, 170}, {800, 90}, kInk);
  shop.lvlNumberText = &AddLabel(panel, "LevelNumber", Tr("shop.level", {1}), 52, {0.5f, 0},
                                 {0, 270}, {800, 80}, kInk);
  shop.lvlSlider = &AddProgressBar(panel, "LevelSlider", {0.5f, 0}, {0, 370}, {640, 64});
}

void BuildOffer(engine::Object& panel, ShopUI& shop) {
  engine::World& world = panel.world();
  AddImage(panel, "OfferCard", UiSprite(world, "panels/case"), {0.5f, 0}, {0, 500}, {760, 480})
      .raycast_target = false;
  AddImage(panel, "Heart", UiSprite(world, "icons/heart"), {0.5f, 0}, {-90, 560}, {200, 200})
      .raycast_target = false;
  AddLabel(panel, "PlusOne", "+1", 110, {0.5f, 0}, {110, 580}, {220, 160}, kInk);
  AddLabel(panel, "OfferText", Tr("shop.offer"), 46, {0.5f, 0}, {0, 780}, {700, 130}, kInk);
  auto& video = AddWideButton(panel, "VideoButton", "green", Tr("shop.watch"), {0.5f, 0}, {0, 1020},
                              {520, 160});
  AddImage(video.object(), "VideoGlyph", UiSprite(world, "glyphs/video"), {0, 0.5f}, {40, -8},
           {90, 90})
      .raycast_target = false;
  video.object().add_component<engine::ui::DefaultButton>();
  shop.oneVideoOneLifeButton = &video;
  // The button only passes the press on; the life itself is not granted here.
  shop.Keep(video.on_click.connect(&shop, &ShopUI::ShowVideo));
}

}  // namespace

void BuildShopScene(engine::Scene& scene) {
  scene.create_object("Camera").add_component<engine::Camera>().clear_color = {170, 120, 250, 255};
  engine::Object& root = scene.create_object("ShopCanvas");
  AddCanvas(root, 0);
  // Added before the widgets because the helpers below fill in its fields. It sits on the canvas,
  // above the Screen object it gets as shopObject, so hiding that object leaves its own object
  // active.
  auto& shop = root.add_component<ShopUI>();
  engine::Object& screen = root.create_child("Screen");
  Stretch(screen);
  BuildBackground(screen, shop);
  shop.shopObject = &screen;

  auto& back = AddRoundButton(screen, "BackButton", "blue", "back", {0, 0}, {40, 40});
  shop.Keep(back.on_click.connect(&shop, &ShopUI::BackRoutine));
  // Ink reads on the pastels, where white does not.
  shop.lifesCounter = &AddLivesCounter(screen, {1, 0}, {-40, 50}, /*gainAbove=*/false, kInk);
  engine::World& world = scene.world();
  auto& panel = AddImage(screen, "Panel", UiSprite(world, "panels/panel_large"), {0.5f, 0.5f},
                         {0, 60}, {960, 1280});
  // Hung 100 above the panel's top and 200 high, the ribbon lies half on the panel and ends at
  // 100, clear of the icon line at 170.
  auto& ribbon = AddImage(panel.object(), "Ribbon", UiSprite(world, "panels/ribbon"), {0.5f, 0},
                          {0, -100}, {760, 200});
  ribbon.raycast_target = false;
  AddLabel(ribbon.object(), "Title", Tr("shop.title"), 64, {0.5f, 0.5f}, {0, -14}, {700, 120})
      .object()
      .add_component<engine::ui::DropShadow>()
      .offset = {0, 4};
  BuildProgress(panel.object(), shop);
  BuildOffer(panel.object(), shop);
}

}  // namespace Tintwise::Scenes
