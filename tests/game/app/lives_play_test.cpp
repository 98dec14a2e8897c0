// Out of story lives, end to end through the game binary on the fixed clock: wrong colors until
// the last life goes, the countdown on the no-lives overlay, the wheel when it runs out, a spin
// with Space, the lives it grants, and play going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/prefs_store.h"
#include "support/scripted_player.h"
#include "support/state_dump.h"

namespace {

using nlohmann::json;

bool Left(const json& icon, int color) {
  const auto& pressed = icon["pressedColors"];
  return std::find(pressed.begin(), pressed.end(), color) != pressed.end();
}

TEST(LivesPlay, TheLastLifeTheCountdownTheWheelAndPlayGoesOn) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  {
    // A player whose next wait is 4 seconds (a fresh one is 300 at level 0).
    engine::PrefsStore store(user.path() / "prefs.sqlite");
    store.set_int("RouletteWaitingTime", 4);
    store.set_int("TutorialDone", 1);  // straight to the main menu
    store.commit();
  }
  app_test::ScriptedPlayer player(user, /*seed=*/11);  // the palette order repeats
  player.Do("until PlayButton interactable 10\nwait 1\npress PlayButton\nwait 2.5\n");

  // Wrong colors until no life is left; an icon without decoys left is completed.
  for (int guard = 0; player.Game()["lifes"] > 0 && guard < 20; ++guard) {
    const json icon = player.Game()["icon"];
    int decoy = 0;
    for (int c : icon["candidates"]) {
      const auto& result = icon["resultColors"];
      if (std::find(result.begin(), result.end(), c) == result.end() && Left(icon, c)) decoy = c;
    }
    if (decoy) {
      player.Do("press Palette/" + std::to_string(decoy) + "\nwait 0.7\n");
      continue;
    }
    for (int c : icon["resultColors"])
      if (Left(icon, c)) player.Do("press Palette/" + std::to_string(c) + "\nwait 0.6\n");
    player.Do("wait 0.8\npress NextButton\nwait 0.5\n");
  }
  player.Do("wait 1.0\n");
  json state = player.Dump();
  ASSERT_EQ(state["sections"]["game"]["lifes"], 0);
  EXPECT_TRUE(state["sections"]["game"]["waitingRoulette"]);
  EXPECT_TRUE(state["sections"]["game"]["countingDown"]);
  const json* time = app_test::FindObject(state, "GameCanvas/NoLifes/Panel/WaitingTime");
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(time->value("visible", false));
  // The wait started when the last life went; the time away since then is wall-clock time, which
  // a slow (sanitizer) run may already have spent a second of.
  const std::string shown = time->value("text", "");
  ASSERT_EQ(shown.substr(0, 3), "00:") << shown;
  const int left = std::stoi(shown.substr(3));
  EXPECT_GE(left, 2);
  EXPECT_LE(left, 4);
  player.Do("wait 1\n");
  EXPECT_EQ(app_test::FindObject(player.Dump(), "GameCanvas/NoLifes/Panel/WaitingTime")
                ->value("text", ""),
            "00:0" + std::to_string(left - 1))
      << "the overlay counts down live, once a second of game time";
  EXPECT_FALSE(app_test::ShownAt(player.Dump(), "GameCanvas/Roulette"));

  player.Do("until Roulette/SpinButton visible 10\nwait 0.7\n");
  state = player.Dump();
  EXPECT_FALSE(app_test::ShownAt(state, "GameCanvas/NoLifes"));
  EXPECT_FALSE(state["sections"]["game"]["waitingRoulette"]);

  player.Do("key Space\nwait 1\nback\nwait 3.5\n");  // Back is refused during the spin
  state = player.Dump();
  EXPECT_EQ(state["active_scene"], "Game");
  const int lifes = state["sections"]["game"]["lifes"];
  EXPECT_TRUE(lifes == 2 || lifes == 4 || lifes == 6 || lifes == 8) << lifes;
  EXPECT_TRUE(app_test::ShownAt(state, "GameCanvas/Roulette/Bonus"));

  player.Do("wait 4\n");
  state = player.Dump();
  EXPECT_FALSE(app_test::ShownAt(state, "GameCanvas/Roulette"));
  const json icon = state["sections"]["game"]["icon"];
  int right = 0;
  for (int c : icon["resultColors"])
    if (Left(icon, c)) right = c;
  ASSERT_NE(right, 0);
  player.Do("press Palette/" + std::to_string(right) + "\nwait 0.8\n");
  state = player.Dump();
  EXPECT_FALSE(Left(state["sections"]["game"]["icon"], right)) << "play goes on";
  EXPECT_EQ(state["sections"]["game"]["lifes"], lifes);
  EXPECT_EQ(state["errors"], json::array());
  player.Quit();
}

}  // namespace
