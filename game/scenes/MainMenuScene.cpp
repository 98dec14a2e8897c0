// The "MainMenu" scene: the menu's buttons over the sky, and its MainMenu. Logical 1080 x 1920.
#include "engine/core/world.h"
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
#include "game/screens/MainMenu.h"

namespace Tintwise::Scenes {
namespace {

using Monos::MainMenu;

// Anchor {0.5, 0} also becomes the pivot, so each y is the distance from the screen's top to the
// button's top edge. Play covers 640 to 870, challenges 930 to 1110, shop 1140 to 1320 and more
// games 1350 to 1530. Changing one height means moving the buttons below it.
void BuildMenuButtons(engine::Object& screen, MainMenu& menu) {
  auto& play = AddWideButton(screen, "PlayButton", "green", Tr("menu.play"), {0.5f, 0}, {0, 640},
                             {640, 230});
  play.object().add_component<engine::ui::DefaultButton>();
  menu.playButton = &play;
  menu.Keep(play.on_click.connect(&menu, &MainMenu::Play));

  auto& challenges = AddWideButton(screen, "ChallengesButton", "purple", Tr("menu.challenges"),
                                   {0.5f, 0}, {0, 930}, {640, 180});
  menu.challengesButton = &challenges;
  menu.Keep(challenges.on_click.connect(&menu, &MainMenu::Challenges));

  auto& shop = AddWideButton(screen, "ShopButton", "orange", Tr("menu.shop"), {0.5f, 0}, {0, 1140},
                             {640, 180});
  menu.shopButton = &shop;
  menu.Keep(shop.on_click.connect(&menu, &MainMenu::Shop));

  auto& more = AddWideButton(screen, "MoreGamesButton", "pink", Tr("menu.more_games"), {0.5f, 0},
                             {0, 1350}, {640, 180});
  menu.Keep(more.on_click.connect(&menu, &MainMenu::ShowMoregames));
}

// The round buttons of the bottom corners: the settings, and the extra life for a video.
void BuildCornerButtons(engine::Object& screen, MainMenu& menu) {
  engine::World& world = screen.world();
  auto& settings =
      AddRoundButton(screen, "SettingsButton", "blue", "settings", {0, 1}, {60, -70}, 180);
  menu.Keep(settings.on_click.connect(&menu, &MainMenu::Settings));

  // With the bottom-right corner as pivot, negative offsets move inwards. On a 1080 x 1920 screen
  // the button spans x 840 to 1020 and ends at y 1850. The heart (x 814 to 910) and the "+1" (x
  // 910 to 1020) meet side by side above it, both ending at y 1630.
  auto& life = AddRoundButton(screen, "ExtraLifeButton", "green", "video", {1, 1}, {-60, -70}, 180);
  menu.Keep(life.on_click.connect(&menu, &MainMenu::PlayVideoToGainExtraLife));
  auto& heart = AddImage(screen, "ExtraLifeHeart", UiSprite(world, "icons/heart"), {1, 1},
                         {-170, -290}, {96, 96});
  heart.raycast_target = false;
  auto& plus = AddLabel(screen, "ExtraLifeLabel", "+1", 56, {1, 1}, {-60, -290}, {110, 96});
  plus.object().add_component<engine::ui::DropShadow>().offset = {0, 3};
  // The story lives between the corner buttons, where the video's gain is seen.
  menu.lifesCounter = &AddLivesCounter(screen, {0.5f, 1}, {0, -90}, /*gainAbove=*/true);
}

// The gradient is an image on the screen object itself, while the logo and buttons are its
// children. Setting menuObject to that object gives the menu a single handle on all of them.
engine::Object& BuildMenuPanel(engine::Object& root, MainMenu& menu) {
  engine::World& world = root.world();
  engine::Object& screen = root.create_child("Screen");
  Stretch(screen);
  auto& background = screen.add_component<engine::ui::Image>();
  background.sprite = UiSprite(world, "backgrounds/gradient");
  background.raycast_target = false;
  screen.add_component<engine::ui::WindowFill>();
  AddImage(screen, "Logo", UiSprite(world, "screens/logo"), {0.5f, 0}, {0, 200}, {900, 300})
      .preserve_aspect = true;
  BuildMenuButtons(screen, menu);
  BuildCornerButtons(screen, menu);
  menu.menuObject = &screen;
  return screen;
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
  scene.create_object("Camera").add_component<engine::Camera>().clear_color = {250, 170, 120, 255};
  engine::Object& root = scene.create_object("MainMenuCanvas");
  AddCanvas(root, 0);
  // The menu component must exist before the builders run, since they store pointers in it and
  // connect clicks to its address.
  auto& menu = root.add_component<MainMenu>();
  BuildMenuPanel(root, menu);
  BuildSettings(root, menu);
  BuildDisclaimer(root, menu);
  BuildMoreGames(root, menu);
  BuildTutorial(root, menu);
  // Keep this call last: a canvas added to the root after it would take the last place, where the
  // menu expects the challenges.
  BuildChallenges(root, menu);
}

}  // namespace Tintwise::Scenes
