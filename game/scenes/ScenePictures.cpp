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

// A button's art: its raised and its pressed look.
void AddButtons(std::vector<std::string>& paths, std::initializer_list<const char*> buttons) {
  for (const char* button : buttons) {
    paths.push_back(UiSpritePath(std::string("buttons/") + button));
    paths.push_back(UiSpritePath(std::string("buttons/") + button + "_pressed"));
  }
}

}  // namespace

std::vector<std::string> MainMenuPictures() {
  std::vector<std::string> paths =
      Ui({"backgrounds/gradient", "screens/logo",     "panels/panel_large", "panels/panel_small",
          "panels/ribbon",        "panels/case",      "glyphs/back",        "glyphs/close",
          "glyphs/settings",      "glyphs/sound_off", "glyphs/sound_on",    "glyphs/video",
          "icons/arrow",          "icons/hammer",     "icons/heart",        "icons/heart_broken",
          "icons/lock",           "icons/paintbrush", "icons/tick_off",     "icons/tick_on"});
  AddButtons(paths, {"button_blue", "button_green", "button_grey", "button_orange", "button_pink",
                     "button_purple", "button_red", "round_blue", "round_green", "round_orange",
                     "round_red"});
  return paths;
}

std::vector<std::string> GamePictures() {
  std::vector<std::string> paths =
      Ui({"backgrounds/gradient", "backgrounds/wave_back", "backgrounds/wave_front",
          "panels/panel_large",   "panels/panel_small",    "panels/ribbon",
          "panels/case",          "panels/slider_fill",    "panels/slider_track",
          "wheel/wheel",          "wheel/pointer",         "wheel/amount_1",
          "wheel/amount_2",       "wheel/amount_3",        "wheel/amount_4",
          "glyphs/help",          "glyphs/home",           "glyphs/shop",
          "glyphs/video",         "icons/hammer",          "icons/heart",
          "icons/heart_broken",   "icons/paintbrush",      "icons/star"});
  AddButtons(paths, {"button_blue", "button_green", "button_grey", "button_orange", "round_blue",
                     "round_green", "round_orange", "round_purple"});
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
  std::vector<std::string> paths =
      Ui({"panels/panel_large", "panels/ribbon", "panels/case", "panels/slider_fill",
          "panels/slider_track", "glyphs/back", "glyphs/video", "icons/heart"});
  AddButtons(paths, {"button_green", "round_blue"});
  return paths;
}

}  // namespace Tintwise::Scenes
