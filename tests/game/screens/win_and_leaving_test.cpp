// Power-ups, completion and the player level, Next, challenges, leaving the screen, and a
// screen destroyed with work still pending.
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/fx/particle_effect.h"
#include "engine/ui/rect_transform.h"
#include "support/progress_setup.h"
#include "tests/game/screens/game_screen_fixture.h"

namespace game_screen_test {
namespace {

// Plays the game screen from opened icon to scene switch and compares what the player sees with
// what the store holds. Tests write their level files first, then seed the store where needed,
// then call Start and OpenGame, since the managers read both at start-up. Wins and switches run
// over many frames, so the tests wait with Until on a screen state before they check results.
// Story supplies lists of like icons whose frames differ by an index: a count of 2 appends 0 and 1
// to the template's frame name.
std::vector<GameScreenTest::Level> Story(int count, const GameScreenTest::Level& each) {
  std::vector<GameScreenTest::Level> levels;
  for (int i = 0; i < count; ++i)
    levels.push_back({each.frame + std::to_string(i), each.result, each.available});
  return levels;
}

// ---- Power-ups -------------------------------------------------------------------------------

TEST_F(GameScreenTest, TheHammerStrikesADecoyAndSpendsOnlyWhenItCan) {
  // Color 20 is listed twice, so one strike has to clear two entries while costing one hammer: the
  // stock goes from 2 to 1.
  WriteContent({{"dup", {3}, {3, 20, 20}}});
  Start(5, [](Core::PlayerSaveManager& s) {
    s.testPowerUps = true;
    s.testHammerAmount = 2;
  });
  OpenGame();
  UI()->OnKey("H");
  // A used entry becomes -1 at its own index instead of being erased, so positions still match the
  // icon's list of available colors.
  EXPECT_EQ(Game().CurrentLvlDataInfo()->PressedColors, (std::vector<int>{3, -1, -1}))
      << "every entry of the decoy goes";
  EXPECT_EQ(Stored(Core::Keys::Hammers), 1);
  EXPECT_EQ(Slot(20), nullptr);
  EXPECT_EQ(SoundCount(Core::Sounds::HAMMER), 1);
  // With no decoy to strike, the press must neither spend the last hammer nor block input.
  UI()->UseHammer();  // only the icon's own color is left
  EXPECT_EQ(Stored(Core::Keys::Hammers), 1);
  EXPECT_TRUE(UI()->InputAllowed());
  const auto events = EventNames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "usePowerUp"), 1);
}

// The strike is seen after the rule has acted: the hammer comes down onto a copy of the struck
// swatch where the swatch was, the copy squashes and vanishes in a puff of its own picture, and
// it is all gone once the puff has settled, without holding play up.
TEST_F(GameScreenTest, TheHammerKnocksTheSwatchOffInAPuffOfItsColor) {
  WriteContent({{"dup", {3}, {3, 20}}});
  Start(5, [](Core::PlayerSaveManager& s) {
    s.testPowerUps = true;
    s.testHammerAmount = 2;
  });
  OpenGame();
  const engine::ui::Rect slot =
      Slot(20)->object().get_component<engine::ui::RectTransform>()->world_bounds();
  const engine::SpriteRef picture = Slot(20)->sprite;
  UI()->UseHammer();
  ASSERT_TRUE(Shown(UI()->hammerStrike));
  EXPECT_TRUE(UI()->InputAllowed());
  auto* swatch = UI()->hammerStrikeSwatch;
  const engine::ui::Rect copy =
      swatch->object().get_component<engine::ui::RectTransform>()->world_bounds();
  EXPECT_NEAR(copy.x, slot.x, 0.5f);
  EXPECT_NEAR(copy.y, slot.y, 0.5f);
  EXPECT_EQ(swatch->sprite, picture);
  const float raised = UI()->hammerStrikeTool->object().transform().rotation;
  EXPECT_LT(raised, -30) << "the hammer starts lifted";
  EXPECT_EQ(UI()->hammerStrikePoof->live_particles(), 0);

  frames(7);  // past the knock
  EXPECT_GT(UI()->hammerStrikeTool->object().transform().rotation, raised + 40);
  EXPECT_GT(UI()->hammerStrikePoof->live_particles(), 15);
  EXPECT_EQ(UI()->hammerStrikePoof->sprite, picture) << "the puff has the swatch's color";
  EXPECT_LT(swatch->object().transform().scale_y, 0.6f) << "the swatch is squashed";

  Wait(0.8);
  EXPECT_FALSE(Shown(UI()->hammerStrike));
  EXPECT_EQ(Slot(20), nullptr);
  EXPECT_EQ(SoundCount(Core::Sounds::HAMMER), 1);
}

TEST_F(GameScreenTest, ThePaintbrushPlacesAColorThreeTimesFaster) {
  WriteContent({kOneOfTwo});
  Start(5, [](Core::PlayerSaveManager& s) {
    s.testPowerUps = true;
    s.testPaintbrushAmount = 1;
  });
  OpenGame();
  UI()->OnKey("P");
  // The brush is spent at the press, from 1 to 0, while its color is still flying.
  EXPECT_EQ(Stored(Core::Keys::PaintBrushes), 0);
  EXPECT_TRUE(UI()->MovingColor());
  ASSERT_TRUE(Until([&] { return UI()->WinSequenceRunning(); }));
  EXPECT_EQ(save->GetLifes(), 5);
}

TEST_F(GameScreenTest, AnEmptyStockLeavesForTheShopOnce) {
  WriteContent({kThreeOfFive});
  Start(5, [](Core::PlayerSaveManager& s) {
    s.testPowerUps = true;
    s.testHammerAmount = 0;
    s.testPaintbrushAmount = 0;
  });
  OpenGame();
  // Opening the game recorded a load too; clearing the list leaves just the switch under test.
  scenesLoaded.clear();
  UI()->UseHammer();
  // The brush is out of stock as well, so this press would ask for the shop a second time if the
  // first had not already claimed the switch.
  UI()->UsePaintbrush();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"Shop"}));
  EXPECT_EQ(Stored(Core::Keys::Hammers), 0);
}

// ---- Completion and the player level ---------------------------------------------------------

// The level-up confetti is a celebration: a big burst whose pieces fly apart (no two emitters
// repeating each other), large and small, turning and flipping as they fall.
TEST_F(GameScreenTest, ALevelUpBurstsIntoConfettiOfManySizes) {
  WriteContent(Story(12, kOneOfTwo));
  store->set_int(Core::Keys::IconNumber, 10);
  Start();
  OpenGame();
  Press(4);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  Wait(0.3);
  EXPECT_FALSE(Shown(UI()->startsParticles));
  std::vector<engine::fx::ParticleEffect::ParticleView> pieces;
  engine::Object* confetti = UI()->confettiParticles;
  ASSERT_TRUE(Shown(confetti));
  for (size_t i = 0; i < confetti->child_count(); ++i)
    if (auto* fx = confetti->child(i).get_component<engine::fx::ParticleEffect>()) {
      EXPECT_GT(fx->spin.max - fx->spin.min, 0) << "pieces turn";
      EXPECT_GT(fx->flutter.max, 0) << "pieces flip over";
      for (const auto& p : fx->particles()) pieces.push_back(p);
    }
  ASSERT_GE(pieces.size(), 150u);
  std::set<std::pair<int, int>> places;
  float smallest = 1e9f, largest = 0;
  for (const auto& p : pieces) {
    places.insert({static_cast<int>(p.position.x), static_cast<int>(p.position.y)});
    smallest = std::min(smallest, p.size);
    largest = std::max(largest, p.size);
  }
  EXPECT_GT(places.size(), pieces.size() * 9 / 10) << "pieces are spread, not stacked";
  EXPECT_GE(largest, 2 * smallest) << "large and small pieces";
}

// Opening on the tenth icon only shows the level; completing it raises the level once, saved in
// the same frame as the advanced icon number.
TEST_F(GameScreenTest, TheTenthStoryIconRaisesTheLevelOnceInOneWrite) {
  WriteContent(Story(12, kOneOfTwo));
  // Set before Start, so that the save manager loads icon 10 as the player's progress.
  store->set_int(Core::Keys::IconNumber, 10);
  Start();
  OpenGame();
  EXPECT_EQ(save->PlayerData().Level, 0);
  EXPECT_EQ(UI()->lvlNumberText->text(), "Level 1");
  Press(4);
  ASSERT_TRUE(Until([&] { return UI()->WinSequenceRunning(); }));
  EXPECT_EQ(UI()->greatJobText->text(), "LEVEL UP!");
  EXPECT_EQ(UI()->lvlNumberText->text(), "Level 2");
  EXPECT_EQ(SoundCount(Core::Sounds::LEVEL_UP), 1);
  bool sameWrite = false;
  // Until the icon number leaves 10 the stored level must still be 0. The loop ends on the frame
  // where the number changes, so sameWrite holds what that very frame stored: 11 and 1 together
  // pass, while a level written a frame earlier or later fails. The bound of 120 frames is two
  // seconds of the fixed step.
  for (int i = 0; i < 120 && Stored(Core::Keys::IconNumber) == 10; ++i) {
    EXPECT_EQ(Stored(Core::Keys::Level), 0);
    frames(1);
    sameWrite = Stored(Core::Keys::IconNumber) == 11 && Stored(Core::Keys::Level) == 1;
  }
  EXPECT_TRUE(sameWrite);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winNextButton); }));
  UI()->NextIcon();
  UI()->NextIcon();  // a second press while the first one's tween runs
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_EQ(UI()->NumberOfIconsWithoutFails(), 2) << "Next acts once per icon";
  Press(4);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  // Icon 11 does not end a group of ten, so this second win leaves the level at 1.
  EXPECT_EQ(save->PlayerData().Level, 1);
  EXPECT_EQ(UI()->greatJobText->text(), "GREAT JOB!");
  const auto events = EventNames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "levelStart"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "levelEnd"), 2);
}

// Opening the screen brings the level display up to date only above icon 1: there the slider
// shows the icon's tenths and the win screen's praise and star effect are set up; on icon 1
// the slider keeps its empty start, and the level text still shows the player's level (a
// story started over keeps its level).
TEST_F(GameScreenTest, OpeningShowsTheLevelSliderOnlyAboveIconOne) {
  struct Case {
    int icon, level;
    float slider;
    bool stars;
    const char* text;
  };
  for (const Case c : {Case{1, 0, 0.0f, false, "Level 1"}, Case{1, 3, 0.0f, false, "Level 4"},
                       Case{13, 1, 0.3f, true, "Level 2"}, Case{20, 1, 0.0f, true, "Level 2"}}) {
    SCOPED_TRACE("icon " + std::to_string(c.icon) + ", level " + std::to_string(c.level));
    if (!save) {
      WriteContent(Story(21, kOneOfTwo));
      Start();
    }
    save->SetIconNumber(c.icon);
    testing_support::StoreProgress(*save, [&](auto& d) { d.Level = c.level; });
    OpenGame();
    EXPECT_NEAR(UI()->lvlSlider->value(), c.slider, 1e-5);
    EXPECT_EQ(UI()->lvlNumberText->text(), c.text);
    EXPECT_EQ(UI()->startsParticles->active_self(), c.stars);
    EXPECT_FALSE(UI()->confettiParticles->active_self());
    EXPECT_EQ(UI()->greatJobText->text(), "GREAT JOB!");
    EXPECT_EQ(save->PlayerData().Level, c.level) << "opening raises no level";
    EXPECT_EQ(SoundCount(Core::Sounds::LEVEL_UP), 0);
    UI()->BackToMain();
    ASSERT_TRUE(Until([&] { return !UI(); }));
  }
}

// The developer icon-test mode raises the level as play does: a press on the tenth story icon
// fills it in and raises the level, saved at once (no win screen follows to save it with).
TEST_F(GameScreenTest, TheIconTestModeRaisesTheLevelOnTheTenthIcon) {
  WriteContent(Story(12, kOneOfTwo));
  store->set_int(Core::Keys::IconNumber, 9);
  Start(5, [](Core::PlayerSaveManager& s) { s.testIcons = true; });
  OpenGame();
  EXPECT_EQ(UI()->iconNumberText->text(), "Icon<br>9/12");
  Press(9);  // any color: the test mode fills the icon in
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_EQ(save->GetIconNumber(), 10);
  EXPECT_EQ(save->PlayerData().Level, 0) << "icon 9 raises nothing";
  Press(4);
  EXPECT_EQ(save->PlayerData().Level, 1);
  EXPECT_EQ(Stored(Core::Keys::Level), 1);
  EXPECT_EQ(UI()->greatJobText->text(), "LEVEL UP!");
  EXPECT_EQ(SoundCount(Core::Sounds::LEVEL_UP), 1);
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_EQ(save->GetIconNumber(), 11);
  EXPECT_EQ(save->PlayerData().Level, 1);
}

// A long session holds the pictures of the icon in play (and, on the win screen, of the next
// one), never those of earlier icons: a three-layer icon followed by one-layer icons leaves
// nothing of it behind the screen's hidden layers, its win screen or the challenge's list.
class EarlierIconTest : public GameScreenTest,
                        public ::testing::WithParamInterface<Core::GameType> {};

TEST_P(EarlierIconTest, AnEarlierIconsPicturesAreFreedOnceTheNextIsPlayed) {
  const std::vector<Level> icons{kThreeOfFive, kOneOfTwo, {"two", {4}, {4, 9}}};
  const bool challenge = GetParam() != Core::GameType::DEFAULT;
  // The same three icons go to the list under test; for the challenge run the story still gets one
  // icon of its own.
  WriteContent(challenge ? std::vector<Level>{kOneOfTwo} : icons,
               challenge ? icons : std::vector<Level>{});
  Start();
  // A challenge's order comes with the last loading step: the list is played in that order.
  ASSERT_TRUE(Until([&] {
    const auto steps = Levels().LoadingProgress();
    return steps.done == steps.total;
  }));
  OpenGame(GetParam());
  // Weak pointers let the test watch the pictures without keeping them alive; a shared pointer
  // here would make the final check fail by itself.
  std::vector<std::weak_ptr<engine::Texture>> earlier;
  const auto& first = *Game().CurrentLvlDataInfo();
  earlier.push_back(first.Bn_Icon->texture);
  for (const auto& [color, layer] : first.ResultColors) earlier.push_back(layer->texture);
  for (int icon = 1; icon <= 3; ++icon) {
    SCOPED_TRACE("icon " + std::to_string(icon));
    for (int color : Game().CurrentLvlDataInfo()->ResultColors.Keys()) {
      // A press is refused while the previous color is still in flight, so each color waits for
      // input to open again.
      ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
      Press(color);
    }
    // The third icon is won but Next is not pressed, so the check below runs during its win
    // sequence, with the first icon two steps behind.
    if (icon == 3) break;
    ASSERT_TRUE(Until([&] { return Shown(UI()->winNextButton); }));
    UI()->NextIcon();
    ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  }
  ASSERT_TRUE(Until([&] { return UI()->WinSequenceRunning(); }));
  for (const auto& texture : earlier) EXPECT_TRUE(texture.expired());
}

INSTANTIATE_TEST_SUITE_P(StoryAndChallenge, EarlierIconTest,
                         ::testing::Values(Core::GameType::DEFAULT, Core::GameType::XMAS));

TEST_F(GameScreenTest, TheLastIconOfTheListCongratulatesAndStartsOver) {
  WriteContent(Story(2, kOneOfTwo));
  // Icon 2 of a list of 2 is the last, so winning it wraps the stored number to 1 and offers no
  // Next button.
  store->set_int(Core::Keys::IconNumber, 2);
  Start();
  OpenGame();
  Press(4);
  ASSERT_TRUE(Until([&] { return Shown(UI()->congratsCanvas); }));
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  EXPECT_FALSE(Shown(UI()->winNextButton));
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 1);
  scenesLoaded.clear();
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu"}));
}

// Completing the last icon of a list ends that icon and starts none: one level-end event for
// it, with the advanced icon number and the lives it was finished with as for any icon (not
// the restarted list's icon 1 and starting lives), and no level-start event.
class LastIconTest : public GameScreenTest, public ::testing::WithParamInterface<Core::GameType> {};

TEST_P(LastIconTest, TheLastIconSendsItsLevelEndAndNoStart) {
  const bool challenge = GetParam() != Core::GameType::DEFAULT;
  WriteContent(Story(2, kOneOfTwo), challenge ? Story(2, kOneOfTwo) : std::vector<Level>{});
  store->set_int(challenge ? "XmasIconNumber" : Core::Keys::IconNumber, 2);
  store->set_int("XmasLifesNumber", 3);
  Start(4);
  OpenGame(GetParam());
  const size_t before = services->analytics().dump().size();
  Press(4);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  ASSERT_TRUE(Shown(UI()->congratsCanvas));
  std::vector<nlohmann::json> sent;
  const auto all = services->analytics().dump();
  for (size_t i = before; i < all.size(); ++i)
    if (all[i].value("kind", "") == "event") sent.push_back(all[i]);
  ASSERT_EQ(sent.size(), 1u) << sent.back().dump();
  EXPECT_EQ(sent[0]["name"], "levelEnd");
  std::map<std::string, nlohmann::json> params;
  for (auto& p : sent[0]["params"]) params[p["name"]] = p["value"];
  EXPECT_EQ(params["missionLevel"], 3);
  EXPECT_EQ(params["resourceBalanceLives"], challenge ? 3 : 4);
  EXPECT_EQ(save->GetIconNumber(), 1) << "the list starts over";
}

INSTANTIATE_TEST_SUITE_P(StoryAndChallenge, LastIconTest,
                         ::testing::Values(Core::GameType::DEFAULT, Core::GameType::XMAS));

// ---- Challenges ------------------------------------------------------------------------------

TEST_F(GameScreenTest, AChallengeLossIsBookedOnThePressItself) {
  WriteContent({kOneOfTwo}, Story(3, kThreeOfFive));
  Start(5, [](Core::PlayerSaveManager& s) { s.startingChallengeLifes = 4; });
  // Lives and icon number are kept per game type. This 5 goes to the story; after the switch to
  // XMAS the same setters give the challenge icon 2 and a single life.
  save->SetLifes(5);
  Game().SetCurrentGameType(Core::GameType::XMAS);
  save->SetIconNumber(2);
  save->SetLifes(1);
  save->UpdatePlayerData();
  const std::string order = store->get_string("XmasSortedIcons");
  OpenGame(Core::GameType::XMAS);
  // The wrong color costs the last life, which ends the challenge: lives return to the starting 4
  // and the icon number to 1.
  Press(20);
  // Booked at once: quitting now cannot escape it.
  EXPECT_EQ(Stored("XmasLifesNumber"), 4);
  EXPECT_EQ(Stored("XmasIconNumber"), 1);
  EXPECT_EQ(EventNames().back(), "challengeEnd");
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(Game().CurrentGameType(), Core::GameType::DEFAULT);
  EXPECT_FALSE(Game().ItIsChallenge());
  // Leaving must not book the loss again or overwrite the refilled lives.
  EXPECT_EQ(Stored("XmasLifesNumber"), 4);
}

TEST_F(GameScreenTest, BackWhileAChallengesLastColorFliesAdvancesThatChallenge) {
  WriteContent({kOneOfTwo}, Story(3, kOneOfTwo));
  Start();
  OpenGame(Core::GameType::XMAS);
  UI()->movingToCaseSpeedMod = 0.5f;
  Press(4);
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(Stored("XmasIconNumber"), 2) << "the win completed during the switch";
  // Only what changed is saved: the story's number is not written at all.
  EXPECT_EQ(save->GetIconNumber(Core::GameType::DEFAULT), 1) << "the story is untouched";
  EXPECT_FALSE(store->has_key(Core::Keys::IconNumber)) << "the story is untouched";
  EXPECT_EQ(Game().CurrentGameType(), Core::GameType::DEFAULT);
}

TEST_F(GameScreenTest, AFinishedChallengeReplayedStartsWithFreshColors) {
  // With a single icon in the list, placing 4 and 6 finishes the whole challenge, and the replay
  // opens the very icon just played.
  WriteContent({kOneOfTwo}, Story(1, {"x", {4, 6}, {4, 6, 9}}));
  Start();
  OpenGame(Core::GameType::XMAS);
  Press(4);
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  Press(6);
  ASSERT_TRUE(Until([&] { return Shown(UI()->congratsCanvas); }));
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  OpenGame(Core::GameType::XMAS);
  std::vector<int> shown = ShownSlots();
  // Sorted because the check is about which colors are offered, not about their order on the
  // screen.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{4, 6, 9}));
  EXPECT_EQ(UI()->LayerCounter(), 0);
}

TEST_F(GameScreenTest, AnIconWithEveryColorPlacedCompletesWhenOpened) {
  WriteContent({kOneOfTwo}, Story(2, kOneOfTwo));
  Start();
  Game().SetCurrentGameType(Core::GameType::XMAS);
  // The -1 marks the first entry as used and only 9 remains, the state of an icon whose one color
  // was placed before the screen opened.
  for (auto& [key, icon] : Levels().LevelDatasXmasGameInfo) icon->PressedColors = {-1, 9};
  Game().SetItIsChallenge(true);
  transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
  // Waits for the win screen instead of for input, since the icon completes without a press.
  ASSERT_TRUE(Until([&] { return UI() && Shown(UI()->winScreenCanvas); }));
  EXPECT_EQ(Stored("XmasIconNumber"), 2);
}

// ---- Leaving ---------------------------------------------------------------------------------

// Once a switch has started, every action on the screen is refused until it is gone.
class OneSwitchTest : public GameScreenTest, public testing::WithParamInterface<bool> {};

TEST_P(OneSwitchTest, BackTwiceOrBackThenShopMakesExactlyOneSwitch) {
  const bool thenShop = GetParam();
  WriteContent({kThreeOfFive});
  Start();
  OpenGame();
  scenesLoaded.clear();
  UI()->BackToMain();
  // Shop pressed within Back's tween takes over the destination, and the Back after it does not
  // take it back: the one scene loaded is "Shop".
  if (thenShop) UI()->Shop();
  UI()->BackToMain();
  // Outlasts the tween, so the presses below meet a switch that has really started.
  Wait(0.4);
  ASSERT_TRUE(UI()->Leaving());
  UI()->BackToMain();
  UI()->Shop();
  UI()->OnKey("1");
  EXPECT_FALSE(UI()->MovingColor());
  ASSERT_TRUE(Until([&] { return !UI(); }));
  // One more second of frames, so that a late second load would still show up in the list.
  frames(60);
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{thenShop ? "Shop" : "MainMenu"}));
}

INSTANTIATE_TEST_SUITE_P(BackThen, OneSwitchTest, testing::Bool());

// A switch whose target cannot be built leaves the screen playable where it was: input, the
// game being played and the ad listeners are back, and the next switch goes.
struct FailedSwitch {
  const char* target;
  Core::GameType type;
};
class FailedSwitchTest : public GameScreenTest, public testing::WithParamInterface<FailedSwitch> {};

TEST_P(FailedSwitchTest, AFailedSwitchGivesTheScreenBack) {
  const auto [target, type] = GetParam();
  const bool challenge = type != Core::GameType::DEFAULT;
  WriteContent({kThreeOfFive}, challenge ? Story(1, kThreeOfFive) : std::vector<Level>{});
  Start();
  OpenGame(type);
  sceneManager.register_scene(target, [](engine::Scene&) { throw std::runtime_error("no art"); });
  quiet.clear();
  scenesLoaded.clear();
  if (std::string_view(target) == "Shop")
    UI()->Shop();
  else
    UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return UI()->Leaving(); }));
  ASSERT_TRUE(Until([&] { return !UI()->Leaving(); }));
  EXPECT_TRUE(quiet.contains_error(std::string("switch to '") + target + "' failed"));
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_TRUE(UI()->object().active_in_hierarchy());
  EXPECT_EQ(Game().CurrentGameType(), type);
  EXPECT_EQ(Game().ItIsChallenge(), challenge);
  EXPECT_EQ(ShownCases(), 3) << "the icon is laid out";
  Press(3);
  EXPECT_TRUE(UI()->MovingColor()) << "the palette takes presses";
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  auto& video = world.service<engine::services::AdsService>()->rewarded_video();
  video.rewarded.raise(engine::services::Reward{"coins", 1});
  frames(3);
  EXPECT_TRUE(Shown(UI()->rouletteCanvas)) << "the ad listeners are back";
  sceneManager.register_scene(target, [](engine::Scene& s) {
    s.create_object(s.name() + "Camera").add_component<engine::Camera>();
  });
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu"}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailedSwitchTest,
    testing::Values(FailedSwitch{"MainMenu", Core::GameType::DEFAULT},
                    FailedSwitch{"Shop", Core::GameType::DEFAULT},
                    // Back from a challenge empties the screen under the loader first.
                    FailedSwitch{"MainMenu", Core::GameType::XMAS}),
    [](const auto& info) {
      return std::string(info.param.target) +
             (info.param.type == Core::GameType::DEFAULT ? "FromTheStory" : "FromAChallenge");
    });

TEST_F(GameScreenTest, AScreenDestroyedWithWorkPendingIsNeverTouched) {
  WriteContent({kOneOfTwo, kOneOfTwo});
  Start();
  auto& video = world.service<engine::services::AdsService>()->rewarded_video();
  const size_t managerListeners = video.loaded.size();
  OpenGame();
  // The win sequence under way, a life check, and ad notices queued for the screen.
  Press(4);
  ASSERT_TRUE(Until([&] { return UI()->WinSequenceRunning(); }));
  video.loaded.raise();
  video.closed.raise();
  ASSERT_GT(world.main_queue().pending(), 0u);
  world.remove_scene(*world.find_scene("Game"));
  frames(120);
  EXPECT_EQ(UI(), nullptr);
  EXPECT_EQ(save->GetIconNumber(), 1) << "left before the win was booked: played again";
  EXPECT_EQ(video.loaded.size(), managerListeners) << "no listener of the screen is left";
  // The notices still reach a screen that lives (one listening from now on), once each.
  struct Listener : engine::Component {};
  auto& next = scene->create_object("NextScreen").add_component<Listener>();
  int loads = 0;
  {
    Core::VideoListeners listeners;
    listeners.Register(
        ads, next, [](const engine::services::Reward&) {}, [&] { ++loads; }, [] {});
    video.loaded.raise();
    frames(2);
  }
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace game_screen_test
