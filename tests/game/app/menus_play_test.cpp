// A first start end to end through the game binary: a fresh data folder, the tutorial, the main
// menu's play, one icon won, back to the menu, the shop's life video, and a challenge unlocked
// by a video and started; Escape closes the settings on the way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/scripted_player.h"

namespace {

using nlohmann::json;

// Waits after a scene switch let the loader slide away before the next press.
// The house video runs its course (the reward comes at its end), then the player closes it.
const char* const kWatchVideo =
    "wait 5.5\nuntil HouseVideo/Close interactable 5\npress Close\nwait 0.5\n";

TEST(MenusPlay, TutorialPlayShopAndAChallengeUnlockedByAVideo) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  app_test::ScriptedPlayer player(user, /*seed=*/5);  // the palette order repeats
  player.Do(
      "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
      "until Bart/Palette/6 interactable 5\npress Wrong\nwait 0.5\n");
  // The practice's wrong pick is silent, and pressing the buttons on the way made no sound.
  EXPECT_EQ(player.Game()["soundsPlayed"], json::array());
  player.Do("press Bart/Palette/6\nuntil LivesTip/NextStepButton interactable 5\n");
  EXPECT_EQ(player.Game()["soundsPlayed"], json::array({"COLOR_RIGHT"}));
  player.Do(
      "key Enter\n"
      "until PowerUpsTip/NextStepButton interactable 5\nkey Space\n"
      "until PlayButton interactable 5\nwait 1\n"
      "press SettingsButton\nwait 0.5\nkey Escape\nwait 0.5\n");
  json state = player.Dump();
  EXPECT_EQ(state["store"]["TutorialDone"], 1);

  player.Do("press PlayButton\nwait 2.5\n");
  const json icon = player.Dump()["sections"]["game"]["icon"];
  ASSERT_TRUE(icon.is_object());
  for (int color : icon["resultColors"])
    player.Do("press Palette/" + std::to_string(color) + "\nwait 0.6\n");
  player.Do(
      "wait 0.8\npress NextButton\nwait 0.5\npress BackButton\n"
      "until MainMenuCanvas/ShopButton interactable 5\nwait 1\npress MainMenuCanvas/ShopButton\n"
      "until ShopCanvas/VideoButton interactable 10\nwait 1\npress VideoButton\n");
  player.Do(kWatchVideo);
  state = player.Dump();
  EXPECT_EQ(state["sections"]["game"]["iconNumber"], 2);
  EXPECT_EQ(state["store"]["Lifes"], 6) << "one life for the shop's video";

  player.Do(
      "press BackButton\nuntil ChallengesButton interactable 5\nwait 1\n"
      "press ChallengesButton\nuntil XmasEntry interactable 10\npress XmasEntry\n");
  player.Do(kWatchVideo);
  state = player.Dump();
  EXPECT_EQ(state["store"]["XmasActivated"], 1);
  player.Do("until XmasEntry interactable 5\npress XmasEntry\nwait 2.5\n");
  state = player.Dump();
  const json& game = state["sections"]["game"];
  EXPECT_EQ(game["gameType"], "XMAS");
  EXPECT_EQ(game["isChallenge"], true);
  EXPECT_TRUE(game["icon"].is_object());
  EXPECT_EQ(state["errors"], json::array());
  // Every screen's pictures came decoded ahead of its build: no frame waited on a decoder.
  EXPECT_EQ(state["sections"]["app"]["pictures_decoded_in_place"], json::array());
  player.Quit();
}

}  // namespace
