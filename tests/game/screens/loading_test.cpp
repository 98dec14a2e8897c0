// The loading screen on the fixed-step clock: the percentage and the slider as the loading
// steps are done, the screen taken away in the frame the count is complete, the catalogue's own
// steps (also when the story file is missing or broken), and the title shown again when the main
// menu scene has loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/fx/animator.h"
#include "engine/scene/scene_manager.h"
#include "game/core/LevelsDataManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/scenes/GameScenes.h"
#include "game/screens/Loading.h"
#include "support/game_fixture.h"

namespace {

using Tintwise::Core::LevelsDataManager;
using Tintwise::Utils::ScenesTransitionsManager;

// Put in the percentage label by Make, so a test can tell a label never written from one written
// with any text, even a bare "%".
constexpr const char* kUntouched = "(scene text)";

class LoadingTest : public testing_support::GameTest {
 protected:
  // A loading screen laid out as the start-up scene does: everything under the canvas, the
  // slider hidden. `source` empty: the catalogue's steps.
  Loading& Make(std::function<Loading::Progress()> source = nullptr) {
    // The whole tree is built and every field of the screen is set inside the builder passed to
    // instantiate, so no field is filled in after the screen comes back.
    return *world
                .instantiate([&]() -> engine::Object& {
                  engine::Object& root = scene->create_object("Loading");
                  auto& loading = root.add_component<Loading>();
                  engine::Object& canvas = root.create_child("LoadingCanvas");
                  loading.loadingCanvas = &canvas.add_component<engine::ui::Canvas>();
                  engine::Object& slider = canvas.create_child("Slider");
                  loading.loadingSlider = &slider.add_component<engine::ui::Slider>();
                  // Starts hidden, so finding it active later proves that the screen itself turned
                  // it on.
                  slider.set_active(false);
                  loading.loadingPercText =
                      &canvas.create_child("Percentage").add_component<engine::ui::Text>();
                  loading.loadingPercText->set_text(kUntouched);
                  engine::Object& title = canvas.create_child("Title");
                  loading.colorLetters = &title.add_component<Colorful>();
                  loading.colorLetters->colorTexts = {
                      &title.create_child("T").add_component<engine::ui::Text>()};
                  loading.wiseImg = &canvas.create_child("Logo").add_component<engine::ui::Image>();
                  loading.loadingSortingOrder = 95;
                  loading.progressSource = std::move(source);
                  return root;
                })
                .get_component<Loading>();
  }

  static bool Shown(engine::Component* c) { return c->object().active_in_hierarchy(); }
  // Reads each object's own flag rather than active_in_hierarchy: the title and the logo are
  // children of the canvas, so hiding the canvas alone would make them look gone too. All three
  // have to be switched off themselves.
  static bool ScreenGone(const Loading& l) {
    return !l.loadingCanvas->object().active_self() && !l.colorLetters->object().active_self() &&
           !l.wiseImg->object().active_self();
  }
};

TEST_F(LoadingTest, PercentageAndSliderFollowTheStepsAndTheLastStepTakesTheScreenAway) {
  struct Case {
    int done, total;
    bool sliderShown;
    float slider;
    const char* text;
    bool gone;
  };
  // The expected values are for one frame after the screen is made. For 2 of 3 the slider holds
  // 0.6667 and the text is rounded to "67%"; for 3 of 3 the slider still receives 1 although it
  // ends up hidden.
  const Case cases[] = {
      {0, 3, false, 0, kUntouched, false},  // not started: nothing shown or hidden
      {1, 3, true, 1 / 3.f, "33%", false}, {2, 3, true, 2 / 3.f, "67%", false},
      {3, 3, false, 1, "100%", true},       // written, then the whole screen goes in the same frame
      {1, 8, true, 0.125f, "13%", false},   // 12.5 rounds away from zero
      {1, 400, true, 0.0025f, "%", false},  // 0.25 rounds to nothing at all
      {2, 0, false, 0, kUntouched, false},  // nothing to load: the screen stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
    Loading& loading = Make([c] { return Loading::Progress{c.done, c.total}; });
    frames(1);
    EXPECT_EQ(loading.loadingCanvas->sorting_order, 95);
    EXPECT_EQ(loading.loadingSlider->object().active_self(), c.sliderShown);
    EXPECT_FLOAT_EQ(loading.loadingSlider->value(), c.slider);
    EXPECT_EQ(loading.loadingPercText->text(), c.text);
    EXPECT_EQ(ScreenGone(loading), c.gone);
    // The flag drops only when the screen goes. Both 0 of 3 and 2 of 0 leave it set, so a count
    // that has not started, or has nothing to count, does not pass for a finished one.
    EXPECT_EQ(loading.showPercentage, !c.gone);
    loading.object().destroy();
    frames(1);
  }
}

TEST_F(LoadingTest, OnceFinishedItNeverShowsProgressAgain) {
  Loading::Progress progress{3, 3};
  // Captured by reference, so the later change to progress reaches the source this screen already
  // holds.
  Loading& loading = Make([&] { return progress; });
  frames(1);
  ASSERT_TRUE(ScreenGone(loading));
  // Were the count still followed, 1 of 3 would bring back the slider and write "33%".
  progress.done = 1;  // a reload of the catalogue starts its count again
  frames(3);
  EXPECT_EQ(loading.loadingPercText->text(), "100%");
  EXPECT_FALSE(loading.loadingSlider->object().active_self());
  EXPECT_TRUE(ScreenGone(loading));
}

TEST_F(LoadingTest, CountsTheCataloguesStepsUpToTheEnd) {
  write_levels(LevelsDataManager::LEVELS_DATA_FILE_NAME, {{"s1", {3}, {3, 4}}});
  write_package("bn_icons", {"bn_s1"});
  write_package("guessed_icons_parts", {"3_s1"});
  // The manager has to be up before Make, because a screen made without a source counts this
  // catalogue's steps.
  start([](engine::Object& root) { root.add_component<LevelsDataManager>(); });
  Loading& loading = Make();
  std::vector<std::string> shown;
  ASSERT_TRUE(testing_support::tick_until(world, [&] {
    const std::string& text = loading.loadingPercText->text();
    // Skips the untouched text, on which std::stoi would throw, and repeats of the last text,
    // since many frames may pass within one step. Without the second check the strictly growing
    // comparison below would fail on equal neighbours.
    if (text != kUntouched && (shown.empty() || shown.back() != text)) shown.push_back(text);
    return ScreenGone(loading);
  }));
  ASSERT_GE(shown.size(), 2u) << "the worker's steps end over later frames than the first";
  // std::stoi stops at the percent sign, so "33%" reads as 33.
  EXPECT_LT(std::stoi(shown.front()), 100) << "the worker's first steps show before the last";
  EXPECT_EQ(shown.back(), "100%");
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_LT(std::stoi(shown[i - 1]), std::stoi(shown[i])) << "the count only grows";
  EXPECT_EQ(LevelsDataManager::Instance()->LoadingProgress().done,
            LevelsDataManager::LOADING_STEPS);
}

TEST_F(LoadingTest, AMissingOrBrokenStoryFileStillEndsTheLoading) {
  // The missing case has to come first: the second pass writes a file, which would still be there
  // for a pass after it.
  for (const char* story : {"", "{\"levels\": [ {\"Frame\": "}) {
    SCOPED_TRACE(*story ? "broken story file" : "missing story file");
    if (*story) write_text(LevelsDataManager::LEVELS_DATA_FILE_NAME, story);
    // Opened before the managers start, so an error logged as soon as they read the story is
    // caught as well.
    engine::log::Capture capture;
    engine::Object& managers =
        start([](engine::Object& root) { root.add_component<LevelsDataManager>(); });
    Loading& loading = Make();
    ASSERT_TRUE(testing_support::tick_until(world, [&] { return ScreenGone(loading); }));
    EXPECT_TRUE(capture.contains_error(LevelsDataManager::LEVELS_DATA_FILE_NAME));
    EXPECT_TRUE(LevelsDataManager::Instance()->LevelDatas().empty());
    EXPECT_EQ(loading.loadingPercText->text(), "100%");
    // The managers go along with the screen, so the next pass loads with a new catalogue instead
    // of one that has already finished.
    managers.destroy();
    loading.object().destroy();
    frames(1);
  }
}

TEST_F(LoadingTest, TheMainMenuShowsTheTitleAgainUnderTheHiddenCanvas) {
  engine::SceneManager scenes(world);
  scenes.register_scene("MainMenu", [](engine::Scene&) {});
  // Handed over by address and compared by address below, so it has to outlive the manager's use
  // of it.
  Tintwise::Configs::SceneLoadingConfig menu{
      "MainMenu", nullptr, nullptr, engine::LoadMode::Additive, true, true};
  start([&](engine::Object& root) {
    root.add_component<ScenesTransitionsManager>().scenesLoadingConfig = {&menu};
  });
  // One step of one is complete at once, so the screen goes in its first frame, ahead of the menu
  // scene.
  Loading& loading = Make([] { return Loading::Progress{1, 1}; });
  frames(1);
  ASSERT_TRUE(ScreenGone(loading)) << "the loading ends before the main menu has loaded";
  EXPECT_TRUE(testing_support::tick_until(
      world, [&] { return loading.colorLetters->object().active_self(); }));
  EXPECT_EQ(ScenesTransitionsManager::Instance()->CurrentScene(), &menu);
  EXPECT_TRUE(loading.wiseImg->object().active_self());
  EXPECT_FALSE(Shown(loading.colorLetters)) << "they stay under the canvas, which is gone";
  EXPECT_FALSE(loading.loadingCanvas->object().active_self());

  // Switched off by hand, so that if the call for "Shop" woke the title the next check would see
  // it.
  loading.colorLetters->object().set_active(false);
  loading.ActivateUI({"Shop", nullptr, nullptr, engine::LoadMode::Additive, false, true});
  EXPECT_FALSE(loading.colorLetters->object().active_self()) << "only the main menu wakes them";
}

// The shipped title: while the game loads, its letters keep a rainbow that moves, from the
// first frame; they never share one color.
TEST_F(LoadingTest, TheTitleLettersCycleARainbowFromTheFirstFrame) {
  engine::Scene& startup = world.add_scene("Startup", true);
  Tintwise::Scenes::BuildLoadingScreen(startup);
  world.activate_scene(startup);
  std::vector<const engine::ui::Text*> letters;
  startup.visit([&](const engine::Object& o) {
    // rfind with position 0 matches only at the start of the name, so it is a prefix test.
    if (o.name().rfind("Letter", 0) == 0)
      if (const auto* t = o.get_component<engine::ui::Text>()) letters.push_back(t);
    return true;
  });
  ASSERT_EQ(letters.size(), 8u);
  // The widest gap between two letters' colors, in color units (0..1 per channel).
  auto spread = [&] {
    float widest = 0;
    for (const auto* a : letters)
      for (const auto* b : letters) {
        // The channels are scaled from 0..255 to 0..1 before the distance is taken: pure red
        // against pure yellow differs by 1 in green alone and gives 1.0, twice the 0.5 asked for
        // below.
        const float dr = (a->color.r - b->color.r) / 255.0f,
                    dg = (a->color.g - b->color.g) / 255.0f,
                    db = (a->color.b - b->color.b) / 255.0f;
        widest = std::max(widest, std::sqrt(dr * dr + dg * dg + db * db));
      }
    return widest;
  };
  std::vector<engine::Rgba> first;
  frames(1);
  EXPECT_GT(spread(), 0.5f) << "frame 1";
  for (const auto* t : letters) first.push_back(t->color);
  // Six passes of 15 frames, with frame at 1, 16, 31, 46, 61 and 76, so the spread is checked at
  // frames 16 to 91.
  for (int frame = 1; frame <= 90; frame += 15) {
    frames(15);
    EXPECT_GT(spread(), 0.5f) << "frame " << frame + 15 << ": the letters share one color";
  }
  // Adds one for each letter with at least one changed channel. Only frames 1 and 91 are compared,
  // so a cycle that returned to the same colors after exactly 90 frames would count as not moving.
  int moved = 0;
  for (size_t i = 0; i < letters.size(); ++i)
    moved += letters[i]->color.r != first[i].r || letters[i]->color.g != first[i].g ||
             letters[i]->color.b != first[i].b;
  EXPECT_EQ(moved, 8) << "every letter's color moves";
}

}  // namespace
