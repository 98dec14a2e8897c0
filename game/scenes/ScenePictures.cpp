// The built-in pictures each screen scene's builder loads. The scene manager has them decoded
// off the main thread before it runs the builder, so the loader keeps moving while a scene is
// made. A picture missing here still shows, decoded in place (the state dump's app section
// names it); the menus play-through test keeps these lists whole.
#include <cstdio>
#include <initializer_list>

#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"

namespace Tintwise::Scenes {
namespace {

std::vector<std::string> Ui(std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  for (const char* name : names) paths.push_back(UiSpritePath(name));
  return paths;
}

}  // namespace

std::vector<std::string> MainMenuPictures() {
  return Ui({"backgrounds/gradient",
             "screens/logo",
             "panels/panel_large",
             "panels/panel_small",
             "panels/ribbon",
             "panels/case",
             "buttons/button_blue",
             "buttons/button_blue_pressed",
             "buttons/button_green",
             "buttons/button_green_pressed",
             "buttons/button_grey",
             "buttons/button_grey_pressed",
             "buttons/button_orange",
             "buttons/button_orange_pressed",
             "buttons/button_pink",
             "buttons/button_pink_pressed",
             "buttons/button_purple",
             "buttons/button_purple_pressed",
             "buttons/button_red",
             "buttons/button_red_pressed",
             "buttons/round_blue",
             "buttons/round_blue_pressed",
             "buttons/round_green",
             "buttons/round_green_pressed",
             "buttons/round_orange",
             "buttons/round_orange_pressed",
             "buttons/round_red",
             "buttons/round_red_pressed",
             "glyphs/back",
             "glyphs/close",
             "glyphs/settings",
             "glyphs/sound_off",
             "glyphs/sound_on",
             "glyphs/video",
             "icons/arrow",
             "icons/hammer",
             "icons/heart",
             "icons/heart_broken",
             "icons/lock",
             "icons/paintbrush",
             "icons/tick_off",
             "icons/tick_on"});
}

std::vector<std::string> GamePictures() {
  std::vector<std::string> paths = Ui({"backgrounds/gradient",
                                       "backgrounds/wave_back",
                                       "backgrounds/wave_front",
                                       "panels/panel_large",
                                       "panels/panel_small",
                                       "panels/ribbon",
                                       "panels/case",
                                       "panels/slider_fill",
                                       "panels/slider_track",
                                       "wheel/wheel",
                                       "wheel/pointer",
                                       "wheel/amount_1",
                                       "wheel/amount_2",
                                       "wheel/amount_3",
                                       "wheel/amount_4",
                                       "buttons/button_blue",
                                       "buttons/button_blue_pressed",
                                       "buttons/button_green",
                                       "buttons/button_green_pressed",
                                       "buttons/button_grey",
                                       "buttons/button_grey_pressed",
                                       "buttons/button_orange",
                                       "buttons/button_orange_pressed",
                                       "buttons/round_blue",
                                       "buttons/round_blue_pressed",
                                       "buttons/round_green",
                                       "buttons/round_green_pressed",
                                       "buttons/round_orange",
                                       "buttons/round_orange_pressed",
                                       "buttons/round_purple",
                                       "buttons/round_purple_pressed",
                                       "glyphs/help",
                                       "glyphs/home",
                                       "glyphs/shop",
                                       "glyphs/video",
                                       "icons/hammer",
                                       "icons/heart",
                                       "icons/heart_broken",
                                       "icons/paintbrush",
                                       "icons/star"});
  for (int i = 1; i <= 8; ++i)
    paths.push_back(UiSpritePath("confetti/confetti_" + std::to_string(i)));
  for (int level = 0; level < 12; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "badges/level_%02d", level);
    paths.push_back(UiSpritePath(name));
  }
  return paths;
}

std::vector<std::string> ShopPictures() {
  return Ui({"panels/panel_large", "panels/ribbon", "panels/case", "panels/slider_fill",
             "panels/slider_track", "buttons/button_green", "buttons/button_green_pressed",
             "buttons/round_blue", "buttons/round_blue_pressed", "glyphs/back", "glyphs/video",
             "icons/heart"});
}

}  // namespace Tintwise::Scenes
