// A story level file none of whose icons the game screen can show (35 candidate colors for 10
// palette slots), played over a saved store: the screen says so and offers the way back, the
// saved progress is the same after the run as before it, and once the good file is back the
// story goes on at the saved icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kStory = "game_data_pretty.json";

// The built data folder, with every record of the story offering all 35 colors.
void WriteUnplayableData(const fs::path& folder) {
  const fs::path built = TINTWISE_DATA_DIR;
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().filename() != kStory)
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  json levels = json::parse(engine::read_file(built / kStory).value_or("{}"));
  json all = json::array();
  for (int color = 1; color <= 35; ++color) all.push_back(color);
  for (auto& [name, records] : levels.items())
    for (json& record : records) record["AvailableColors"] = all;
  std::ofstream(folder / kStory) << levels.dump();
}

std::map<std::string, json> StoreOf(const json& state) {
  std::map<std::string, json> out;
  for (auto& [key, value] : state["store"].items()) out[key] = value;
  return out;
}

TEST(UnplayableLevels, NothingPlayableKeepsTheProgressAndTheGoodFileBringsItBack) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir dir;
  WriteUnplayableData(dir.path() / "data");
  {
    engine::PrefsStore saved(dir.path() / "user" / "prefs.sqlite");
    saved.set_int("TutorialDone", 1);
    saved.set_int("IconNumber", 5);
    saved.set_int("Level", 0);
  }
  auto play = [&](const std::vector<std::string>& extra, const std::string& script) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "0.05",    "--seed",
                                     "7",          "--window",     "270x480", "--data-dir",
                                     dir / "user", "--script",     "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return app_test::run_game(args, script);
  };
  const std::string toGame = "until PlayButton interactable 10\nwait 1\npress PlayButton\n";

  app_test::Finished broken =
      play({"--app-data", dir / "data"},
           "dump -\n" + toGame + "until NothingPlayable/BackButton interactable 20\nscreenshot " +
               (dir / "nothing.png") + "\ndump -\npress NothingPlayable/BackButton\n" +
               "until PlayButton interactable 10\nquit\n");
  ASSERT_EQ(broken.status, 0) << broken.err.substr(
      broken.err.size() > 3000 ? broken.err.size() - 3000 : 0);
  std::istringstream lines(broken.out);
  std::string before_line, after_line;
  std::getline(lines, before_line);
  std::getline(lines, after_line);
  const json before = json::parse(before_line, nullptr, false);
  const json after = json::parse(after_line, nullptr, false);
  ASSERT_TRUE(before.is_object() && after.is_object()) << broken.out.substr(0, 300);
  EXPECT_EQ(after["sections"]["game"]["iconNumber"], 5);
  auto saved_before = StoreOf(before), saved_after = StoreOf(after);
  for (const char* key : {"IconNumber", "Level", "TutorialDone"})
    EXPECT_EQ(saved_after[key], saved_before[key]) << key;
  EXPECT_NE(broken.err.find("on can be shown; the saved progress is kept"), std::string::npos);

  // The good file is back: the story goes on at the saved icon.
  app_test::Finished good = play({}, toGame + "wait 2.5\ndump -\nquit\n");
  ASSERT_EQ(good.status, 0) << good.err.substr(0, 3000);
  const json game = json::parse(good.out, nullptr, false)["sections"]["game"];
  EXPECT_EQ(game["iconNumber"], 5);
  json story = json::parse(engine::read_file(fs::path(TINTWISE_DATA_DIR) / kStory).value_or("{}"));
  EXPECT_EQ(game["icon"]["name"], story.begin().value()[4]["Frame"]) << "the fifth icon";
}

}  // namespace
