// The main menu: play, the busy flag and the one scene switch, the catalogue's loading, the
// challenges unlocked by videos, the rewards of videos, the settings' reset and sound switch.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "engine/io/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/SoundManager.h"
#include "game/widgets/ToggleButton.h"
#include "menu_fixture.h"
#include "support/progress_setup.h"

namespace menu_test {
namespace {

using Core::GameType;

TEST_F(MenuTest, PlayStartsTheStoryAsTheStoryOnceForTwoPresses) {
  StartMenus();
  OpenMenu();
  Game().SetCurrentGameType(GameType::MOTOR);  // left over from a challenge
  Game().SetItIsChallenge(true);
  Menu()->Play();
  Menu()->Play();
  ASSERT_TRUE(Until([&] { return UI() && UI()->InputAllowed(); }));
  EXPECT_EQ(Game().CurrentGameType(), GameType::DEFAULT);
  EXPECT_FALSE(Game().ItIsChallenge());
  ASSERT_TRUE(Until([&] { return !world.find_scene("MainMenu"); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu", "Game"}));
}

// Once a switch has started nothing else is taken: not the settings, not a video, not the shop.
TEST_F(MenuTest, AfterTheSwitchHasStartedEveryActionIsRefused) {
  StartMenus();
  OpenMenu();
  WaitForVideo();
  Menu()->Shop();
  frames(20);  // past the tween: the switch is under way
  ASSERT_TRUE(Menu() && Menu()->Leaving());
  Menu()->Settings();
  Menu()->PlayVideoToGainExtraLife();
  Menu()->PlayVideoToUnlockChristmasChallenge();
  Menu()->Play();
  EXPECT_FALSE(ads->adIsPlaying());
  EXPECT_FALSE(Menu()->PendingReward());
  EXPECT_FALSE(Button("MainMenuCanvas/ChallengesCanvas/Panel/XmasEntry")->is_interactable());
  ASSERT_TRUE(Until([&] { return Shop() && !world.find_scene("MainMenu"); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu", "Shop"}));
}

// A switch whose target cannot be built gives the menu back: its buttons, its ad listeners,
// and a switch once the scene is put right.
TEST_F(MenuTest, AFailedSwitchGivesTheMenuBack) {
  StartMenus(true, 5);
  OpenMenu();
  for (const char* target : {"Game", "Shop"}) {
    SCOPED_TRACE(target);
    sceneManager.register_scene(target, [](engine::Scene&) { throw std::runtime_error("no art"); });
    quiet.clear();
    if (std::string_view(target) == "Game")
      Menu()->Play();
    else
      Menu()->Shop();
    ASSERT_TRUE(Until([&] { return Menu()->Leaving(); }));
    ASSERT_TRUE(Until([&] { return !Menu()->Leaving(); }));
    EXPECT_TRUE(quiet.contains_error(std::string("switch to '") + target + "' failed"));
    EXPECT_TRUE(Shown("MainMenuCanvas/Screen"));
    EXPECT_FALSE(Menu()->Busy());
    EXPECT_TRUE(Button("MainMenuCanvas/Screen/PlayButton")->is_interactable());
  }
  WaitForVideo();
  Menu()->PlayVideoToGainExtraLife();
  FinishVideo();
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 6) << "the ad listeners are back";
  sceneManager.register_scene("Game", Scenes::BuildGameScene);
  Menu()->Play();
  ASSERT_TRUE(Until([&] { return UI() && UI()->InputAllowed(); }));
}

// A menu destroyed in the middle of its tween leaves no busy state to the next one.
TEST_F(MenuTest, AMenuGoneMidActionLeavesTheNextOneFree) {
  StartMenus();
  OpenMenu();
  Menu()->Settings();
  ASSERT_TRUE(Menu()->Busy());
  world.remove_scene(*world.find_scene("MainMenu"));
  frames(2);
  OpenMenu();
  ASSERT_FALSE(Menu()->Busy());
  Menu()->Settings();
  frames(20);
  EXPECT_TRUE(Shown("MainMenuCanvas/SettingsCanvas"));
}

// The reset while the catalogue still loads: one load of each list, play back on at its end,
// and the level-based unlocks follow level 0.
TEST_F(MenuTest, AResetWhileLoadingLoadsEachListOnce) {
  StartMenus();
  OpenMenu();
  Levels().ResetLevelsData();  // a load under way
  int raised = 0;
  engine::Connection counting = Levels().OnLevelsLoaded.connect([&] { ++raised; });
  save->UnlockedChallenges() = {true, true, true, true};
  testing_support::EditProgress(*save, [&](auto& d) { d.Level = 25; });
  Menu()->ShowConfirmPopUp();
  Menu()->OkPopUp();
  EXPECT_FALSE(Shown("MainMenuCanvas/SettingsCanvas/ConfirmPopUp"));
  EXPECT_EQ(save->PlayerData().Level, 0);
  EXPECT_EQ(save->UnlockedChallenges(), (std::array<bool, 4>{false, false, false, false}));
  ASSERT_TRUE(Until([&] { return !Levels().LevelDatasXmasGameInfo.empty(); }));
  frames(10);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Levels().LevelDatas().size(), 2u);
  EXPECT_EQ(Levels().ChristmasLevelDatas().size(), 1u);
  EXPECT_TRUE(Button("MainMenuCanvas/Screen/PlayButton")->is_interactable());
  EXPECT_EQ(save->UnlockedChallenges(), (std::array<bool, 4>{false, false, false, false}))
      << "the load that went on did not bring back the unlocks of level 25";
}

// While the reset reloads the catalogue, play and shop wait for the story and an unlocked
// challenge's entry waits for that challenge's own list, which is read after the story: a press
// in between starts nothing.
TEST_F(MenuTest, AfterAResetEachEntryWaitsForTheListItPlays) {
  StartMenus();
  ASSERT_TRUE(Until([&] { return Levels().LoadingProgress().done == 9; }));
  testing_support::StoreProgress(*save, [&](auto& d) { d.XmasChallengeIsActivated = true; });
  OpenMenu();
  Menu()->Challenges();
  frames(20);
  ASSERT_TRUE(Menu()->xmasButton->is_interactable());
  Menu()->ShowConfirmPopUp();
  Menu()->OkPopUp();
  bool pressedEarly = false;
  // The lists are read on the worker: the bound is the wall clock (frame_wait.h), as a loaded
  // machine runs many frames before the story is in.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int frame = 0; Levels().LevelDatasXmasGameInfo.empty(); ++frame) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the challenge's list never came";
    SCOPED_TRACE(frame);
    const bool story = Levels().StoryLoaded();
    EXPECT_EQ(Button("MainMenuCanvas/Screen/PlayButton")->is_interactable(), story);
    EXPECT_EQ(Button("MainMenuCanvas/Screen/ShopButton")->is_interactable(), story);
    EXPECT_FALSE(Menu()->xmasButton->is_interactable());
    if (story && !pressedEarly) {
      pressedEarly = true;
      Menu()->PlayChristmasChallenge();
      Menu()->PlayVideoToUnlockChristmasChallenge();
      EXPECT_FALSE(Game().ItIsChallenge());
      EXPECT_FALSE(Menu()->Leaving());
    }
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker gets to run
  }
  EXPECT_TRUE(pressedEarly) << "the story was in before the challenge's list";
  ASSERT_TRUE(Until([&] { return Menu()->xmasButton->is_interactable(); }));
  Menu()->PlayChristmasChallenge();
  ASSERT_TRUE(Until([&] { return UI() && UI()->InputAllowed(); }));
  EXPECT_EQ(Game().CurrentGameType(), GameType::XMAS);
}

TEST_F(MenuTest, TheResetAsksFirstAndThenReloadsTheCatalogue) {
  StartMenus();
  ASSERT_TRUE(Until([&] { return Levels().LoadingProgress().done == 9; }));
  OpenMenu();
  save->SetIconNumber(GameType::DEFAULT, 7);
  testing_support::StoreProgress(*save, [&](auto& d) { d.Level = 3; });
  Menu()->ShowConfirmPopUp();
  Menu()->ResetGame();  // pressed behind the open confirmation: nothing
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 7);
  Menu()->CancelPopUp();
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 7);
  Menu()->Settings();
  Wait(0.4);
  Menu()->ShowConfirmPopUp();
  EXPECT_FALSE(Menu()->resetDoneToast->Showing());
  Menu()->OkPopUp();
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 1);
  EXPECT_EQ(Stored(Core::Keys::Level), 0);
  ASSERT_TRUE(Menu()->resetDoneToast->Showing()) << "the reset says it is done";
  EXPECT_EQ(Menu()->resetDoneToast->label->text(), "Progress reset");
  Wait(2.5);
  EXPECT_FALSE(Menu()->resetDoneToast->Showing()) << "and goes";
  ASSERT_TRUE(Until([&] { return Button("MainMenuCanvas/Screen/PlayButton")->is_interactable(); }));
}

// ---- Challenges --------------------------------------------------------------------------

TEST_F(MenuTest, ChristmasIsUnlockedByOneVideoAndThenStarts) {
  StartMenus();
  OpenMenu();
  WaitForVideo();
  Menu()->Challenges();
  frames(20);
  EXPECT_EQ(Menu()->txt_christmasChallenge->text(), "Videos To Unlock:<br> 1");
  EXPECT_EQ(Menu()->txt_MotorChallenge->text(), "Videos To Unlock:<br> 4");
  Menu()->PlayVideoToUnlockChristmasChallenge();
  ASSERT_EQ(Menu()->PendingReward(), MainMenu::VideoReward::VR_XMAS);
  FinishVideo();
  EXPECT_EQ(Menu()->txt_christmasChallenge->text(), "Unlocked");
  EXPECT_FALSE(Menu()->img_lockChristmasChallenge->object().active_self());
  EXPECT_EQ(Stored("XmasActivated"), 1);
  EXPECT_EQ(Stored("XmasVideosViewed"), 1);

  // Unlocked, its entry is on once the lists are read (a loaded machine reads them late), with
  // no video needed, and starts the challenge.
  ASSERT_TRUE(Until([&] { return Core::LevelsDataManager::Instance()->ChallengesLoaded(); }));
  EXPECT_TRUE(Menu()->xmasButton->is_interactable()) << "even with no video loaded";
  Menu()->PlayVideoToUnlockChristmasChallenge();
  ASSERT_TRUE(Until([&] { return UI() && UI()->InputAllowed(); }));
  EXPECT_EQ(Game().CurrentGameType(), GameType::XMAS);
  EXPECT_TRUE(Game().ItIsChallenge());
  auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "challengeStart"), 1);
}

// The start event reports the started challenge's own icon and lives, not the Christmas ones.
TEST_F(MenuTest, AChallengeStartReportsThatChallengesLives) {
  StartMenus();
  OpenMenu();
  ASSERT_TRUE(Until([&] { return Core::LevelsDataManager::Instance()->ChallengesLoaded(); }));
  save->testChallenges = true;
  testing_support::StoreProgress(*save, [&](auto& d) {
    d.XmasLifesNumber = 5;
    d.MotorLifesNumber = 3;
    d.MotorIconNumber = 4;
  });
  Menu()->PlayMotorChallenge();
  nlohmann::json start;
  for (auto& e : services->analytics().dump())
    if (e.value("name", "") == "challengeStart") start = e;
  ASSERT_TRUE(start.is_object());
  std::map<std::string, nlohmann::json> params;
  for (auto& p : start["params"]) params[p["name"]] = p["value"];
  EXPECT_EQ(params["resourceBalanceLives"], 3);
  EXPECT_EQ(params["missionLevel"], 4);
  EXPECT_EQ(params["missionType"], "CHALLENGE_MOTOR");
}

TEST_F(MenuTest, MotorTakesFourVideos) {
  StartMenus();
  OpenMenu();
  for (int video = 1; video <= 4; ++video) {
    WaitForVideo();
    Menu()->PlayVideoToUnlockMotorChallenge();
    FinishVideo();
    EXPECT_EQ(Menu()->txt_MotorChallenge->text(),
              video < 4 ? "Videos To Unlock:<br> " + std::to_string(4 - video) : "Unlocked");
  }
  EXPECT_TRUE(save->PlayerData().MotorChallengeIsActivated);
}

// A refused start changes nothing: the type is set only when the start really happens.
TEST_F(MenuTest, ABusyMenuOrAnUnknownNameStartsNoChallenge) {
  StartMenus();
  OpenMenu();
  testing_support::EditProgress(*save, [&](auto& d) { d.XmasChallengeIsActivated = true; });
  save->testChallenges = true;
  Menu()->Settings();
  Menu()->PlayChristmasChallenge();
  EXPECT_EQ(Game().CurrentGameType(), GameType::DEFAULT);
  EXPECT_FALSE(Game().ItIsChallenge());
  frames(20);
  Menu()->PlayChallenge(&scene->create_object("Halloween"));
  EXPECT_FALSE(Menu()->Busy());
  EXPECT_EQ(Game().CurrentGameType(), GameType::DEFAULT);
  EXPECT_FALSE(Game().ItIsChallenge());
  auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "challengeStart"), 0);
}

// ---- Rewards -----------------------------------------------------------------------------

TEST_F(MenuTest, AVideoRewardIsGrantedOnceAndOnlyForThisMenusVideo) {
  StartMenus(true, 5);
  OpenMenu();
  WaitForVideo();
  FinishVideo();  // a video this menu never asked for
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 5);
  EXPECT_EQ(Menu()->lifesCounter->countText->text(), "5") << "the menu shows the story lives";
  WaitForVideo();
  Menu()->PlayVideoToGainExtraLife();
  Video().rewarded.raise(engine::services::Reward{"coins", 1});
  Video().rewarded.raise(engine::services::Reward{"coins", 1});
  FinishVideo();
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 6);
  EXPECT_EQ(Stored(Core::Keys::Lifes), 6);
  ExpectGainConfirmed(Menu()->lifesCounter, 6);
}

TEST_F(MenuTest, NoRewardReachesAMenuThatHasLeft) {
  StartMenus(true, 5);
  OpenMenu();
  WaitForVideo();
  Menu()->PlayVideoToGainExtraLife();
  ASSERT_TRUE(Menu()->PendingReward());
  Menu()->Play();  // the video's reward comes while the menu goes
  frames(20);
  FinishVideo();
  ASSERT_TRUE(Until([&] { return !world.find_scene("MainMenu"); }));
  FinishVideo();
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 5);
}

// ---- Settings ----------------------------------------------------------------------------

TEST_F(MenuTest, TheSwitchesAreStoredAndTheSoundSurvivesARestart) {
  StartMenus();
  OpenMenu();
  Menu()->Settings();
  frames(20);
  ASSERT_TRUE(Menu()->soundButton->isOn());
  EXPECT_FALSE(Menu()->colorBlindButton->isOn()) << "off when nothing is stored";
  Menu()->soundButton->CustomPress();
  EXPECT_TRUE(Core::SoundManager::Instance()->Muted());
  EXPECT_EQ(Stored(Core::Keys::SoundEnabled), 0);
  Menu()->colorBlindButton->CustomPress();
  EXPECT_EQ(Stored(Core::Keys::ColorBlindAssist), 1);

  // The next run: the sound manager comes up muted and the settings open with the switch off.
  store->commit();
  world.remove_scene(*world.find_scene("MainMenu"));
  frames(2);
  Core::SoundManager::Instance()->Unmute();
  Core::SoundManager::Instance()->Init();
  EXPECT_TRUE(Core::SoundManager::Instance()->Muted());
  OpenMenu();
  Menu()->Settings();
  frames(20);
  EXPECT_FALSE(Menu()->soundButton->isOn());
  EXPECT_TRUE(Menu()->colorBlindButton->isOn());
  Menu()->soundButton->CustomPress();
  EXPECT_FALSE(Core::SoundManager::Instance()->Muted());
  EXPECT_EQ(Stored(Core::Keys::SoundEnabled), 1);
}

}  // namespace
}  // namespace menu_test
