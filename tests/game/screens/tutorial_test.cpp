// The tutorial: a first start walked through to the main menu, the practice pick (one at a time,
// only on its step), a color name the palette does not know, and a replay after a full run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/media/image.h"
#include "engine/ui/image.h"
#include "game/frame/CameraFade.h"
#include "menu_fixture.h"

namespace menu_test {
namespace {

class TutorialTest : public MenuTest {
 protected:
  engine::Object* Step(const char* name) {
    return In("MainMenu", std::string("MainMenuCanvas/TutorialCanvas/") + name);
  }
  bool StepShown(const char* name) { return Step(name) && Step(name)->active_in_hierarchy(); }
  engine::Object* Swatch(const char* name) {
    return Step((std::string("Bart/Palette/") + name).c_str());
  }
  void ToPractice() {
    ASSERT_TRUE(Until([&] { return StepShown("IntroPhrase"); }));
    Tuto()->CallNextTutoStep();
    ASSERT_TRUE(Until([&] { return StepShown("Bart"); }));
  }
  int Landmarks() {
    auto names = EventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), "ftueLandMark"));
  }
  // Picks the right color and waits for the next step.
  void SolvePractice() {
    Tuto()->PressedColor(Swatch("6"));
    ASSERT_TRUE(Until([&] { return StepShown("LivesTip"); }));
  }
};

TEST_F(TutorialTest, AFirstStartWalksThroughTheFourStepsToTheMainMenu) {
  StartMenus(/*tutorialDone=*/false);
  OpenMenu();
  EXPECT_FALSE(Shown("MainMenuCanvas/Screen"));
  ASSERT_TRUE(Until([&] { return StepShown("IntroPhrase"); }));
  Tuto()->CallNextTutoStep();  // twice within one step change: one change
  Tuto()->CallNextTutoStep();
  ASSERT_TRUE(Until([&] { return StepShown("Bart"); }));
  frames(3);
  EXPECT_EQ(Landmarks(), 1);
  EXPECT_TRUE(StepShown("Bart"));

  Tuto()->PressedColor(Swatch("Wrong"));
  EXPECT_FALSE(Tuto()->MovingColor());
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_RIGHT), 0);
  SolvePractice();
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_RIGHT), 1);
  EXPECT_TRUE(Step("Bart/GoalCase/Placed")->active_self());
  Tuto()->CallNextTutoStep();
  ASSERT_TRUE(Until([&] { return StepShown("PowerUpsTip"); }));
  Tuto()->CallNextTutoStep();
  frames(2);
  EXPECT_TRUE(Shown("MainMenuCanvas/Screen"));
  EXPECT_FALSE(Shown("MainMenuCanvas/TutorialCanvas"));
  EXPECT_EQ(Stored(Core::Keys::TutorialDone), 1);
  EXPECT_EQ(Landmarks(), 4);
  EXPECT_EQ(SoundCount(Core::Sounds::TINTWISE), 1);
  EXPECT_GT(Utils::CameraFade::Instance()->CurrentColor().a, 0.5f) << "black at once";
  frames(30);
  EXPECT_LT(Utils::CameraFade::Instance()->CurrentColor().a, 0.01f) << "and faded away";
}

// One pick at a time, only on the practice step, never while a step change runs.
TEST_F(TutorialTest, APickIsTakenOnlyOnThePracticeStepAndOneAtATime) {
  StartMenus(false);
  OpenMenu();
  ASSERT_TRUE(Until([&] { return StepShown("IntroPhrase"); }));
  Tuto()->PressedColor(Swatch("6"));  // not its step yet
  EXPECT_FALSE(Tuto()->MovingColor());
  Tuto()->CallNextTutoStep();
  Tuto()->PressedColor(Swatch("6"));  // during the step change
  EXPECT_FALSE(Tuto()->MovingColor());
  ASSERT_TRUE(Until([&] { return StepShown("Bart"); }));
  Tuto()->PressedColor(Swatch("6"));
  ASSERT_TRUE(Tuto()->MovingColor());
  const auto before = Swatch("6")->get_component<engine::ui::RectTransform>()->world_position();
  Tuto()->PressedColor(Swatch("Wrong"));  // a second pick during the flight: ignored
  frames(1);
  const auto after = Swatch("6")->get_component<engine::ui::RectTransform>()->world_position();
  EXPECT_NEAR(std::hypot(after.x - before.x, after.y - before.y), 1000.0 / 60, 0.5);
  ASSERT_TRUE(Until([&] { return StepShown("LivesTip"); }));
  EXPECT_EQ(Landmarks(), 2);
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_RIGHT), 1);
}

TEST_F(TutorialTest, AColorNameThePaletteDoesNotKnowLeavesTheCaseEmptyAndGoesOn) {
  StartMenus(false);
  OpenMenu();
  ToPractice();
  Swatch("6")->set_name("Teal");
  Tuto()->PressedColor(Step("Bart/Palette/Teal"));
  ASSERT_TRUE(Until([&] { return StepShown("LivesTip"); }));
  EXPECT_FALSE(Step("Bart/GoalCase/Placed")->active_self());
}

// On a first start the menu may be built before the palette's pictures are decoded: the
// swatches take their colors when they come in, not stay blank.
TEST_F(TutorialTest, SwatchesBuiltBeforeThePaletteArrivesTakeItsColors) {
  StartMenus(false);
  std::atomic<bool> release{false};
  worker->post([&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  auto* levels = Core::LevelsDataManager::Instance();
  levels->ResetLevelsData();  // the palette's decode now waits behind the held worker
  ASSERT_TRUE(levels->ColorSprites().empty());
  OpenMenu();
  ToPractice();
  auto sprite = [&](const char* name) {
    return Swatch(name)->get_component<engine::ui::Image>()->sprite;
  };
  EXPECT_EQ(sprite("6"), nullptr);
  release = true;
  ASSERT_TRUE(Until([&] { return sprite("6") != nullptr; }));
  EXPECT_EQ(sprite("6"), levels->ColorSprites().at(6));
  EXPECT_NE(sprite("Wrong"), nullptr);
}

// A replay after a full run starts again with the introduction and can be played through.
TEST_F(TutorialTest, AReplayAfterAFullRunCanBeCompleted) {
  StartMenus(false);
  OpenMenu();
  ToPractice();
  const auto home = Swatch("6")->get_component<engine::ui::RectTransform>()->world_position();
  SolvePractice();
  for (const char* step : {"LivesTip", "PowerUpsTip"}) {
    ASSERT_TRUE(Until([&] { return StepShown(step); }));
    Tuto()->CallNextTutoStep();
  }
  ASSERT_TRUE(Until([&] { return Shown("MainMenuCanvas/Screen"); }));
  const int landmarks = Landmarks();

  Menu()->Settings();
  frames(20);
  Menu()->Tutorial();
  frames(20);
  EXPECT_EQ(Stored(Core::Keys::TutorialDone), 0);
  EXPECT_FALSE(Shown("MainMenuCanvas/SettingsCanvas"));
  ToPractice();
  EXPECT_EQ(Landmarks(), landmarks + 1) << "no event for the introduction shown again";
  EXPECT_TRUE(Swatch("6")->active_self());
  const auto now = Swatch("6")->get_component<engine::ui::RectTransform>()->world_position();
  EXPECT_NEAR(now.x, home.x, 0.01);
  EXPECT_NEAR(now.y, home.y, 0.01);
  EXPECT_FALSE(Step("Bart/GoalCase/Placed")->active_self());
  SolvePractice();
  for (const char* step : {"LivesTip", "PowerUpsTip"}) {
    ASSERT_TRUE(Until([&] { return StepShown(step); }));
    Tuto()->CallNextTutoStep();
  }
  ASSERT_TRUE(Until([&] { return Shown("MainMenuCanvas/Screen"); }));
  EXPECT_EQ(Stored(Core::Keys::TutorialDone), 1);
}

// Switched on in the settings after the menu was built, the symbols show on the practice
// swatches of a replay, as they do on the game screen's.
TEST_F(TutorialTest, AReplayShowsTheColorBlindSymbolsOnThePracticeSwatches) {
  for (int n : {3, 6, 13, 30}) {
    char name[64];
    std::snprintf(name, sizeof name, "Resources/Sprites/ui/symbols/symbol_%02d.png", n);
    std::filesystem::create_directories((folders.app_data / name).parent_path());
    engine::save_png(engine::Image(4, 4, {255, 255, 255, 255}), folders.app_data / name);
  }
  StartMenus(false);
  OpenMenu();
  ToPractice();
  auto symbols = [&] {
    int shown = 0;
    engine::Object* palette = Step("Bart/Palette");
    for (size_t i = 0; i < palette->child_count(); ++i)
      if (engine::Object* symbol = palette->child(i).find("Symbol"))
        shown += symbol->active_in_hierarchy();
    return shown;
  };
  EXPECT_EQ(symbols(), 0) << "the setting is off";
  SolvePractice();
  for (const char* step : {"LivesTip", "PowerUpsTip"}) {
    ASSERT_TRUE(Until([&] { return StepShown(step); }));
    Tuto()->CallNextTutoStep();
  }
  ASSERT_TRUE(Until([&] { return Shown("MainMenuCanvas/Screen"); }));
  store->set_int(Core::Keys::ColorBlindAssist, 1);
  Menu()->Tutorial();
  frames(20);
  ToPractice();
  EXPECT_EQ(symbols(), 4) << "every practice swatch carries its color's symbol";
}

}  // namespace
}  // namespace menu_test
