// The widget gallery as the game binary opens it with --scene: pressed by a script on the fixed
// clock, its widgets sink, click and switch as a player would see.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/process.h"

namespace {

// Runs the game binary as a separate process, feeds it a script on standard input, and judges it
// by exit status, error text and the JSON dumps it prints. Dumps() collects those from the output
// in order, so the first shows the state while a button is held and the second the state after all
// presses.
std::vector<nlohmann::json> Dumps(const std::string& out) {
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that is not JSON comes back discarded, so other output between
    // the dumps is skipped.
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_discarded()) dumps.push_back(json);
  }
  return dumps;
}

TEST(GalleryBinary, ScriptedPressesSinkTheTopButtonClickAndSwitch) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  // "Over" lies on top of "Under" at (560, 925); "Default" answers Enter.
  auto run = app_test::run_game(
      {"--scene", "gallery", "--headless", "--fixed-step", "0.0166667", "--seed", "2", "--data-dir",
       user.path().string(), "--script", "-"},
      "frames 2\npress Fancy\ndown 560 925\nframes 5\ndump -\nup 560 925\nkey enter\n"
      "press ToggleOn\npress SwitchOn\nframes 60\ndump -\nquit\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<nlohmann::json> dumps = Dumps(run.out);
  // Must stop the test here, since both dumps are indexed below.
  ASSERT_EQ(dumps.size(), 2u) << run.out.substr(0, 300);
  EXPECT_EQ(dumps[1]["errors"], nlohmann::json::array()) << "the gallery has every field set";
  EXPECT_EQ(dumps[1]["scenes"], nlohmann::json::array({"gallery"}));

  // Dumped between "down" and "up", five frames into the press.
  const auto& held = dumps[0]["sections"]["gallery"]["widgets"];
  EXPECT_EQ(held["Over"]["pressed"], true);
  EXPECT_EQ(held["Under"]["pressed"], false) << "only the button on top sinks";

  const auto& after = dumps[1]["sections"]["gallery"];
  // Compares the whole object, so a click counted for "Under", or a second one for "Over", fails.
  EXPECT_EQ(after["clicks"],
            (nlohmann::json{{"Fancy", 1}, {"Over", 1}, {"Default", 1}, {"ToggleOn", 1}}));
  for (const char* name : {"Fancy", "Over", "Under", "Default", "Quad"})
    EXPECT_EQ(after["widgets"][name]["pressed"], false) << name << " stays sunk";
  // One press turned "ToggleOn" off, while "ToggleOff" was not pressed and keeps its state.
  EXPECT_EQ(after["widgets"]["ToggleOn"]["on"], false);
  EXPECT_EQ(after["widgets"]["ToggleOff"]["on"], false);
  EXPECT_EQ(after["widgets"]["SwitchOn"]["on"], false);
}

TEST(GalleryBinary, AnUnknownSceneIsAUsageErrorListingTheKnownOnes) {
  auto run = app_test::run_game({"--scene", "nowhere", "--headless", "--script", "-"}, "quit\n");
  // The scripted "quit" would end a game that did start, so the status tells the two outcomes
  // apart.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no scene 'nowhere'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("gallery"), std::string::npos) << run.err;
}

}  // namespace
