// The shop: its progress widgets, the life for a video (once, only for its own video) and Back
// to where it was opened from.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "menu_fixture.h"

namespace menu_test {
namespace {

// Runs the shop inside the fixture's live scenes: a test starts the menus, enters the shop from
// the menu or the game, then calls the shop's own handlers and steps frames until the switch or
// video has taken effect. Results are read from widgets, saved values, sent events and the list of
// loaded scenes. StartMenus has to come first.
class ShopTest : public MenuTest {
 protected:
  void OpenShopFromMenu() {
    OpenMenu();
    Menu()->Shop();
    ASSERT_TRUE(Until([&] { return Shop() && !world.find_scene("MainMenu"); }));
    frames(2);
  }
};

TEST_F(ShopTest, ProgressFollowsTheIconNumber) {
  StartMenus();
  OpenShopFromMenu();
  struct Case {
    int icon;
    float slider;
  };
  // Icon 11 begins a ten at 0, so icon 15 is four steps on, at 0.4. Icon 10 also expects 0, not
  // the 0.9 that counting from icon 1 would give.
  for (Case c : {Case{1, 0}, Case{15, 0.4f}, Case{10, 0}, Case{11, 0}}) {
    save->SetIconNumber(c.icon);
    Shop()->RefreshLevelsData();
    EXPECT_EQ(Shop()->iconNumberText->text(), "Icon " + std::to_string(c.icon));
    EXPECT_NEAR(Shop()->lvlSlider->value(), c.slider, 1e-5) << c.icon;
  }
  // Refreshing with icon numbers past ten raises no level.
  EXPECT_EQ(Shop()->lvlNumberText->text(), "Level 1");
}

TEST_F(ShopTest, OneVideoGivesOneStoryLifeAndBackReturnsToTheMenu) {
  StartMenus(true, 5);
  OpenShopFromMenu();
  WaitForVideo();
  frames(2);
  EXPECT_TRUE(Shop()->oneVideoOneLifeButton->is_interactable());
  FinishVideo();  // not the shop's video
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 5);
  WaitForVideo();
  Shop()->ShowVideo();
  Video().rewarded.raise(engine::services::Reward{"coins", 1});
  // A reward raised twice for one video must still give one life, 5 to 6, and one event.
  Video().rewarded.raise(engine::services::Reward{"coins", 1});
  EXPECT_EQ(Shop()->lifesCounter->countText->text(), "5") << "the lives as the shop opened";
  FinishVideo();
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 6);
  EXPECT_EQ(Stored(Core::Keys::Lifes), 6);
  auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "earn_virtual_currency"), 1);
  EXPECT_FALSE(Shop()->oneVideoOneLifeButton->is_interactable());
  ExpectGainConfirmed(Shop()->lifesCounter, 6);

  Shop()->BackRoutine();
  // The second Back must not start another switch, which would add a further entry to
  // scenesLoaded.
  Shop()->BackRoutine();
  ASSERT_TRUE(Until([&] { return Menu() && !world.find_scene("Shop"); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu", "Shop", "MainMenu"}));
}

TEST_F(ShopTest, BackFromAShopOpenedByTheGameReturnsToTheGame) {
  StartMenus();
  OpenGame();
  UI()->Shop();
  ASSERT_TRUE(Until([&] { return Shop() && !world.find_scene("Game"); }));
  frames(2);
  Shop()->BackRoutine();
  ASSERT_TRUE(Until([&] { return UI() && !world.find_scene("Shop"); }));
}

// A Back whose target cannot be built gives the shop back: its video and its Back.
TEST_F(ShopTest, AFailedBackGivesTheShopBack) {
  StartMenus(true, 5);
  OpenShopFromMenu();
  // Replaced only now, since opening the shop needed the working menu builder.
  sceneManager.register_scene("MainMenu",
                              [](engine::Scene&) { throw std::runtime_error("no art"); });
  quiet.clear();
  Shop()->BackRoutine();
  // Waits for Leaving to turn true first; waiting for false alone could pass before the switch had
  // begun.
  ASSERT_TRUE(Until([&] { return Shop()->Leaving(); }));
  ASSERT_TRUE(Until([&] { return !Shop()->Leaving(); }));
  EXPECT_TRUE(quiet.contains_error("switch to 'MainMenu' failed"));
  WaitForVideo();
  frames(2);
  ASSERT_TRUE(Shop()->oneVideoOneLifeButton->is_interactable());
  Shop()->ShowVideo();
  FinishVideo();
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 6) << "the ad listeners are back";
  // With a working builder again, Back must succeed, so the failed try left nothing blocked.
  sceneManager.register_scene("MainMenu", Scenes::BuildMainMenuScene);
  Shop()->BackRoutine();
  ASSERT_TRUE(Until([&] { return Menu() && !world.find_scene("Shop"); }));
}

}  // namespace
}  // namespace menu_test
