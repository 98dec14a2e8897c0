// A player's first twelve story icons, end to end through the game binary: from a fresh data
// folder, the tutorial, the menu's play button, the right colors of each icon (read from the state
// dump), one wrong press, a hammer and a paintbrush; then a restart over the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "support/scripted_player.h"

namespace {

using nlohmann::json;

// A first start opens the tutorial: its four steps, the practice icon's right color on the second.
const char* const kTutorial =
    "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
    "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n"
    "until LivesTip/NextStepButton interactable 5\nkey Enter\n"
    "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\n";

bool Placed(const json& icon, int color) {
  const auto& pressed = icon["pressedColors"];
  return std::find(pressed.begin(), pressed.end(), color) == pressed.end();
}

// Presses every color of icon `name` not placed yet and waits for the win screen.
// (When a power-up finished the icon, the next one is already prepared behind the win screen.)
void PlaceTheRest(app_test::ScriptedPlayer& player, const std::string& name) {
  const json icon = player.Game()["icon"];
  if (icon["name"] == name)
    for (int color : icon["resultColors"])
      if (!Placed(icon, color))
        player.Do("press Palette/" + std::to_string(color) + "\nwait 0.6\n");
  player.Do("wait 0.8\n");
}

// The live particles of the shown objects whose path has `part`.
int Particles(const json& state, const std::string& part) {
  int live = 0;
  for (const json& o : state["objects"])
    if (o.value("path", "").find(part) != std::string::npos) live += o.value("particles", 0);
  return live;
}

int Decoy(const json& icon) {
  for (int color : icon["candidates"]) {
    const auto& result = icon["resultColors"];
    if (std::find(result.begin(), result.end(), color) == result.end() && !Placed(icon, color))
      return color;
  }
  return 0;
}

std::vector<json> Events(const json& state, const std::string& name) {
  std::vector<json> out;
  for (const json& e : state["sections"]["analytics"])
    if (e.value("name", "") == name) out.push_back(e);
  return out;
}

int Param(const json& event, const std::string& name) {
  for (const json& p : event["params"])
    if (p["name"] == name && p["value"].is_number()) return p["value"];
  return -1;
}

std::string TextParam(const json& event, const std::string& name) {
  for (const json& p : event["params"])
    if (p["name"] == name && p["value"].is_string()) return p["value"];
  return "";
}

TEST(StoryPlay, TwelveIconsWithAMistakeAHammerAndAPaintbrush) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  app_test::ScriptedPlayer player(user, /*seed=*/11);  // the palette order repeats
  player.Do(kTutorial);
  player.Do("until PlayButton interactable 5\nwait 1\npress PlayButton\nwait 2.5\n");
  ASSERT_EQ(player.Game()["iconNumber"], 1);

  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("icon " + std::to_string(n));
    json icon = player.Game()["icon"];
    ASSERT_TRUE(icon.is_object());
    if (n == 2) player.Do("press Palette/" + std::to_string(Decoy(icon)) + "\nwait 0.7\n");
    if (n == 3) player.Do("key H\nwait 0.2\n");
    if (n == 4) player.Do("key P\nwait 0.8\n");
    PlaceTheRest(player, icon["name"]);
    if (n == 10) {
      const json won = player.Dump();
      EXPECT_GE(Particles(won, "/Confetti/"), 150) << "the level-up bursts into confetti";
      EXPECT_EQ(Particles(won, "/Stars/"), 0);
    }
    player.Do("press NextButton\nwait 0.5\n");
    EXPECT_EQ(player.Game()["iconNumber"], n + 1);
  }

  const json state = player.Dump();
  const json& game = state["sections"]["game"];
  EXPECT_EQ(state["errors"], json::array());
  EXPECT_EQ(game["lifes"], 4);
  EXPECT_EQ(game["hammers"], 1);
  EXPECT_EQ(game["paintbrushes"], 1);
  EXPECT_EQ(game["level"], 1) << "the tenth icon raised the level once";
  const json& sounds = game["soundsPlayed"];
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "COLOR_RIGHT"), sounds.end());

  const auto lose = Events(state, "loseLive");
  ASSERT_EQ(lose.size(), 1u);
  EXPECT_EQ(Param(lose[0], "missionLevel"), 2);
  EXPECT_EQ(Param(lose[0], "resourceBalanceLives"), 4);
  EXPECT_EQ(TextParam(lose[0], "missionType"), "STORY");
  const auto powerUps = Events(state, "usePowerUp");
  ASSERT_EQ(powerUps.size(), 2u);
  EXPECT_EQ(TextParam(powerUps[0], "powerUpType"), "HAMMER");
  EXPECT_EQ(Param(powerUps[0], "resourceBalanceHammer"), 1);
  EXPECT_EQ(TextParam(powerUps[1], "powerUpType"), "BRUSH");
  const auto ends = Events(state, "levelEnd");
  ASSERT_EQ(ends.size(), 12u);
  EXPECT_EQ(Param(ends.back(), "missionLevel"), 13) << "raised with the icon number advanced";
  EXPECT_EQ(Events(state, "levelStart").size(), 12u);
  EXPECT_EQ(Events(state, "spent_virtual_currency").size(), 3u);
  player.Quit();

  app_test::ScriptedPlayer again(user, /*seed=*/11);
  again.Do("wait 1\n");
  const json store = again.Dump()["store"];
  EXPECT_EQ(store["IconNumber"], 13);
  EXPECT_EQ(store["Level"], 1);
  EXPECT_EQ(store["Lifes"], 4);
  EXPECT_EQ(store["Hammers"], 1);
  EXPECT_EQ(store["PaintBrushes"], 1);
  again.Quit();
}

}  // namespace
