// The keyboard on the game screen's panels: Enter (or Space) presses the one action each panel
// shows, through the engine's default button, and Escape closes the panel on top.
#include "engine/io/url_opener.h"
#include "engine/ui/input.h"
#include "game/screens/RateUs.h"
#include "tests/game/screens/game_screen_fixture.h"

namespace game_screen_test {
namespace {

class GameKeysTest : public GameScreenTest {
 protected:
  // The button Enter would press now, as "Parent/Button", or "" for none.
  std::string DefaultButton() const {
    const engine::ui::Selectable* control = input.default_control();
    if (!control) return "";
    const engine::Object& button = control->object();
    return (button.parent() ? button.parent()->name() + "/" : "") + button.name();
  }
  // Waits for the default button to be `name` (a panel's buttons come in with its animation).
  bool UntilDefault(const std::string& name) {
    return Until([&] { return DefaultButton() == name; }, 120);
  }
  // Enter down for a frame and up, then the button's tween.
  void Enter() {
    input.key_down(engine::ui::Key::Submit);
    frames(1);
    input.key_up(engine::ui::Key::Submit);
    Wait(0.4);
  }

  engine::ui::Input input{world};
};

TEST_F(GameKeysTest, EnterClosesTheHelpAndEscapeToo) {
  WriteContent({kThreeOfFive});
  Start();
  OpenGame();
  EXPECT_EQ(DefaultButton(), "") << "the bare game screen has no default action";
  UI()->Help();
  ASSERT_TRUE(UntilDefault("Panel/CloseButton"));
  Enter();
  EXPECT_FALSE(Shown(UI()->helpScreenCanvas));
  EXPECT_TRUE(UI()->InputAllowed());
  UI()->Help();
  UI()->OnBack();
  EXPECT_FALSE(Shown(UI()->helpScreenCanvas));
}

TEST_F(GameKeysTest, EnterOnTheWinScreenIsNext) {
  WriteContent({kOneOfTwo, {"two", {4}, {4, 9}}});
  Start();
  OpenGame();
  Press(4);
  ASSERT_TRUE(UntilDefault("Panel/NextButton"));
  Enter();
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_FALSE(Shown(UI()->winScreenCanvas));
  EXPECT_EQ(Game().CurrentLvlDataInfo()->IconName, "two");
}

// The end of the list: the congratulations' one button leads to the menu.
TEST_F(GameKeysTest, EnterOnTheCongratulationsIsTheMenu) {
  WriteContent({kOneOfTwo});
  Start();
  OpenGame();
  Press(4);
  ASSERT_TRUE(Until([&] { return Shown(UI()->congratsCanvas); }));
  ASSERT_TRUE(UntilDefault("Congrats/BackButton")) << "not the Next button under the panel";
  scenesLoaded.clear();
  Enter();
  EXPECT_TRUE(Until([&] { return !scenesLoaded.empty(); }));
  EXPECT_EQ(scenesLoaded, std::vector<std::string>{"MainMenu"});
}

// No lives: the video that skips the wait takes Enter once it is ready, and Escape goes to the
// menu.
TEST_F(GameKeysTest, EnterOnTheNoLivesPanelPlaysTheVideoOnceReady) {
  WriteContent({kThreeOfFive});
  store->set_int(Core::Keys::WaitingRoulette, 1);
  store->set_int(Core::Keys::RouletteWaitingTime, 300);
  Start(0);
  ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }));  // before the screen opens
  transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
  ASSERT_TRUE(Until([&] { return UI() && Shown(UI()->noLifesCanvas); }));
  ASSERT_TRUE(UntilDefault("Panel/VideoButton"));
  Enter();
  EXPECT_TRUE(ads->adIsPlaying());
}

TEST_F(GameKeysTest, EscapeOnTheNoLivesPanelIsTheMenu) {
  WriteContent({kThreeOfFive});
  store->set_int(Core::Keys::WaitingRoulette, 1);
  store->set_int(Core::Keys::RouletteWaitingTime, 300);
  Start(0);
  transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
  ASSERT_TRUE(Until([&] { return UI() && Shown(UI()->noLifesCanvas); }));
  scenesLoaded.clear();
  UI()->OnBack();
  EXPECT_TRUE(Until([&] { return !scenesLoaded.empty(); }));
  EXPECT_EQ(scenesLoaded, std::vector<std::string>{"MainMenu"});
}

// The rate-us prompt's three panels, by keys alone: the gift is claimed, the confirmation done,
// and the question answered with its highlighted Rate.
TEST_F(GameKeysTest, EnterWalksTheRatePromptToTheStorePage) {
  std::vector<Level> story;
  for (int i = 0; i < 14; ++i) story.push_back({"one" + std::to_string(i), {4}, {4, 9}});
  WriteContent(story);
  store->set_int(Core::Keys::IconNumber, 12);
  Start(2);
  engine::UrlOpener opener;
  std::vector<std::string> opened;
  opener.set_handler([&](const std::string& url) { opened.push_back(url); });
  world.set_service<engine::UrlOpener>(&opener);
  OpenGame();
  Press(4);
  ASSERT_TRUE(UntilDefault("Panel/NextButton"));
  Enter();
  ASSERT_TRUE(Shown(UI()->rateUs->rewardsPanel));
  ASSERT_TRUE(UntilDefault("Panel/ClaimButton"));
  Enter();
  ASSERT_TRUE(UntilDefault("Panel/DoneButton"));
  Enter();
  ASSERT_TRUE(UntilDefault("Panel/RateButton"));
  Enter();
  EXPECT_FALSE(UI()->rateUs->Shown());
  EXPECT_EQ(opened.size(), 1u);
  world.set_service<engine::UrlOpener>(nullptr);
}

}  // namespace
}  // namespace game_screen_test
