// The keyboard on the game screen's panels: Enter (or Space) presses the one action each panel
// shows, through the engine's default button, and Escape closes the panel on top.
#include "engine/io/url_opener.h"
#include "engine/media/renderer.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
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

// The badge with a slot's key is for the mouse: it shows while the mouse is over the slot, and
// a finger on the slot shows none (a phone has no hover, and nothing to take it down again).
TEST_F(GameKeysTest, TheKeyBadgeFollowsTheMouseNeverATap) {
  WriteContent({kThreeOfFive});
  Start();
  OpenGame();
  engine::ui::Image* slot = Slot(20);  // a wrong one: the screen stays as it is
  ASSERT_NE(slot, nullptr);
  const auto index = static_cast<size_t>(
      std::find(UI()->availableColors.begin(), UI()->availableColors.end(), slot) -
      UI()->availableColors.begin());
  const engine::Object* badge = &UI()->slotKeyLabels[index]->object();
  const engine::ui::Rect r = engine::ui::local_rect(slot->object());
  const engine::Vec2 centre =
      engine::ui::local_to_world(slot->object()).apply({r.x + r.width / 2, r.y + r.height / 2});
  input.pointer_move(centre.x, centre.y);
  frames(2);
  EXPECT_TRUE(Shown(const_cast<engine::Object*>(badge))) << "the mouse shows the key";

  auto output = engine::make_headless_renderer(engine::kLogicalWidth, engine::kLogicalHeight);
  auto finger = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.x = centre.x / engine::kLogicalWidth;
    e.tfinger.y = centre.y / engine::kLogicalHeight;
    input.handle_event(e, *output);
    frames(1);
  };
  finger(SDL_FINGERDOWN);
  frames(1);
  EXPECT_FALSE(Shown(const_cast<engine::Object*>(badge))) << "a finger on the slot shows no key";
  finger(SDL_FINGERUP);
  Wait(0.5);
  EXPECT_EQ(save->GetLifes(), 4) << "the tap pressed the slot";
  for (size_t i = 0; i < UI()->slotKeyLabels.size(); ++i)
    EXPECT_FALSE(Shown(&UI()->slotKeyLabels[i]->object())) << "slot " << i;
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
