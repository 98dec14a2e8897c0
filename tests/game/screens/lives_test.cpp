// Out of lives: the story's wait on the no-lives overlay, the spin wheel and its reward, the
// videos that lead to it, the story's wait kept out of the challenges, a lost challenge's new
// order.
#include <cmath>
#include <set>

#include "engine/core/random.h"
#include "engine/services/house_video_overlay.h"
#include "game/widgets/Toast.h"
#include "tests/game/screens/game_screen_fixture.h"

namespace game_screen_test {
namespace {

std::vector<GameScreenTest::Level> Icons(int count, const GameScreenTest::Level& each) {
  std::vector<GameScreenTest::Level> levels;
  for (int i = 0; i < count; ++i)
    levels.push_back({each.frame + std::to_string(i), each.result, each.available});
  return levels;
}

class LivesTest : public GameScreenTest {
 protected:
  // Opens "Game" as the menu does, without waiting for input (there may be no lives).
  void Load(Core::GameType type = Core::GameType::DEFAULT) {
    Game().SetCurrentGameType(type);
    Game().SetItIsChallenge(type != Core::GameType::DEFAULT);
    transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
    ASSERT_TRUE(Until([&] { return UI() && Game().CurrentLvlDataInfo(); }));
  }
  // The next wheel spin lands on `segment`: the world's generator reseeded so its next draw
  // from 0 to 11 is that segment.
  void NextSpinLandsOn(int segment) {
    for (uint64_t seed = 1;; ++seed) {
      engine::Random probe(seed);
      if (probe.range(0, 12) == segment) {
        world.random().reseed(seed);
        return;
      }
    }
  }
  bool WheelShown() const { return Shown(UI()->rouletteCanvas); }
  float WheelAngle() const {
    float a = std::fmod(UI()->rouletteImg->object().transform().rotation, 360.0f);
    return a < 0 ? a + 360 : a;
  }
  // Plays a rewarded video to its end and closes it; the notices reach the screen on the main
  // thread.
  void WatchVideo() {
    ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }));
    ASSERT_TRUE(ads->ShowRewardedVideo());
    EndVideo();
  }
  void EndVideo() {
    engine::services::HouseVideoOverlay* video = nullptr;
    ASSERT_TRUE(Until([&] {
      engine::Object* o = world.scenes().front()->find("HouseVideo");
      video = o ? o->get_component<engine::services::HouseVideoOverlay>() : nullptr;
      return video && video->finished();
    }));
    video->close();
    frames(3);
  }
  void StartTuned(int storyLifes, int waiting, int remaining = 0) {
    settings.ad_video_seconds = 0.3;
    store->set_int(Core::Keys::WaitingRoulette, waiting);
    if (remaining > 0) store->set_int(Core::Keys::RouletteWaitingTime, remaining);
    Start(storyLifes);
  }
  // The challenge's own lives, set while it is the current game.
  void SetXmasLifes(int lifes) {
    Game().SetCurrentGameType(Core::GameType::XMAS);
    save->SetLifes(lifes);
    save->UpdatePlayerData();
    Game().SetCurrentGameType(Core::GameType::DEFAULT);
  }
};

// ---- The wheel -------------------------------------------------------------------------------

struct Segment {
  int index;
  int lifes;        // twice the segment's base amount
  float seconds;    // (index + 49) * 30 / 480
  float restAngle;  // 30 * index - 15, modulo 360
};

class WheelSegmentTest : public LivesTest, public testing::WithParamInterface<Segment> {};

// Opening with no story lives and the wait over goes straight to the wheel; a spin eases to the
// segment's rest angle in its time, grants twice its amount and shows its picture; 3 seconds
// later the wheel closes and play goes on.
TEST_P(WheelSegmentTest, ASpinGrantsItsSegmentsLivesAndComesToRest) {
  const Segment seg = GetParam();
  WriteContent({kThreeOfFive});
  StartTuned(0, /*waiting=*/0);
  Load();
  ASSERT_TRUE(Until([&] { return WheelShown(); }));
  EXPECT_FALSE(Shown(UI()->noLifesCanvas));
  EXPECT_EQ(SoundCount(Core::Sounds::ALERT), 1);
  EXPECT_FLOAT_EQ(WheelAngle(), 315);

  NextSpinLandsOn(seg.index);
  UI()->SpinRouletteAndGetBonus();
  UI()->SpinRouletteAndGetBonus();  // a second press does nothing
  EXPECT_EQ(UI()->IndexRouletteReward(), seg.index);
  EXPECT_FLOAT_EQ(UI()->TimeToSpin(), seg.seconds);
  EXPECT_EQ(SoundCount(Core::Sounds::SPIN), 1);
  int spun = 0;
  bool stillAtNineTenths = false;
  float angleAtNineTenths = 0;
  while (UI()->RouletteSpinning() && spun < 400) {
    frames(1);
    ++spun;
    if (spun == static_cast<int>(std::ceil(seg.seconds * 0.9f * 60)) + 1)
      angleAtNineTenths = WheelAngle();
    if (spun == static_cast<int>(seg.seconds * 60) - 1)
      stillAtNineTenths = std::abs(WheelAngle() - angleAtNineTenths) < 0.01f;
  }
  EXPECT_NEAR(spun / 60.0, seg.seconds, 1.5 / 60) << "the spin lasts its time";
  EXPECT_TRUE(stillAtNineTenths) << "the last tenth stands still";
  EXPECT_NEAR(WheelAngle(), seg.restAngle, 0.01);
  EXPECT_EQ(save->GetLifes(), seg.lifes);
  EXPECT_EQ(Stored(Core::Keys::Lifes), seg.lifes);
  EXPECT_EQ(UI()->bonusLifesImg->sprite, UI()->rouletteBonusSprites[size_t(seg.lifes / 2 - 1)]);
  EXPECT_TRUE(Shown(&UI()->bonusLifesImg->object()));
  EXPECT_EQ(SoundCount(Core::Sounds::NEW_LIFE), 1);
  const auto events = EventNames();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "spinWheel");
  EXPECT_EQ(events.back(), "earn_virtual_currency");

  UI()->SpinRouletteAndGetBonus();  // after the spin: still nothing
  Wait(2.9);
  EXPECT_TRUE(WheelShown()) << "the reward stays on display for 3 seconds";
  ASSERT_TRUE(Until([&] { return !WheelShown(); }));
  // Back on the play area the prize is said once more, and goes.
  ASSERT_TRUE(UI()->lifesGainedToast->Showing());
  EXPECT_EQ(UI()->lifesGainedToast->label->text(), "+" + std::to_string(seg.lifes) + " LIVES!");
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  Wait(2);
  EXPECT_FALSE(UI()->lifesGainedToast->Showing());
  EXPECT_EQ(save->GetLifes(), seg.lifes);
  EXPECT_FLOAT_EQ(UI()->rouletteImg->object().transform().rotation, -15);
  Press(3);
  EXPECT_TRUE(UI()->MovingColor()) << "play goes on";
}

INSTANTIATE_TEST_SUITE_P(Segments, WheelSegmentTest,
                         testing::Values(Segment{0, 4, 3.0625f, 345}, Segment{4, 8, 3.3125f, 105},
                                         Segment{11, 2, 3.75f, 315}));

// ---- The story's wait ------------------------------------------------------------------------

// The last story life goes: the overlay, its time counting down live, then the wheel.
TEST_F(LivesTest, TheLastStoryLifeShowsTheWaitThenTheWheel) {
  WriteContent({kThreeOfFive});
  StartTuned(1, 0, /*remaining=*/3);
  // A stamp from an older wait must not be taken for the start of this one.
  store->set_string(Core::Keys::LastTimeOpenedUtc, "2020-01-01T00:00:00Z");
  OpenGame();
  Press(20);
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 1);
  Wait(0.5 + 0.6 + 0.05);
  EXPECT_EQ(SoundCount(Core::Sounds::TIME_OUT), 1);
  ASSERT_TRUE(Shown(UI()->noLifesCanvas));
  EXPECT_FALSE(WheelShown());
  ASSERT_TRUE(save->IsCountingDown());
  EXPECT_EQ(UI()->waitingTimeText->text(), "00:03");
  Wait(1);
  EXPECT_EQ(UI()->waitingTimeText->text(), "00:02") << "the time is live";
  UI()->PressColor(Slot(3));
  EXPECT_FALSE(UI()->MovingColor()) << "the overlay holds play";
  ASSERT_TRUE(Until([&] { return WheelShown(); }, 300));
  EXPECT_FALSE(Shown(UI()->noLifesCanvas));
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 0);
  EXPECT_EQ(Stored(Core::Keys::RouletteWaitingTime), 10) << "the next wait is a fresh one";
}

// The story's wait ends while a challenge is played: no wheel there, and the challenge's own
// loss does not start another wait. Back in the story, the wheel is waiting.
TEST_F(LivesTest, TheStorysWaitEndingInAChallengeOpensNoWheelThere) {
  WriteContent({kThreeOfFive}, Icons(2, kThreeOfFive));
  StartTuned(0, 1, /*remaining=*/2);
  SetXmasLifes(1);
  save->CountDownWaitingTime();
  OpenGame(Core::GameType::XMAS);
  ASSERT_TRUE(Until([&] { return !save->IsCountingDown(); }, 300));
  EXPECT_EQ(SoundCount(Core::Sounds::ALERT), 1) << "the wait is over";
  frames(2);
  EXPECT_FALSE(WheelShown());
  EXPECT_TRUE(UI()->InputAllowed());

  const int freshWait = Stored(Core::Keys::RouletteWaitingTime);
  Press(20);  // the challenge's last life
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 0) << "the expired wait is not restarted";
  EXPECT_FALSE(save->IsCountingDown());
  EXPECT_EQ(Stored(Core::Keys::RouletteWaitingTime), freshWait);

  Load();
  ASSERT_TRUE(Until([&] { return WheelShown(); }));
}

// A video watched in a challenge opens a wheel for that challenge's lives; the story's pending
// wait is neither cleared nor reset.
TEST_F(LivesTest, AVideoInAChallengeLeavesTheStorysWaitAlone) {
  WriteContent({kThreeOfFive}, Icons(2, kThreeOfFive));
  StartTuned(0, 1, /*remaining=*/8);
  SetXmasLifes(2);
  OpenGame(Core::GameType::XMAS);
  WatchVideo();
  ASSERT_TRUE(WheelShown());
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 1);
  EXPECT_EQ(Stored(Core::Keys::RouletteWaitingTime), 8);
  NextSpinLandsOn(4);
  UI()->SpinRouletteAndGetBonus();
  ASSERT_TRUE(Until([&] { return !UI()->RouletteSpinning(); }));
  EXPECT_EQ(Stored("XmasLifesNumber"), 10);
  EXPECT_EQ(Stored(Core::Keys::Lifes), 0);
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 1);
}

struct ClosingWheel {
  Core::GameType type;
  const char* screen;
};

class ClosingWheelTest : public LivesTest, public testing::WithParamInterface<ClosingWheel> {};

// When the wheel closes (the fade to black done), play is given back in that same frame, not
// after a life check, and the analytics screen is the one open again: the story's or the
// challenge's game.
TEST_P(ClosingWheelTest, GivesPlayBackAtOnceAndNamesTheOpenScreen) {
  const ClosingWheel c = GetParam();
  const bool story = c.type == Core::GameType::DEFAULT;
  WriteContent({kThreeOfFive}, Icons(2, kThreeOfFive));
  StartTuned(story ? 0 : 3, /*waiting=*/0);
  if (story) {
    Load();  // no lives and the wait over: straight to the wheel
    ASSERT_TRUE(Until([&] { return WheelShown(); }));
  } else {
    OpenGame(c.type);
    WatchVideo();
    ASSERT_TRUE(WheelShown());
  }
  UI()->SpinRouletteAndGetBonus();
  ASSERT_TRUE(Until([&] { return !UI()->RouletteSpinning(); }, 300));
  if (story) {
    EXPECT_FALSE(UI()->InputAllowed()) << "no play while the reward is on display";
  }
  ASSERT_TRUE(Until([&] { return !WheelShown(); }, 300));
  EXPECT_TRUE(UI()->InputAllowed());
  ASSERT_TRUE(analytics->CurrentScreen().has_value());
  EXPECT_EQ(*analytics->CurrentScreen(), c.screen);
  Press(3);
  EXPECT_TRUE(UI()->MovingColor());
}

INSTANTIATE_TEST_SUITE_P(Games, ClosingWheelTest,
                         testing::Values(ClosingWheel{Core::GameType::DEFAULT, "storyGame"},
                                         ClosingWheel{Core::GameType::XMAS, "challengeGame"}),
                         [](const auto& info) { return std::string(info.param.screen); });

// Play is held by one phase at a time and comes back only when that phase ends: a wrong
// press's life check, the wheel a video opens during that check (which outlasts it), a
// flight, the win sequence.
TEST_F(LivesTest, OnePhaseHoldsPlayAndOnlyItsEndGivesPlayBack) {
  using Phase = GameUI::Phase;
  WriteContent({kThreeOfFive, kThreeOfFive});
  StartTuned(5, /*waiting=*/0);
  OpenGame();
  EXPECT_EQ(UI()->CurrentPhase(), Phase::PLAYING);
  Press(20);  // a decoy
  EXPECT_EQ(UI()->CurrentPhase(), Phase::LIFE_CHECK);
  const int hammers = save->PlayerData().EraserAmount;
  UI()->UseHammer();
  EXPECT_EQ(save->PlayerData().EraserAmount, hammers) << "no power-up during the check";
  world.service<engine::services::AdsService>()->rewarded_video().rewarded.raise(
      engine::services::Reward{"coins", 1});
  frames(2);
  ASSERT_TRUE(WheelShown());
  EXPECT_EQ(UI()->CurrentPhase(), Phase::WHEEL);
  Wait(0.6);  // the check is over and found lives: the wheel still holds play
  EXPECT_EQ(UI()->CurrentPhase(), Phase::WHEEL);
  EXPECT_FALSE(UI()->InputAllowed());
  UI()->SpinRouletteAndGetBonus();
  ASSERT_TRUE(Until([&] { return !WheelShown(); }, 600));
  EXPECT_EQ(UI()->CurrentPhase(), Phase::PLAYING);
  EXPECT_TRUE(UI()->InputAllowed());
  for (int color : {3, 7, 12}) {
    Press(color);
    EXPECT_EQ(UI()->CurrentPhase(), Phase::FLYING);
    EXPECT_FALSE(UI()->InputAllowed());
    ASSERT_TRUE(Until([&] { return UI()->CurrentPhase() != Phase::FLYING; }));
  }
  EXPECT_EQ(UI()->CurrentPhase(), Phase::WINNING);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  UI()->NextIcon();
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  EXPECT_EQ(UI()->CurrentPhase(), Phase::PLAYING);
}

// The no-lives overlay's video button follows whether a video is ready, both ways: none ready
// when the screen opens, it cannot be pressed and is dimmed; a video loaded later makes it
// pressable and starts that video; the video closed, it is off again until the next one loads.
TEST_F(LivesTest, TheNoLivesVideoButtonFollowsWhetherAVideoIsReady) {
  WriteContent({kThreeOfFive});
  settings.ad_video_seconds = 0.3;
  settings.ad_load_seconds = 2;
  store->set_int(Core::Keys::WaitingRoulette, 1);
  store->set_int(Core::Keys::RouletteWaitingTime, 60);
  Start(0);
  Load();
  ASSERT_TRUE(Until([&] { return Shown(UI()->noLifesCanvas); }));
  ASSERT_FALSE(ads->VideoRewardIsLoaded()) << "the screen opened before the first video loaded";
  engine::ui::Button& button = *UI()->videoBonusButton;
  auto alpha = [&] { return button.object().get_component<engine::ui::Image>()->color.a; };
  EXPECT_FALSE(button.is_interactable());
  EXPECT_EQ(alpha(), 102);

  ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }, 300));
  frames(2);  // the notice reaches the screen through the main-thread queue
  EXPECT_TRUE(button.is_interactable()) << "a video loaded later makes it pressable";
  EXPECT_EQ(alpha(), 255);
  UI()->CallVideoForRouletteBonus();
  EXPECT_FALSE(ads->VideoRewardIsLoaded()) << "and the press starts that video";
  EndVideo();
  EXPECT_FALSE(button.interactable()) << "closed: off until the next video loads";
  EXPECT_EQ(alpha(), 102);
  ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }, 300));
  frames(2);
  EXPECT_TRUE(button.interactable()) << "(the wheel is up, the overlay behind it hidden)";
}

// ---- One spin per wait -----------------------------------------------------------------------

// A video watched on the no-lives overlay skips the wait and opens the wheel. A second reward
// while the wheel is open, or while its spin's lives are not yet in, does nothing; Back is
// refused during the spin; once the wheel has closed, a new video is a new spin.
TEST_F(LivesTest, OneVideoOrOneWaitGivesOneSpin) {
  WriteContent({kThreeOfFive});
  StartTuned(0, 1, /*remaining=*/9);
  Load();
  ASSERT_TRUE(Until([&] { return Shown(UI()->noLifesCanvas); }));
  ASSERT_TRUE(Until([&] { return ads->VideoRewardIsLoaded(); }));
  UI()->CallVideoForRouletteBonus();
  EndVideo();
  ASSERT_TRUE(WheelShown());
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), 0);
  EXPECT_EQ(Stored(Core::Keys::RouletteWaitingTime), 10) << "reset to a full wait";
  EXPECT_FALSE(Shown(UI()->noLifesCanvas));

  NextSpinLandsOn(11);
  UI()->SpinRouletteAndGetBonus();
  WatchVideo();  // during the spin
  EXPECT_TRUE(UI()->RouletteSpinning());
  EXPECT_FALSE(UI()->RouletteOneShot()) << "the wheel was not opened again";
  UI()->OnBack();
  UI()->BackToMain();
  Wait(0.5);
  ASSERT_NE(UI(), nullptr) << "Back is refused while the spin runs";
  ASSERT_TRUE(Until([&] { return !UI()->RouletteSpinning(); }, 300));
  EXPECT_EQ(save->GetLifes(), 2);
  WatchVideo();  // the reward on display
  UI()->SpinRouletteAndGetBonus();
  Wait(0.2);
  EXPECT_FALSE(UI()->RouletteSpinning());
  ASSERT_TRUE(Until([&] { return !WheelShown() && UI()->InputAllowed(); }, 400));
  EXPECT_EQ(save->GetLifes(), 2) << "one spin for one wait";

  WatchVideo();  // a new video, a new spin
  ASSERT_TRUE(WheelShown());
  NextSpinLandsOn(0);
  UI()->SpinRouletteAndGetBonus();
  ASSERT_TRUE(Until([&] { return !UI()->RouletteSpinning(); }, 300));
  EXPECT_EQ(save->GetLifes(), 6);
  const auto events = EventNames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "spinWheel"), 2);
}

// ---- A lost challenge's new order ------------------------------------------------------------

// The new order names every icon of the challenge once, and the next start, which applies the
// saved string to the file order, plays the same sequence.
TEST_F(LivesTest, ALostChallengesNewOrderPlaysEveryIconOnceAfterARestart) {
  WriteContent({kThreeOfFive}, Icons(6, kThreeOfFive));
  store->set_string("XmasSortedIcons", "6_5_4_3_2_1_");
  Start();
  SetXmasLifes(1);
  OpenGame(Core::GameType::XMAS);
  Press(20);
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& [key, info] : Levels().LevelDatasXmasGameInfo) out.push_back(info->IconName);
    return out;
  };
  const std::vector<std::string> renewed = names();
  ASSERT_EQ(renewed.size(), 6u);
  EXPECT_EQ(std::set<std::string>(renewed.begin(), renewed.end()).size(), 6u);
  ASSERT_TRUE(Until([&] { return !UI(); }));

  // The next start: the record read from the store, the catalogue loaded from the files.
  save->SetDataValues();
  Levels().ResetLevelsData();
  ASSERT_TRUE(Until([&] {
    const auto progress = Levels().LoadingProgress();
    return progress.done == progress.total;
  }));
  EXPECT_EQ(names(), renewed);
}

// A lost challenge leaves the screen as the player last saw it until the loader has slid over
// it: no frame shows the game screen emptied of its palette.
TEST_F(LivesTest, ALostChallengeStaysWholeUntilTheLoaderCoversIt) {
  WriteContent({kThreeOfFive}, Icons(2, kThreeOfFive));
  Start();
  SetXmasLifes(1);
  OpenGame(Core::GameType::XMAS);
  engine::fx::Animator* loader = nullptr;
  world.instantiate([&]() -> engine::Object& {
    engine::Object& object = scene->create_object("Loader");
    object.add_component<engine::ui::RectTransform>();
    loader = &object.add_component<engine::fx::Animator>();
    engine::fx::Clip slide, exit;
    slide.track(engine::fx::Property::Scale).key(0, {0, 1}).key(0.5f, {1, 1});
    exit.track(engine::fx::Property::Scale).key(0, {1, 1}).key(0.5f, {0, 1});
    loader->add_state("MoveToCenter", slide);
    loader->add_state("Exit", exit);
    return object;
  });
  transitions->loaderScreenAnimator = loader;
  loader->play("Exit", 1);  // off the screen, as after the game's own load
  const size_t slots = ShownSlots().size();
  ASSERT_GT(slots, 0u);
  Press(20);
  ASSERT_TRUE(Until([&] { return Shown(UI()->loseChallengePanel); }));
  bool sliding = false, covered = false;
  int frames_left = 600;
  while (UI() && frames_left-- > 0) {
    const bool moving = loader->is_playing("MoveToCenter");
    sliding = sliding || (moving && !loader->state_finished());
    covered = covered || (sliding && moving && loader->state_finished());
    if (!covered) {
      ASSERT_EQ(ShownSlots().size(), slots) << "emptied before the loader covered it";
    }
    frames(1);
  }
  EXPECT_TRUE(covered);
  EXPECT_EQ(UI(), nullptr) << "the screen was left";
  transitions->loaderScreenAnimator = nullptr;
}

}  // namespace
}  // namespace game_screen_test
