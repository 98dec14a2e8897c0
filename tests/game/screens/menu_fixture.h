// The main menu and the shop in a test world: the game screen's fixture (managers, local
// services, level files written per test) with the real "MainMenu" and "Shop" builders, and a
// practice icon in the packages. Fixed 1/60 s step, headless.
#pragma once

#include <string>
#include <vector>

#include "engine/services/ads.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ShopUI.h"
#include "game/screens/Tutorial.h"
#include "game/widgets/LivesCounter.h"
#include "game/widgets/Toast.h"
#include "game_screen_fixture.h"

namespace menu_test {

using namespace Tintwise;
using Monos::MainMenu;
using Monos::ShopUI;
using Monos::Tutorial;

class MenuTest : public game_screen_test::GameScreenTest {
 protected:
  MenuTest() {
    sceneManager.register_scene("MainMenu", Scenes::BuildMainMenuScene);
    sceneManager.register_scene("Shop", Scenes::BuildShopScene);
    write_text("Resources/practice_icon.json",
               R"({"Frame": "red_heart", "ResultColors": [6], "AvailableColors": [3, 6, 13, 30],
                   "RightColor": 6, "WrongColors": [3, 13, 30]})");
  }

  // A story of two icons and a Christmas challenge of one, then the managers.
  void StartMenus(bool tutorialDone = true, int lifes = 5) {
    WriteContent({kIcon, kIcon}, {kIcon});
    Start(lifes);
    if (tutorialDone) save->SetTutorialDone();
  }

  // Loads "MainMenu" through the scene manager, as at start-up, and waits for it to open.
  void OpenMenu() {
    transitions->start_routine(transitions->LoadScene(&menu, menu.loadMode, nullptr, false, true));
    ASSERT_TRUE(Until([&] {
      return Menu() && (Shown("MainMenuCanvas/Screen") || Shown("MainMenuCanvas/TutorialCanvas"));
    }));
  }

  MainMenu* Menu() const { return Component<MainMenu>("MainMenu", "MainMenuCanvas"); }
  ShopUI* Shop() const { return Component<ShopUI>("Shop", "ShopCanvas"); }
  Tutorial* Tuto() const {
    engine::Object* canvas = In("MainMenu", "MainMenuCanvas/TutorialCanvas");
    return canvas ? canvas->get_component<Tutorial>() : nullptr;
  }
  engine::Object* In(const std::string& sceneName, const std::string& path) const {
    engine::Scene* s = world.find_scene(sceneName);
    return s ? s->find(path) : nullptr;
  }
  bool Shown(const std::string& path) const {
    engine::Object* o = In("MainMenu", path);
    return o && o->active_in_hierarchy();
  }
  engine::ui::Button* Button(const std::string& path, const std::string& sceneName = "MainMenu") {
    engine::Object* o = In(sceneName, path);
    return o ? o->get_component<engine::ui::Button>() : nullptr;
  }

  // The ad service's video: a test delivers its notices as the network would.
  engine::services::RewardedVideo& Video() {
    return world.service<engine::services::AdsService>()->rewarded_video();
  }
  void WaitForVideo() {
    ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }));
  }
  // The video shown ends with its reward and is closed; the notices reach the screens next frame.
  void FinishVideo(bool rewarded = true) {
    if (rewarded) Video().rewarded.raise(engine::services::Reward{"coins", 1});
    Video().closed.raise();
    frames(3);
  }

  // A gain of lives confirmed on the fixed clock: the count, the heart's pop, and the toast,
  // shown at once and gone a moment later.
  void ExpectGainConfirmed(LivesCounter* counter, int lifes) {
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->countText->text(), std::to_string(lifes));
    ASSERT_TRUE(counter->gainedToast->Showing()) << "the gain is said";
    EXPECT_EQ(counter->gainedToast->label->text(), "+1 LIFE!");
    engine::Object* heart = counter->object().find("Heart");
    ASSERT_NE(heart, nullptr);
    float widest = 0;
    for (int i = 0; i < 30; ++i, frames(1)) widest = std::max(widest, heart->transform().scale_x);
    EXPECT_GT(widest, 1.3f) << "the heart pops";
    frames(120);  // 2.5 s after the gain
    EXPECT_FALSE(counter->gainedToast->Showing());
    EXPECT_FLOAT_EQ(heart->transform().scale_x, 1);
    EXPECT_EQ(counter->countText->text(), std::to_string(lifes));
  }

  static inline const Level kIcon{"apple", {4}, {4, 9}};

 private:
  template <class T>
  T* Component(const std::string& sceneName, const std::string& root) const {
    engine::Object* o = In(sceneName, root);
    return o ? o->get_component<T>() : nullptr;
  }
};

}  // namespace menu_test
