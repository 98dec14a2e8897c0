// The game screen's overlays: the win screen, help, a lost challenge, and the congratulations at
// the end of a list (no lives, the wheel and the rate-us prompt are in GameSceneLives.cpp).
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Scenes {

using Monos::GameUI;

// Callers give the panel's centre, while the image is placed by its top edge: the win panel, 1200
// high around 1110, starts at 1110 - 600 = 510. The children's places then count from the panel's
// own top.
engine::ui::Image& AddPanel(engine::Object& overlay, const char* picture, float centreY,
                            engine::Vec2 size) {
  auto& panel = AddImage(overlay, "Panel", UiSprite(overlay.world(), picture), {0.5f, 0},
                         {0, centreY - size.y / 2}, size);
  return panel;
}

engine::ui::Text& AddRibbon(engine::Object& panel, engine::text::Phrase title) {
  auto& ribbon = AddImage(panel, "Ribbon", UiSprite(panel.world(), "panels/ribbon"), {0.5f, 0},
                          {0, -70}, {760, 200});
  ribbon.raycast_target = false;
  // Within the ribbon's flat face, not over its folded ends.
  auto& text =
      AddLabel(ribbon.object(), "Title", std::move(title), 70, {0.5f, 0.42f}, {0, 0}, {540, 110});
  text.min_font_size = text.font_size * 11 / 20;  // a ribbon holds one line: it shrinks first
  text.object().add_component<engine::ui::DropShadow>().offset = {0, 4};
  return text;
}

namespace {

// The picture starts at 150 in the panel and ends at 670, just above the icon's name at 680.
// Another size means moving the texts below it.
constexpr float kWinPicture = 520;

// The end of a list, on the win card in place of its number and Next button: the last icon
// stays in sight, in full color, with its name, and the card's own way out leads to the menu.
void BuildCongrats(engine::Object& panel, GameUI& ui) {
  engine::World& world = panel.world();
  engine::Object& done = panel.create_child("Congrats");
  Place(done, {0.5f, 0}, {0, 820}, {780, 320});
  ui.congratsCanvas = &done;
  AddLabel(done, "Text", Tr("win.congrats"), 50, {0.5f, 0}, {0, 0}, {620, 140}, {70, 60, 120, 255})
      .shrink_to_fit = true;
  for (float side : {-1.0f, 1.0f})
    AddImage(done, side < 0 ? "StarLeft" : "StarRight", UiSprite(world, "icons/star"), {0.5f, 0},
             {side * 320, 24}, {72, 72})
        .raycast_target = false;
  auto& back = AddWideButton(done, "BackButton", "green", Tr("win.menu"), {0.5f, 0}, {0, 165});
  ui.Keep(back.on_click.connect(&ui, &GameUI::BackToMain));
  back.object().add_component<engine::ui::DefaultButton>();
  done.set_active(false);
}

// One emitter of a celebration, at `position` in its group (the top centre of the win panel).
engine::fx::ParticleEffect& AddEmitter(engine::Object& group, const char* name,
                                       engine::Vec2 position) {
  engine::Object& emitter = group.create_child(name);
  Place(emitter, {0.5f, 0.5f}, position, {10, 10});
  auto& effect = emitter.add_component<engine::fx::ParticleEffect>();
  effect.emit_on_start = false;
  effect.start_color = {255, 255, 255, 255};
  effect.end_color = {255, 255, 255, 0};
  return effect;
}

engine::Object& AddGroup(engine::Object& panel, const char* name) {
  engine::Object& group = panel.create_child(name);
  Place(group, {0.5f, 0}, {0, 130}, {10, 10});
  group.set_active(false);
  return group;
}

// Confetti, paper-like: pieces of every shape and color, large and small, that turn and flip
// over as they fall and float (drag) rather than drop. One burst from the ribbon and a cannon
// from each bottom corner of the panel, aimed up across it.
engine::fx::ParticleEffect& AddConfettiEmitter(engine::Object& group, const char* name,
                                               engine::Vec2 position, float direction, float spread,
                                               engine::fx::Range speed) {
  engine::World& world = group.world();
  auto& effect = AddEmitter(group, name, position);
  for (int i = 1; i <= 8; ++i)
    effect.sprites.push_back(UiSprite(world, "confetti/confetti_" + std::to_string(i)));
  effect.direction = direction;
  effect.spread = spread;
  effect.speed = speed;
  effect.lifetime = 3.2f;
  effect.gravity = 1500;
  effect.drag = 1.6f;
  effect.start_size = {30, 78};
  effect.rotation = {0, 360};
  effect.spin = {-540, 540};
  effect.flutter = {0.6f, 2.2f};
  effect.end_color = {255, 255, 255, 80};
  return effect;
}

void BuildWinParticles(engine::Object& panel, GameUI& ui) {
  engine::Object& confetti = AddGroup(panel, "Confetti");
  AddConfettiEmitter(confetti, "Burst", {0, 0}, -90, 200, {700, 1800});
  AddConfettiEmitter(confetti, "LeftCannon", {-430, 1080}, -74, 30, {2500, 3500});
  AddConfettiEmitter(confetti, "RightCannon", {430, 1080}, -106, 30, {2500, 3500});
  ui.confettiParticles = &confetti;

  engine::Object& stars = AddGroup(panel, "Stars");
  auto& star = AddEmitter(stars, "icons/star", {0, 0});
  star.sprite = UiSprite(panel.world(), "icons/star");
  star.lifetime = 1.6f;
  star.speed = {500, 1100};
  star.spread = 150;
  star.gravity = 1100;
  star.start_size = {42, 70};
  star.spin = {-180, 180};
  ui.startsParticles = &stars;
}

}  // namespace

void BuildWinScreen(engine::Object& screen, GameUI& ui) {
  engine::Object& overlay = AddOverlay(screen, "WinScreen", kWinOrder);
  ui.winScreenCanvas = &overlay;
  engine::Object& panel = AddPanel(overlay, "panels/panel_large", 1110, {900, 1200}).object();
  ui.greatJobText = &AddRibbon(panel, Tr("win.great_job"));

  engine::Object& picture = panel.create_child("WinPicture");
  Place(picture, {0.5f, 0}, {0, 150}, {kWinPicture, kWinPicture});
  ui.iconGuessedWin = &picture.add_component<engine::ui::Image>();
  ui.iconGuessedWin->preserve_aspect = true;
  for (int i = 0; i < kLayers; ++i) {
    auto& layer = AddImage(picture, "Layer" + std::to_string(i), nullptr, {0.5f, 0.5f}, {0, 0},
                           {kWinPicture, kWinPicture});
    layer.preserve_aspect = true;
    layer.object().set_active(false);
    ui.iconLayersWin.push_back(&layer);
  }
  ui.iconWinNameText =
      &AddLabel(panel, "IconName", "", 60, {0.5f, 0}, {0, 680}, {780, 140}, {70, 60, 120, 255});
  ui.iconWinNameText->shrink_to_fit = true;
  ui.iconWinNumberText =
      &AddLabel(panel, "IconNumber", "", 46, {0.5f, 0}, {0, 830}, {600, 70}, {120, 110, 160, 255});
  auto& next = AddWideButton(panel, "NextButton", "green", Tr("win.next"), {0.5f, 0}, {0, 950});
  ui.Keep(next.on_click.connect(&ui, &GameUI::NextIcon));
  next.object().add_component<engine::ui::DefaultButton>();
  ui.winNextButton = &next.object();
  BuildCongrats(panel, ui);
  BuildWinParticles(panel, ui);
}

void BuildGameOverlays(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  {
    engine::Object& help = AddOverlay(screen, "HelpScreen", kOverlayOrder);
    ui.helpScreenCanvas = &help;
    engine::Object& panel = AddPanel(help, "panels/panel_large", 1000, {900, 1100}).object();
    AddRibbon(panel, Tr("help.title"));
    AddLabel(panel, "Text", Tr("help.text"), 46, {0.5f, 0}, {0, 170}, {780, 700},
             {70, 60, 120, 255})
        .shrink_to_fit = true;
    auto& close =
        AddWideButton(panel, "CloseButton", "blue", Tr("help.close"), {0.5f, 0}, {0, 880});
    ui.Keep(close.on_click.connect(&ui, &GameUI::CloseHelp));
    close.object().add_component<engine::ui::DefaultButton>();
  }
  {
    engine::Object& lost = AddOverlay(screen, "LoseChallenge", kOverlayOrder);
    ui.loseChallengePanel = &lost;
    engine::Object& panel = AddPanel(lost, "panels/panel_small", 960, {880, 640}).object();
    AddImage(panel, "BrokenHeart", UiSprite(world, "icons/heart_broken"), {0.5f, 0}, {0, 80},
             {200, 200});
    AddLabel(panel, "Text", Tr("lost.text"), 54, {0.5f, 0}, {0, 330}, {760, 200},
             {70, 60, 120, 255})
        .shrink_to_fit = true;
  }
  {
    // A level file none of whose icons from the saved one on can be shown.
    engine::Object& none = AddOverlay(screen, "NothingPlayable", kOverlayOrder);
    ui.nothingPlayableCanvas = &none;
    engine::Object& panel = AddPanel(none, "panels/panel_small", 960, {880, 640}).object();
    AddLabel(panel, "Text", Tr("unplayable.text"), 54, {0.5f, 0}, {0, 90}, {820, 300},
             {70, 60, 120, 255});
    auto& back =
        AddWideButton(panel, "BackButton", "green", Tr("unplayable.back"), {0.5f, 0}, {0, 440});
    ui.Keep(back.on_click.connect(&ui, &GameUI::BackToMain));
  }
}

}  // namespace Tintwise::Scenes
