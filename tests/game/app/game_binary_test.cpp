// The game binary as a player starts it: headless, on the fixed clock, twice over one data
// folder, as when the game is closed and opened again (both times before the tutorial is
// played through, so it opens both times).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {

nlohmann::json StartAndDump(const app_test::TempDir& user) {
  auto run = app_test::run_game({"--headless", "--fixed-step", "0.0166667", "--seed", "3",
                                 "--data-dir", user.path().string(), "--script", "-"},
                                "until MainMenuCanvas/TutorialCanvas visible 10\ndump -\nquit\n");
  EXPECT_EQ(run.status, 0) << run.err;
  auto json = nlohmann::json::parse(run.out, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << run.out.substr(0, 200);
  return json;
}

TEST(GameBinary, StartsCleanlyAndARestartKeepsEverySavedKey) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  nlohmann::json first = StartAndDump(user);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["errors"], nlohmann::json::array()) << "a normal start logs no error";
  EXPECT_NE(std::find(first["scenes"].begin(), first["scenes"].end(), "MainMenu"),
            first["scenes"].end());
  const auto& game = first["sections"]["game"];
  EXPECT_GE(game["levelsLoaded"]["story"].get<int>(), 500);
  EXPECT_EQ(game["iconNumber"], 1);
  EXPECT_EQ(game["lifes"], 5) << "a release starts with five lives";
  ASSERT_FALSE(first["store"].empty());
  for (const char* key :
       {"SoundEnabled", "RouletteWaitingTime", "XmasSortedIcons", "CandiesActivated"})
    EXPECT_TRUE(first["store"].contains(key)) << key;

  nlohmann::json second = StartAndDump(user);
  ASSERT_TRUE(second.is_object());
  for (auto& [key, value] : first["store"].items())
    EXPECT_EQ(second["store"][key], value) << key << " changed across a restart";
}

}  // namespace
